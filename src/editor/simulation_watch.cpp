#include "editor/simulation_watch.h"

#include "model/block_obj.h"

CSimulationWatch::Fields CSimulationWatch::FieldsOf(const CBlockObj& b) {
  return Fields{{b.m_nContactState, b.m_nSimValue, b.m_nMinValue, b.m_nMaxValue, b.m_bAutoRange, b.m_nParam1,
                 b.m_nParam14, b.m_nParam15}};
}

void CSimulationWatch::Take(const CZaradDoc& doc) {
  m_watched.clear();
  const bool every = doc.IsLadder();
  for (const CBlockObj* b : doc.m_blocks) {
    if (every || b->HoldsSimulationState()) m_watched.push_back(Watched{b, FieldsOf(*b)});
  }
  m_nBlockListChanges = doc.m_blocks.GetChangeCount();
  m_settings = doc.m_analogSimSettings;
}

bool CSimulationWatch::Changed(const CZaradDoc& doc) const {
  // A block added or taken away since: something changed (nothing of the watched is
  // looked at, as a block noted may be gone).
  if (doc.m_blocks.GetChangeCount() != m_nBlockListChanges) return true;
  for (const Watched& w : m_watched) {
    if (!(FieldsOf(*w.block) == w.fields)) return true;
  }
  return doc.m_analogSimSettings != m_settings;
}

void CSimulationWatch::Clear() {
  m_watched = std::vector<Watched>();
  m_settings.clear();
}
