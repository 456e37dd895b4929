// What goes to the device comes back from it as the diagram holds it, or is refused,
// named; nothing else is refused. A file made elsewhere may hold a block laid out
// otherwise than its type's (counts, slot codes), an input holding a code or naming a
// block the diagram lacks, a message-text element of another width than the device
// shows: each is compiled, and what the device would hold is judged here without the
// read-back's own code (support/shown_back.h): what goes comes back as the diagram shows
// it, a record that is byte for byte the one the program's own block makes and comes back
// so goes, and what is refused is named by its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "image/block_fit.h"
#include "image/core_rule.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/block_registry.h"
#include "model/model_blocks.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"
#include "support/shown_back.h"

namespace {

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

std::vector<std::string> Texts(const RecordingMessageSink& sink) {
  std::vector<std::string> out;
  for (const CString& t : sink.texts()) out.push_back(t.ToUtf8());
  return out;
}

bool SameImage(const ProgramImage& a, const ProgramImage& b) {
  return !a.table.empty() && a.table == b.table && a.program == b.program && a.pages == b.pages;
}

// A block of the type between two counters (the records before and after it), its open
// inputs fed by inputs of their own and its output read, as a user draws it.
struct Rig {
  explicit Rig(WORD model, int type) : d(kDocFbd, model) {
    CBlockObj* before = d.Add(kTypeCOUNTER);
    block = d.Add(type);
    CBlockObj* after = d.Add(kTypeCOUNTER);
    CBlockObj* input = d.Add(kTypeInput);
    for (CBlockObj* counter : {before, after}) {
      CDiagramBuilder::Wire(input, counter, 1);
      CDiagramBuilder::Wire(counter, d.Add(kTypeFlag), 0);
    }
    if (block == nullptr) return;
    for (int pin = 0; pin < block->InputPinCount(); ++pin) {
      if (block->m_nSource[pin] != LINK_OPEN) continue;
      CBlockObj* source = d.Add(block->m_nPinType[pin] == PIN_ANALOG ? kTypeAnalogInput : kTypeInput);
      CDiagramBuilder::Wire(source, block, pin);
    }
    if (block->OutputPinCount() > 0 && block->m_nPinType[kFirstOutputPin] != PIN_NONE)
      CDiagramBuilder::Wire(
          block, d.Add(block->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogFlag : kTypeFlag), 0);
  }
  CDiagramBuilder d;
  CBlockObj* block = nullptr;
};

// For every type of both series, stored variants of what a file keeps of a block's
// record: its inputs, link slots and length one more and one less, each slot the walk of
// its record visits holding another code, each input holding a code, a number no block
// of the diagram has, or nothing. A variant whose image is the one the program's own
// block makes (with the input as the variant leaves it), and which comes back as the
// diagram shows it, goes; whatever goes comes back as the diagram shows it; a refusal
// names the block. Some of each kind happen.
TEST(ReadBackTest, EveryTypesStoredVariantsGoWhenTheirRecordComesBackEqualAndAreRefusedByName) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  int went = 0;
  int refused = 0;
  int types = 0;
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    for (int type = kFirstLogicType; type <= kLastMathType; ++type) {
      if (!ModelRunsBlockType(model, type)) continue;  // refused as a kind the model has not
      {
        Rig probe(model, type);
        if (probe.block == nullptr || !CZaradCoreRule::IsProgramFunctionBlock(*probe.block)) continue;
        if (probe.block->m_nType == kTypeMessageText) continue;  // (its record carries its texts' slot)
      }
      ++types;
      // A variant: what it changes in the rig, and the change that makes the program's own
      // block of its image (none: the rig as it was).
      struct Variant {
        std::string name;
        std::function<void(Rig&)> change;
        std::function<void(Rig&)> own;
        bool refusedByDefinition = false;
      };
      std::vector<Variant> variants;
      Rig shape(model, type);
      CBlockObj& b = *shape.block;
      for (int delta : {-1, 1}) {
        if (b.m_nInputs + delta >= 0 && b.m_nInputs + delta <= kMaxInputPins)
          variants.push_back({"inputs " + std::to_string(b.m_nInputs + delta),
                              [delta](Rig& r) { r.block->m_nInputs += delta; },
                              {}});
        if (b.m_nLinkSlots + delta >= 0 && b.m_nLinkSlots + delta < kPinCount)
          variants.push_back({"link slots " + std::to_string(b.m_nLinkSlots + delta),
                              [delta](Rig& r) { r.block->m_nLinkSlots += delta; },
                              {}});
        if (GetModelMemoryCost(type, model) == 0 && b.m_wMemSize > 4)
          variants.push_back(
              {"length " + std::to_string(b.m_wMemSize + 2 * delta),
               [delta](Rig& r) { r.block->m_wMemSize = static_cast<WORD>(r.block->m_wMemSize + 2 * delta); },
               {}});
      }
      const int slots = std::max({b.m_nLinkSlots, b.InputPinCount(), static_cast<int>(b.m_wMemSize / 2)});
      for (int slot = 0; slot < std::min(slots, kPinCount); ++slot) {
        if (slot >= kFirstOutputPin && slot < kFirstOutputPin + b.OutputPinCount()) continue;
        const bool input = slot < b.InputPinCount() && b.m_nSource[slot] != LINK_EMPTY &&
                           (b.m_nSource[slot] == LINK_OPEN || !IsLinkCode(b.m_nSource[slot]) ||
                            b.m_nSource[slot] >= kFirstInputOperand);
        const std::string at = "slot " + std::to_string(slot);
        if (input) {
          // An input the rig wired: nothing, a code, a number no block has.
          const auto open = [slot](Rig& r) { r.block->m_nSource[slot] = LINK_OPEN; };
          variants.push_back({at + " open", open, open});
          for (int code : {LINK_EMPTY, LINK_PARAM, 56, 59})
            variants.push_back({at + " code " + std::to_string(code),
                                [slot, code](Rig& r) { r.block->m_nSource[slot] = code; }, open});
          for (int missing : {kFirstFunctionBlockNumber + 500, kFirstInputOperand + 50})
            variants.push_back({at + " names " + std::to_string(missing),
                                [slot, missing](Rig& r) { r.block->m_nSource[slot] = missing; },
                                {},
                                true});
          continue;
        }
        for (int code : {LINK_OPEN, LINK_EMPTY, LINK_PARAM, 56, 59}) {
          if (code == b.m_nSource[slot]) continue;
          variants.push_back({at + " code " + std::to_string(code),
                              [slot, code](Rig& r) { r.block->m_nSource[slot] = code; },
                              {}});
        }
      }
      for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message()
                     << "type " << type << " model 0x" << std::hex << model << std::dec << ", " << v.name);
        Rig own(model, type);
        if (v.own) v.own(own);
        const ProgramImage expected = CompiledAsItStands(own.d.Doc(), Stamp());
        ASSERT_FALSE(expected.table.empty());
        Rig stored(model, type);
        v.change(stored);
        const ProgramImage held = CompiledAsItStands(stored.d.Doc(), Stamp());
        // The program's own record, which the device gives back as the diagram shows it.
        const bool same = !v.refusedByDefinition && SameImage(held, expected) &&
                          FirstShownOtherwise(stored.d.Doc(), held).empty();
        Rig sent(model, type);
        v.change(sent);
        sink.Clear();
        DownloadImage out;
        const bool ok = PrepareDownload(sent.d.Doc(), &out, Stamp());
        // That goes; what goes comes back as the diagram shows it.
        EXPECT_TRUE(ok || !same) << Texts(sink).front();
        EXPECT_FALSE(ok && v.refusedByDefinition);
        if (ok) {
          EXPECT_TRUE(sink.texts().empty());
          EXPECT_EQ(FirstShownOtherwise(sent.d.Doc(), out.image), "");
          ++went;
          continue;
        }
        ++refused;
        ASSERT_EQ(sink.texts().size(), 1u);
        const std::string label = "B" + std::to_string(sent.block->m_nNumber - kFirstFunctionBlockNumber);
        EXPECT_EQ(Texts(sink).front().rfind(label, 0), 0u) << Texts(sink).front();
      }
    }
  }
  std::printf("%d types: %d stored variants went, %d were refused\n", types, went, refused);
  // Every kind of the newer series without WiFi and of the older series' palette.
  EXPECT_GT(types, 120);
  EXPECT_GT(went, 500);
  EXPECT_GT(refused, 500);
}

// What files made elsewhere were seen to hold: each is refused in words that say the
// block (or the message text and line), what the file holds and what the device would give
// back; the NOT mask stored with one input, whose record is the program's own, goes and
// comes back as the program makes it.
TEST(ReadBackTest, WhatFilesMadeElsewhereHoldGoesOrIsRefusedByWhatComesBack) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Case {
    const char* name;
    WORD model;
    int type;
    std::function<void(CDiagramBuilder& d, CBlockObj& b)> change;
    const char* said;  // empty: it goes
  };
  const char* const kReplace = "\nReplace it with a new block of its kind, then download again.";
  const std::vector<Case> cases = {
      {"a NOT mask of one input", 0x5188, kTypeNOTM, [](CDiagramBuilder&, CBlockObj& b) { b.m_nInputs = 1; },
       ""},
      {"an up/down counter whose parameter pin holds 56", 0x5188, kTypeCOUNTER,
       [](CDiagramBuilder&, CBlockObj& b) { b.m_nSource[3] = 56; },
       "B0: link slot 3 of its record in the file holds 56; a block of its kind holds 55 there.\n"
       "On Threshold is 0 in the diagram; the device would give it back as 65535."},
      {"an older up/down counter whose parameter pin holds 56", 0x2188, kTypeCOUNTER,
       [](CDiagramBuilder&, CBlockObj& b) { b.m_nSource[3] = 56; },
       "B0: link slot 3 of its record in the file holds 56; a block of its kind holds 55 there.\n"
       "On Threshold is 0 in the diagram; the device would give it back as 65535."},
      {"an hours counter whose input 1 holds 59", 0x5188, kTypeHCOUNTER,
       [](CDiagramBuilder&, CBlockObj& b) { b.m_nSource[0] = 59; },
       "B0: input 1 holds the code 59 in the file, where a block of its kind holds a link."},
  };
  const char* const kConnect = "\nConnect the input to the output of a block, then download again.";
  const std::vector<Case> links = {
      {"an input naming a block the diagram lacks", 0x5188, kTypeAnd,
       [](CDiagramBuilder&, CBlockObj& b) { b.m_nSource[0] = kFirstFunctionBlockNumber + 40; },
       "B0 cannot be sent: its input 1 names B40, which the diagram does not hold; the device would get the "
       "input open."},
      {"an input naming an input the diagram lacks", 0x2188, kTypeAnd,
       [](CDiagramBuilder&, CBlockObj& b) { b.m_nSource[1] = kFirstInputOperand + 20; },
       "B0 cannot be sent: its input 2 names I020, which the diagram does not hold; the device would get the "
       "input open."},
      {"an output reading a block the diagram lacks", 0x5188, kTypeAnd,
       [](CDiagramBuilder& d, CBlockObj&) {
         for (CBlockObj* q : d.Doc().m_blocks)
           if (q->m_nType == kTypeOutput) q->m_nSource[0] = kFirstFunctionBlockNumber + 7;
       },
       "Q000 cannot be sent: its input 1 names B7, which the diagram does not hold; the device would get the "
       "input open."},
  };
  for (const auto* table : {&cases, &links}) {
    for (const Case& c : *table) {
      SCOPED_TRACE(c.name);
      sink.Clear();
      CDiagramBuilder d(kDocFbd, c.model);
      CBlockObj* b = d.Add(c.type);
      ASSERT_NE(b, nullptr);
      CBlockObj* first = nullptr;
      for (int pin = 0; pin < b->InputPinCount(); ++pin) {
        if (b->m_nSource[pin] != LINK_OPEN) continue;
        CBlockObj* input = d.Add(kTypeInput);
        if (first == nullptr) first = input;
        CDiagramBuilder::Wire(input, b, pin);
      }
      CDiagramBuilder::Wire(b, d.Add(kTypeOutput), 0);
      c.change(d, *b);
      DownloadImage out;
      const bool ok = PrepareDownload(d.Doc(), &out, Stamp());
      if (*c.said != 0) {
        EXPECT_FALSE(ok);
        const std::string said = std::string(c.said) + (table == &links ? kConnect : kReplace);
        EXPECT_EQ(Texts(sink), std::vector<std::string>{said});
        continue;
      }
      // It goes, and comes back as the program's own block of its kind: its inputs, its record.
      ASSERT_TRUE(ok) << Texts(sink).front();
      EXPECT_TRUE(sink.texts().empty());
      CZaradDoc back(NewDocumentSettings{kDocFbd, c.model});
      CString error;
      ASSERT_TRUE(DecodeProgramImage(out.image, c.model, back, error)) << error.ToUtf8();
      const CBlockObj* read = back.FindBlockByNumber(kFirstFunctionBlockNumber);
      ASSERT_NE(read, nullptr);
      const std::unique_ptr<CBlockObj> own = MakeBlockOfType(c.type, BlockContext::For(&back));
      EXPECT_EQ(read->m_nType, c.type);
      EXPECT_EQ(read->m_nInputs, own->m_nInputs);
      EXPECT_EQ(read->m_nSource[0], first->m_nNumber);
      for (int slot = 1; slot < kFirstOutputPin; ++slot)
        EXPECT_EQ(read->m_nSource[slot], own->m_nSource[slot]) << slot;
    }
  }
}

// Message-text elements a file keeps otherwise than the device shows them: a bar graph of 0
// or 255 columns, an element running past column 24, each refused, named. A newer series'
// scope, pointer or graph kept 0, 1, 255 or more columns wide goes: the editor draws it over
// the 12 columns the device draws it in (its width names no column of the record), and an
// upload gives it back over those columns.
TEST(ReadBackTest, MessageTextElementsTheDeviceWouldShowOtherwiseAreRefusedNamed) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Case {
    const char* name;
    int kind;
    int col;
    int width;
    const char* said;  // empty: it goes
  };
  const Case cases[] = {
      {"bar graph 0", MSGELEM_BARGRAPH, 3, 0,
       "The bar graph in column 3 is 0 columns long; the device draws a bar of 1 to 22 columns there."},
      {"bar graph 255", MSGELEM_BARGRAPH, 3, 255,
       "The bar graph in columns 3 to 257 runs past the end of the line (column 24)."},
      {"scope 0", MSGELEM_SCOPE, 3, 0, ""},
      {"scope 1", MSGELEM_SCOPE, 3, 1, ""},
      {"scope 255", MSGELEM_SCOPE, 3, 255, ""},
      // (A file's width at the end of the int.)
      {"scope 2147483647", MSGELEM_SCOPE, 3, INT_MAX, ""},
      {"pointer 0", MSGELEM_POINTER, 3, 0, ""},
      {"pointer 1", MSGELEM_POINTER, 3, 1, ""},
      {"pointer 255", MSGELEM_POINTER, 3, 255, ""},
      {"graph 0", MSGELEM_GRAPH, 3, 0, ""},
      {"graph 1", MSGELEM_GRAPH, 3, 1, ""},
      {"graph 255", MSGELEM_GRAPH, 3, 255, ""},
      {"value past column 24", 0, 21, 6,
       "The element in columns 21 to 26 runs past column 24, the end of the line; the device would leave it "
       "out."},
      {"scale time past column 24", MSGELEM_SCALETIME, 16, 11,
       "The element in columns 16 to 26 runs past column 24, the end of the line; the device would leave it "
       "out."},
      {"I/O status name past column 24", MSGELEM_IOSTATUS, 20, 8,
       "The element in columns 20 to 27 runs past column 24, the end of the line; the device would leave it "
       "out."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, 0x5188);
    CBlockObj* in = d.Add(kTypeInput);
    CBlockObj* counter = d.Add(kTypeCOUNTER);
    CDiagramBuilder::Wire(in, counter, 1);
    CDiagramBuilder::Wire(counter, d.Add(kTypeOutput), 0);
    auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);
    CDiagramBuilder::Wire(d.Add(kTypeInput), text, 0);
    CDiagramBuilder::Wire(text, d.Add(kTypeFlag), 0);
    text->SetPriority(0);
    auto e = std::make_unique<CWidget>();
    e->m_nRow = 1, e->m_nCol = c.col, e->m_nWidth = c.width, e->m_nKind = c.kind;
    e->m_pBlock = c.kind == MSGELEM_GRAPH ? nullptr : (c.kind == MSGELEM_IOSTATUS ? in : counter);
    e->m_nNumber = e->m_pBlock != nullptr ? e->m_pBlock->m_nNumber : -1;
    if (c.kind == 0) e->m_nParam = GetMsgDisplayParams(kTypeCOUNTER, true).front();
    if (c.kind == MSGELEM_BARGRAPH) e->m_nOption = c.width;
    e->m_nMax = 100;
    text->Elements(0, 0)->push_back(std::move(e));
    DownloadImage out;
    const bool ok = PrepareDownload(d.Doc(), &out, Stamp());
    if (*c.said == 0) {
      ASSERT_TRUE(ok) << Texts(sink).front();
      EXPECT_TRUE(sink.texts().empty());
      CZaradDoc back(NewDocumentSettings{kDocFbd, 0x5188});
      CString error;
      ASSERT_TRUE(DecodeProgramImage(out.image, 0x5188, back, error)) << error.ToUtf8();
      const CBlockMSGTEXT* given = nullptr;
      for (const CBlockObj* b : back.m_blocks)
        if (given == nullptr) given = dynamic_cast<const CBlockMSGTEXT*>(b);
      ASSERT_NE(given, nullptr);
      ASSERT_EQ(given->m_ElementsSet1[0].size(), 1u);
      const CWidget& shown = *given->m_ElementsSet1[0].front();
      EXPECT_EQ(shown.m_nKind, c.kind);
      EXPECT_EQ(shown.m_nCol, 3);
      EXPECT_EQ(shown.m_nWidth, 12);
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(Texts(sink),
              std::vector<std::string>{"Message text B1, character set 1, line 1:\n" + std::string(c.said) +
                                       "\nCorrect it in the message text, then download again."});
  }
}

}  // namespace

// What files made elsewhere hold that the compile writes as its record keeps it, and the
// device would give back otherwise than the diagram shows it: each is refused by what
// comes back, where nothing but the read-back of every record sees it (no record laid out
// otherwise, no message text).
TEST(ReadBackTest, WhatComesBackOtherwiseThanTheDiagramShowsIsRefusedByBlockAndLine) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Case {
    const char* name;
    WORD model;
    std::function<void(CDiagramBuilder&)> build;
    const char* said;
    // What comes back otherwise, judged without the read-back (default: the block's text and
    // inputs, support/shown_back.h).
    std::function<bool(CZaradDoc&)> otherwise;
  };
  const std::vector<Case> cases = {
      {"an amplifier's gain between two hundredths", 0x5188,
       [](CDiagramBuilder& d) {
         CBlockObj* b = d.Add(kTypeAAMP);
         d.FeedAndRead(b);
         static_cast<CBlockAnalog*>(b)->m_dGain = 0.015;
       },
       "B0: Gain is 0.015 in the diagram; the device would give it back as 0.01.\nCorrect it in the block's "
       "properties, then download again.",
       // (Its text shows it to two decimals: the gain Device->PC gives back is another number.)
       [](CZaradDoc& doc) {
         CZaradDoc back(NewDocumentSettings{kDocFbd, doc.m_wModelCode});
         CString error;
         return DecodeProgramImage(CompiledAsItStands(doc, Stamp()), doc.m_wModelCode, back, error) &&
                static_cast<const CBlockAnalog*>(back.FindBlockByNumber(kFirstFunctionBlockNumber))
                        ->m_dGain != 0.015;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, c.model);
    c.build(d);
    // What the compile writes of it would come back otherwise (judged without the read-back).
    EXPECT_TRUE(c.otherwise ? c.otherwise(d.Doc())
                            : !FirstShownOtherwise(d.Doc(), CompiledAsItStands(d.Doc(), Stamp())).empty());
    DownloadImage out;
    EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
    EXPECT_EQ(Texts(sink), std::vector<std::string>{c.said});
  }
}

// What files made elsewhere hold that the diagram shows as the device runs it: each goes,
// and the device gives it back as the diagram shows it.
TEST(ReadBackTest, WhatTheDiagramShowsAsTheDeviceRunsItGoes) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Case {
    const char* name;
    WORD model;
    std::function<void(CDiagramBuilder&)> build;
  };
  const std::vector<Case> cases = {
      // (Its text shows "Pulse=Y", as the device's flag bit takes any value but 0.)
      {"a yearly timer whose pulse flag is 99", 0x5188,
       [](CDiagramBuilder& d) {
         CBlockObj* b = d.Add(kTypeYT);
         d.FeedAndRead(b);
         b->m_nParam4 = 99;
       }},
      // (The older series' text shows the time it holds, which the device runs.)
      {"an older on-delay taking its time from no block", 0x2188,
       [](CDiagramBuilder& d) {
         for (int k = 0; k < 6; ++k) d.FeedAndRead(d.Add(kTypeAnd));
         CBlockObj* b = d.Add(kTypeDPR);
         d.FeedAndRead(b);
         b->m_nParam9 = 5, b->m_nParam11 = 2;  // 00:05s
         b->m_bUseRef[0] = 1;
       }},
      // (The scan writes the block's value over the constant, as the device runs it; the
      // record has no place for the constant.)
      {"an analog math block whose V1 is a constant and taken from a block", 0x5188,
       [](CDiagramBuilder& d) {
         CBlockObj* source = d.Add(kTypeAAMP);
         d.FeedAndRead(source);
         CBlockObj* b = d.Add(kTypeAMATH);
         d.FeedAndRead(b);
         b->m_nParam10 = 5;
         b->m_bUseRef[0] = 1;
         b->m_pRef[0] = source;
       }},
      // (The head keeps En's word whatever the input count: the records after it stay in step.)
      {"a data log of one input beside a NOT mask of one", 0x5188,
       [](CDiagramBuilder& d) {
         CBlockObj* mask = d.Add(kTypeNOTM);
         d.FeedAndRead(mask);
         mask->m_nInputs = 1;
         CBlockObj* log = d.Add(kTypeDataLog);
         CDiagramBuilder::Wire(d.Add(kTypeInput), log, 0);
         log->m_nInputs = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, c.model);
    c.build(d);
    EXPECT_EQ(FirstShownOtherwise(d.Doc(), CompiledAsItStands(d.Doc(), Stamp())), "");
    DownloadImage out;
    EXPECT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
    EXPECT_EQ(Texts(sink), std::vector<std::string>{});
  }
}

// A Modbus block is compared on every field its page shows and its record carries: the
// data area and index, or the words typed in Manual, the command, the register and the
// count. A page whose fields disagree with what the record carries (a block pasted or
// built without the page), and a record a file lays out otherwise (its register and count
// slots swapped, its data word's slot holding another code: what an encoder writing them
// wrong would send), each is refused by the field, in the page's words, with what the
// diagram shows and what would come back (written from the page's areas: the coils I from
// 0, Q from 256, M from 384; the registers AI from 500, AQ from 564, AM from 596).
TEST(ReadBackTest, AModbusBlockIsComparedOnEveryFieldItsPageShows) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const std::string kCorrect = "\nCorrect it in the block's properties, then download again.";
  const std::string kReplace = "\nReplace it with a new block of its kind, then download again.";
  struct Case {
    const char* name;
    int type;
    std::function<void(CBlockMR&)> change;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"AQ3 shown over the address of AI3", kTypeMR,
       [](CBlockMR& m) { m.m_nDataType = 1, m.m_wDataIndex = 3, m.m_wDataAddress = 503; },
       "B0: Data Address is AQ3 in the diagram; the device would give it back as AI3." + kCorrect},
      {"M11 shown over the address of M10", kTypeMR,
       [](CBlockMR& m) {
         m.m_byFunction = 1, m.m_byCommand = 0;
         m.m_nDataType = 0, m.m_wDataIndex = 11, m.m_wDataAddress = 394;
       },
       "B0: Data Address is M11 in the diagram; the device would give it back as M10." + kCorrect},
      // A data area its page does not list shows the first; an index past its area's last shows that.
      {"an area the page does not list", kTypeMR,
       [](CBlockMR& m) { m.m_nDataType = INT_MIN, m.m_wDataIndex = 0; },
       "B0: Data Address is AM0 in the diagram; the device would give it back as AM10." + kCorrect},
      {"an index past its area's last", kTypeMR, [](CBlockMR& m) { m.m_nDataType = 1, m.m_wDataIndex = 40; },
       "B0: Data Address is AQ31 in the diagram; the device would give it back as AM10." + kCorrect},
      {"a write of neither mode", kTypeMW, [](CBlockMR& m) { m.m_byDataMode = 2; },
       "B0: Writing Mode holds 2, neither \"Auto\" nor \"Manual\": a device's Modbus write takes one of the "
       "two, and its page shows neither." +
           kCorrect},
      {"Manual 1389 shown over the word 0x1388", kTypeMW,
       [](CBlockMR& m) { m.m_byDataMode = 1, m.m_wDataAddress = 0x1388, m.m_strDataLow = u"1389"; },
       "B0: Manual (first word) is 1389 in the diagram; the device would give it back as 1388." + kCorrect},
      {"a command shown over another function code", kTypeMR, [](CBlockMR& m) { m.m_byCommand = 0; },
       "B0: Command is 01 Read Coils(0x) in the diagram; the device would give it back as 03 Read Holding "
       "Registers(4x)." +
           kCorrect},
      {"register and count slots swapped", kTypeMR,
       [](CBlockMR& m) { m.m_nSource[3] = 83, m.m_nSource[4] = 82; },
       "B0: link slot 3 of its record in the file holds 83; a block of its kind holds 82 there.\nRegister "
       "Address is 100 in the diagram; the device would give it back as 2." +
           kReplace},
      {"the count's slot holding the register's code", kTypeMW, [](CBlockMR& m) { m.m_nSource[4] = 82; },
       "B0: link slot 4 of its record in the file holds 82; a block of its kind holds 83 there.\nCount is 2 "
       "in "
       "the diagram; the device would give it back as 100." +
           kReplace},
      {"the data word's slot holding another code", kTypeMW, [](CBlockMR& m) { m.m_nSource[5] = 53; },
       "B0: link slot 5 of its record in the file holds 53; a block of its kind holds 84 there.\nData "
       "Address "
       "is AM10 in the diagram; the device would give it back as 65535." +
           kReplace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, 0x5188);
    d.Doc().m_ports[1].nRole = 1;  // COM1 the master
    auto* m = d.Add<CBlockMR>(c.type);
    d.FeedAndRead(m);
    // Registers 100 and 2 of the slave, from AM10 on, as the page sets them.
    m->m_nPort = 1;
    m->m_byFunction = c.type == kTypeMW ? 16 : 3;
    m->m_byCommand = 3 - (c.type == kTypeMR);
    m->m_wRegister = 100, m->m_wCount = 2;
    m->m_nDataType = 0, m->m_wDataIndex = 10, m->m_wDataAddress = 606;
    c.change(*m);
    DownloadImage out;
    EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
    EXPECT_EQ(Texts(sink), std::vector<std::string>{c.said});
  }
}

// A file's time base past the three a time function has, in a record laid out otherwise:
// refused by name whatever it holds, as the time base 2 is.
TEST(ReadBackTest, ATimeBaseOfAnyValueInARecordLaidOutOtherwiseIsRefusedByName) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (int base : {2, 3, -1, 33554432, INT_MAX}) {
    SCOPED_TRACE(base);
    CDiagramBuilder d(kDocFbd, 0x2188);
    CBlockObj* b = d.Add(kTypeDPR);
    d.FeedAndRead(b);
    b->m_nSource[1] = 51;
    b->m_nParam11 = base;
    CZaradDoc opened(NewDocumentSettings{kDocFbd, 0x2188});
    CString error;
    ASSERT_TRUE(opened.LoadFromBytes(d.Doc().SaveToBytes(), "on_delay.bfb", &error)) << error.ToUtf8();
    sink.Clear();
    DownloadImage out;
    EXPECT_FALSE(PrepareDownload(opened, &out, Stamp()));
    EXPECT_EQ(Texts(sink), std::vector<std::string>{
                               "B0: link slot 1 of its record in the file holds 51; a block of its kind "
                               "holds 55 there.\nOn-Delay (time base) is " +
                               std::to_string(base) +
                               " in the diagram; the device would give it back as 0.\nReplace it with a "
                               "new block of its kind, then download again."});
  }
}
