// The one list of a block's fields (image/carried_values.h) holds whatever the record's
// encoder writes and the block's parameter text shows: PC->Device's read-back compares a
// block field by field through it, and takes a block read back whose list holds the same
// values as coming back alike without drawing its text again. Each member a block keeps
// (the parameter words, the real, the analog, time, Modbus and WiFi fields), changed alone
// on every type of both series, changes the list wherever it changes the record's bytes or
// a line of the text. The references are compared apart, and are not changed here.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "blocks/param_text.h"
#include "blocks/time_blocks.h"
#include "image/carried_values.h"
#include "image/core_rule.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/model_blocks.h"
#include "model/param_words.h"
#include "model/zarad_doc.h"
#include "support/diagram_builder.h"
#include "support/shown_back.h"

namespace {

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15;
  return t;
}

// A member of a block: its name and how it is changed (false: the block has none).
struct Member {
  std::string name;
  std::function<bool(CBlockObj&, int step)> change;
};

template <class Block>
Member Of(const std::string& name, const std::function<void(Block&, int)>& change) {
  return {name, [change](CBlockObj& b, int step) {
            auto* own = dynamic_cast<Block*>(&b);
            if (own == nullptr) return false;
            change(*own, step);
            return true;
          }};
}

// Every member a block keeps of its parameters but the references (P13 .. P16 are their
// flags): a step of 1 and one of 1000 from what it holds.
std::vector<Member> Members() {
  std::vector<Member> members;
  for (int n = 0; n <= 12; ++n)
    members.push_back(
        {"P" + std::to_string(n), [n](CBlockObj& b, int step) { return ParamP(b, n) += step, true; }});
  for (int n = 1; n <= 15; ++n)
    members.push_back(
        {"X" + std::to_string(n), [n](CBlockObj& b, int step) { return ParamX(b, n) += step, true; }});
  members.push_back({"real", [](CBlockObj& b, int step) { return b.m_dParam += step * 0.25, true; }});
  using A = CBlockAnalog;
  for (auto [name, field] : {std::pair{"sensor", &A::m_nSensor},
                             {"range min", &A::m_nRangeMin},
                             {"range max", &A::m_nRangeMax},
                             {"offset", &A::m_nOffset},
                             {"threshold 1", &A::m_nThreshold1},
                             {"threshold 2", &A::m_nThreshold2},
                             {"point", &A::m_nPoint},
                             {"option 1", &A::m_nOption1},
                             {"option 2", &A::m_nOption2},
                             {"option 3", &A::m_nOption3},
                             {"option 4", &A::m_nOption4},
                             {"TI minutes", &A::m_nTiMinutes},
                             {"TI seconds", &A::m_nTiSeconds},
                             {"select", &A::m_nSelect}})
    members.push_back(Of<A>(name, [f = field](A& a, int step) { a.*f += step; }));
  members.push_back(Of<A>("gain", [](A& a, int step) { a.m_dGain += step * 0.25; }));
  members.push_back(Of<A>("Kc", [](A& a, int step) { a.m_dKc += step * 0.25; }));
  for (int cam = 0; cam < CBlockTime::kCams; ++cam) {
    const std::string c = " of cam " + std::to_string(cam);
    for (int day = 0; day < CBlockTime::kWeekDays; ++day)
      members.push_back(Of<CBlockTime>("day " + std::to_string(day) + c, [cam, day](CBlockTime& t, int step) {
        t.m_nCamDays[cam][day] += step;
      }));
    for (int k = 0; k < 2; ++k) {
      members.push_back(Of<CBlockTime>("on " + std::to_string(k) + c, [cam, k](CBlockTime& t, int step) {
        t.m_bCamOnUnset[cam] = 0, t.m_nCamOn[cam][k] += step;
      }));
      members.push_back(Of<CBlockTime>("off " + std::to_string(k) + c, [cam, k](CBlockTime& t, int step) {
        t.m_bCamOffUnset[cam] = 0, t.m_nCamOff[cam][k] += step;
      }));
    }
    members.push_back(
        Of<CBlockTime>("on unset" + c, [cam](CBlockTime& t, int step) { t.m_bCamOnUnset[cam] += step; }));
    members.push_back(
        Of<CBlockTime>("off unset" + c, [cam](CBlockTime& t, int step) { t.m_bCamOffUnset[cam] += step; }));
  }
  using M = CBlockMR;
  members.push_back(Of<M>(
      "slave", [](M& m, int step) { m.m_bySlaveAddress = static_cast<BYTE>(m.m_bySlaveAddress + step); }));
  members.push_back(
      Of<M>("command", [](M& m, int step) { m.m_byCommand = static_cast<BYTE>(m.m_byCommand + step); }));
  members.push_back(
      Of<M>("function", [](M& m, int step) { m.m_byFunction = static_cast<BYTE>(m.m_byFunction + step); }));
  members.push_back(
      Of<M>("mode", [](M& m, int step) { m.m_byDataMode = static_cast<BYTE>(m.m_byDataMode + step); }));
  members.push_back(Of<M>("port", [](M& m, int step) { m.m_nPort += step; }));
  members.push_back(
      Of<M>("register", [](M& m, int step) { m.m_wRegister = static_cast<WORD>(m.m_wRegister + step); }));
  members.push_back(
      Of<M>("count", [](M& m, int step) { m.m_wCount = static_cast<WORD>(m.m_wCount + step); }));
  members.push_back(Of<M>(
      "data address", [](M& m, int step) { m.m_wDataAddress = static_cast<WORD>(m.m_wDataAddress + step); }));
  members.push_back(
      Of<M>("data high", [](M& m, int step) { m.m_wDataHigh = static_cast<WORD>(m.m_wDataHigh + step); }));
  members.push_back(
      Of<M>("data index", [](M& m, int step) { m.m_wDataIndex = static_cast<WORD>(m.m_wDataIndex + step); }));
  members.push_back(Of<M>("data type", [](M& m, int step) { m.m_nDataType += step; }));
  members.push_back(Of<M>("word 1 text", [](M& m, int step) { m.m_strDataLow = FormatString(u"%X", step); }));
  members.push_back(
      Of<M>("word 2 text", [](M& m, int step) { m.m_strDataHigh = FormatString(u"%X", step); }));
  using W = CBlockWIFI;
  for (auto [name, field] : {std::pair{"wifi source", &W::m_nWifiSource},
                             {"wifi id", &W::m_nWifiId},
                             {"wifi block type", &W::m_nWifiBlockType},
                             {"wifi block number", &W::m_nWifiBlockNumber}})
    members.push_back(Of<W>(name, [f = field](W& w, int step) { w.*f += step; }));
  return members;
}

// A block of the type, its open inputs fed and its output read, in a diagram of the model;
// Modbus blocks in Manual and in Auto (mode), the weekly timer's cams switched on.
struct Rig {
  Rig(WORD model, int type, int mode) : d(kDocFbd, model) {
    block = d.AddWired(type);
    if (auto* m = dynamic_cast<CBlockMR*>(block)) {
      m->m_byFunction = type == kTypeMW ? 16 : 3;
      m->m_byDataMode = static_cast<BYTE>(mode);
      m->SetShownFromRecord();
    }
    if (auto* t = dynamic_cast<CBlockTime*>(block); t != nullptr && type == kTypeWT)
      for (int cam = 0; cam < CBlockTime::kCams; ++cam) t->m_bCamOnUnset[cam] = t->m_bCamOffUnset[cam] = 0;
  }
  CDiagramBuilder d;
  CBlockObj* block = nullptr;
};

std::vector<std::string> Lines(const CBlockObj& b, bool newer) {
  std::vector<std::string> out;
  for (const ParameterTextLine& l : BuildParameterTextLayout(b, newer).lines)
    out.push_back(std::to_string(l.line) + ":" + l.text.ToUtf8());
  return out;
}

std::vector<CarriedField> List(const CBlockObj& b, bool newer) {
  std::vector<CarriedField> list;
  ListCarriedBlockValues(b, newer, &list);
  return list;
}

bool SameList(const std::vector<CarriedField>& a, const std::vector<CarriedField>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].value != b[k].value || a[k].ref != b[k].ref || a[k].carried != b[k].carried ||
        a[k].refBlock != b[k].refBlock)
      return false;
  return true;
}

TEST(CarriedFieldsTest, EveryMemberTheRecordOrTheTextReadsIsInTheList) {
  const std::vector<Member> members = Members();
  int tied = 0;
  for (WORD model : {WORD{0x2188}, WORD{0x5288}}) {
    const bool newer = IsNewerImageSeries(model);
    for (int type = kFirstLogicType; type <= kLastMathType; ++type) {
      if (!ModelRunsBlockType(model, type)) continue;
      {
        const std::unique_ptr<CBlockObj> probe = MakeBlockOfType(type);
        if (probe == nullptr || !CZaradCoreRule::IsProgramFunctionBlock(*probe)) continue;
      }
      for (int mode : {0, 1}) {
        if (mode == 1 && type != kTypeMR && type != kTypeMW) continue;
        Rig plain(model, type, mode);
        const ProgramImage image = CompiledAsItStands(plain.d.Doc(), Stamp());
        const std::vector<std::string> text = Lines(*plain.block, newer);
        const std::vector<CarriedField> list = List(*plain.block, newer);
        for (const Member& member : members) {
          for (int step : {1, 1000}) {
            Rig changed(model, type, mode);
            if (!member.change(*changed.block, step)) break;
            SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << " type " << type
                                            << " mode " << mode << ", " << member.name << " + " << step);
            const ProgramImage other = CompiledAsItStands(changed.d.Doc(), Stamp());
            const bool recordChanged = other.program != image.program || other.table != image.table;
            const bool textChanged = Lines(*changed.block, newer) != text;
            if (!recordChanged && !textChanged) continue;
            ++tied;
            EXPECT_FALSE(SameList(List(*changed.block, newer), list))
                << (recordChanged ? "its record changes" : "") << (textChanged ? " its text changes" : "");
          }
        }
      }
    }
  }
  EXPECT_GT(tied, 1000);
}

}  // namespace
