// CSimulationWatch: what a simulation changed of what Save writes, told without
// storing the whole document. A simulation writes a few fields of the records of
// a few kinds of block (CBlockObj::HoldsSimulationState): start states (an
// analog input's range and value, a contact of a coil that starts on), the
// scans (a ladder element's state, a message text's acknowledgement, an hours
// counter's operating time) and the leaving (values back at their minimum,
// states off); and a ladder's slider settings of its analog operands. In a
// ladder diagram every element's state is cleared on leaving, so every block
// of one is watched. The watch notes those fields before the simulation starts
// and tells after the start and after the leaving whether any differs: with the
// mark the diagram had before, that says the mark without the whole document
// being stored.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "model/zarad_doc.h"
#include "platform/types.h"

class CSimulationWatch {
 public:
  // Notes the fields as the document holds them now.
  void Take(const CZaradDoc& doc);
  // Whether the document holds other fields than those noted (or other blocks).
  bool Changed(const CZaradDoc& doc) const;
  // Forgets what was noted.
  void Clear();

 private:
  // The fields of a record that a simulation writes: a ladder element's state, the
  // input simulation value and range, the parameter words P0 (a message text's
  // acknowledgement) and X1, X2 (an hours counter's operating time).
  struct Fields {
    std::array<int, 8> words{};
    friend bool operator==(const Fields&, const Fields&) = default;
  };
  static Fields FieldsOf(const CBlockObj& b);
  struct Watched {
    const CBlockObj* block = nullptr;
    Fields fields;
  };

  std::vector<Watched> m_watched;
  unsigned long long m_nBlockListChanges = 0;  // the block list's change count when noted
  std::map<UINT, AnalogSimSetting> m_settings;
};
