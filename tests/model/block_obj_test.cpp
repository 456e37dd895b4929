/*
 * Checks a block from its type code to its stored bytes: how a code selects a row of pin types,
 * what the constructors set, how pin types are reloaded, and what the archive record holds. Record
 * tests share a set of helpers that fill a block, store it and load it back. Some go through the
 * archive's object operators, which write the class and its schema with the data. Others call
 * Serialize directly and must set the schema by hand before loading. The last test reaches the
 * same block fields by word number and checks that numbers outside the range are refused.
 */
#include "model/block_obj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/param_words.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "support/fake_contexts.h"

namespace {

// A block class of schema 1, as every real block class is.
class CTestBlock : public CBlockObj {
  DECLARE_SERIAL(CTestBlock)

 public:
  // Reading an object from an archive creates it through this constructor before Serialize fills
  // it, so the class must keep one without arguments.
  CTestBlock() = default;
  explicit CTestBlock(int type, int inputs = 4) : CBlockObj(type, inputs) {}
};

}  // namespace

// The low part is the schema number written with the class. VERSIONABLE_SCHEMA leaves a differing
// stored schema to Serialize, which can read it from the archive, instead of having the archive
// refuse it first.
IMPLEMENT_SERIAL(CTestBlock, CBlockObj, VERSIONABLE_SCHEMA | 1)

namespace {

TEST(PinTypeTableTest, RowFormula) {
  struct Case {
    int code;
    int row;
  };
  // Codes map to rows in runs, each with its own offset: 413 - 392 = 21, but 611 - 578 = 33. Rows
  // are not unique: 828 - 760 = 68 and 830 - 762 = 68, so those two codes share one. A code in a
  // gap gives -1, while 299 and 1000, beyond either end, give row 0. A result of 0 therefore does
  // not prove that the code is 300.
  const Case cases[] = {{300, 0},   {307, 7},  {400, 8},  {413, 21},  {600, 22},  {611, 33},
                        {700, 34},  {705, 39}, {800, 40}, {827, 67},  {828, 68},  {829, 69},
                        {830, 68},  {856, 94}, {860, 95}, {879, 114}, {900, 115}, {901, 116},
                        {911, 117}, {299, 0},  {1000, 0}, {510, -1},  {599, -1},  {696, -1},
                        {784, -1},  {883, -1}, {903, -1}, {912, -1},  {951, -1},  {999, -1}};
  for (const Case& c : cases) EXPECT_EQ(GetPinTypeTableRow(c.code), c.row) << c.code;
}

TEST(PinTypeTableTest, RowsOfKinds) {
  struct Case {
    int code;
    std::vector<int> inputs;
    int output;
  };
  // Only the leading input pins are listed; an empty list means the code has no typed input. The
  // last number is the type of pin 10, the first output.
  const Case cases[] = {
      {300, {1, 1, 1, 1}, 1}, {306, {1, 1}, 1},       {413, {1, 1, 1, 3}, 2}, {410, {3, 3, 3}, 1},
      {601, {}, 1},           {606, {1}, 0},          {608, {}, 2},           {702, {1}, 2},
      {811, {1, 1}, 1},       {818, {1, 1, 2, 3}, 2}, {840, {2}, 2},          {853, {1, 2}, 2},
      {879, {1, 2, 3}, 2},    {901, {}, 1},           {911, {1, 3}, 0},       {828, {1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    for (int pin = 0; pin < kPinCount; ++pin) {
      // Every pin starts as 0, so unlisted inputs and the outputs after the first must read as
      // none. For 606 this expects 1 at pin 0 and 0 at the other nineteen pins.
      int expected = 0;
      if (pin < static_cast<int>(c.inputs.size())) expected = c.inputs[static_cast<size_t>(pin)];
      if (pin == kFirstOutputPin) expected = c.output;
      EXPECT_EQ(GetTablePinType(c.code, pin), expected) << c.code << " pin " << pin;
    }
  }
  // Codes past the table give no pins, and pin indices outside 0..19 read as none.
  for (int pin = 0; pin < kPinCount; ++pin) {
    // The row of 951 is -1, so the lookup must answer before that number is used as an index.
    EXPECT_EQ(GetTablePinType(951, pin), PIN_NONE);
    EXPECT_EQ(GetTablePinType(560, pin), PIN_NONE);
  }
  EXPECT_EQ(GetTablePinType(300, -1), PIN_NONE);
  EXPECT_EQ(GetTablePinType(300, kPinCount), PIN_NONE);
}

TEST(BlockObjTest, TypedConstructorDefaults) {
  // The timers start at the clock the context gives; no shell is asked.
  const SYSTEMTIME clock = {2024, 3, 0, 15, 12, 30, 45, 500};
  // The context is passed in with a fixed time, so the two start times below can be compared
  // exactly.
  CBlockObj b(811, 4, BlockContext{clock});

  EXPECT_EQ(b.m_nType, 811);
  EXPECT_EQ(b.m_nInputs, 4);
  EXPECT_EQ(b.m_nOutputs, 1);
  EXPECT_EQ(b.m_nSource[0], LINK_OPEN);
  EXPECT_EQ(b.m_nSource[3], LINK_OPEN);
  EXPECT_EQ(b.m_nSource[4], 0);  // not an existing pin
  EXPECT_EQ(b.m_nSource[10], 0);
  // Four inputs are asked for, but the table types only the first two for 811. The other two still
  // get an open source above: the input count decides the sources, the table decides the types.
  const int expectedTypes[] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.m_nPinType[i], expectedTypes[i]);
  EXPECT_EQ(b.m_nPinType[10], 1);

  const int params[] = {b.m_nParam1,  b.m_nParam2,  b.m_nParam3,  b.m_nParam4,  b.m_nParam5,  b.m_nParam6,
                        b.m_nParam7,  b.m_nParam8,  b.m_nParam9,  b.m_nParam10, b.m_nParam11, b.m_nParam12,
                        b.m_nParam13, b.m_nParam14, b.m_nParam15, b.m_nParam16, b.m_nParam17, b.m_nParam18,
                        b.m_nParam19, b.m_nParam20, b.m_nParam21, b.m_nParam22, b.m_nParam23, b.m_nParam24,
                        b.m_nParam25, b.m_nParam26, b.m_nParam27, b.m_nParam28};
  // Entry i belongs to m_nParam(i + 1), so 2099 at index 5 is m_nParam6, and the failure message
  // adds the same 1.
  const int expectedParams[] = {0, 0, 0, 0, 1, 2099, 2000, 0, 0, 0, 2, 0, 0, 0,
                                0, 2, 0, 1, 0, 0,    0,    0, 0, 0, 0, 0, 1, 1};
  for (int i = 0; i < 28; ++i) EXPECT_EQ(params[i], expectedParams[i]) << "m_nParam" << i + 1;
  for (int k = 0; k < kRefCount; ++k) {
    EXPECT_EQ(b.m_bUseRef[k], 0);
    // A reference is kept both as a number and as a pointer; -1 and null together mean that the
    // slot refers to nothing.
    EXPECT_EQ(b.m_nRefNumber[k], -1);
    EXPECT_EQ(b.m_pRef[k], nullptr);
  }
  EXPECT_EQ(b.m_bShowLabel, 1);
  EXPECT_EQ(b.m_nReserved1, 1);
  EXPECT_EQ(b.m_nReserved2, 1);
  EXPECT_EQ(b.m_bAutoRange, 1);
  EXPECT_EQ(b.m_nMaxValue, 9999);
  EXPECT_EQ(b.m_nFirstLinkedPin, -1);
  EXPECT_EQ(b.m_byCaps, 0x0F);
  EXPECT_EQ(b.m_stStart, clock);
  EXPECT_EQ(b.m_stIntervalStart, clock);
  EXPECT_EQ(b.m_stPause, SYSTEMTIME{});
}

TEST(BlockObjTest, PinCountsDecideWhichPinsAreInitialised) {
  CBlockObj none(606, 0);
  for (int i = 0; i < kFirstOutputPin; ++i) EXPECT_EQ(none.m_nSource[i], 0) << i;
  CBlockObj ten(300, 10);
  for (int i = 0; i < kFirstOutputPin; ++i) EXPECT_EQ(ten.m_nSource[i], LINK_OPEN) << i;
  // Even with all ten inputs open, the first output's source stays 0, so opening the inputs must
  // stop before pin 10.
  EXPECT_EQ(ten.m_nSource[10], 0);
  // Unknown codes build without pins.
  CBlockObj bus(951, 0);
  for (int i = 0; i < kPinCount; ++i) EXPECT_EQ(bus.m_nPinType[i], PIN_NONE);
}

// Reloading sets the types of the existing pins (inputs 0.., outputs 10..) from
// the table and leaves every other pin as it was, whatever the counts hold (a
// damaged file may give counts out of range).
TEST(BlockObjTest, ReloadedPinTypesCoverTheExistingPinsOnly) {
  CZaradDoc ladder(NewDocumentSettings{kDocLadder});
  // Must differ from every pin type, or a slot that was wrongly rewritten could pass as untouched.
  constexpr int kUntouched = 77;
  for (int code : {300, 605, 700, 800, 951}) {
    for (int inputs : {-3, 0, 1, 4, 10, 12, 25}) {
      for (int outputs : {-1, 0, 1, 2, 10, 11, 40}) {
        for (const CZaradDoc* doc : std::vector<const CZaradDoc*>{nullptr, &ladder}) {
          SCOPED_TRACE(std::to_string(code) + " " + std::to_string(inputs) + " " + std::to_string(outputs));
          // Built with no inputs and given its counts afterwards, so the out-of-range counts reach
          // only the reload and not the constructor.
          CBlockObj b(code, 0);
          b.m_nInputs = inputs;
          b.m_nOutputs = outputs;
          for (int& t : b.m_nPinType) t = kUntouched;
          b.GetPinTypeRow(doc);
          for (int pin = 0; pin < kPinCount; ++pin) {
            // The two ranges may overlap or run past the arrays. With 12 inputs and 0 outputs,
            // pins 10 and 11 count as existing through the first test. With 40 outputs the second
            // range would end at pin 49, but the loop stops at 19, as the reload must.
            const bool exists = (pin < inputs) || (pin >= kFirstOutputPin && pin < kFirstOutputPin + outputs);
            int expected = exists ? GetTablePinType(code, pin) : kUntouched;
            // The ladder rule goes by pin position, so it also covers pins from 10 up that exist
            // only because the input count is too large. Code 700 is the only one in this list
            // that keeps its output type; the next test shows others.
            if (exists && doc != nullptr && pin >= kFirstOutputPin && code != 700) expected = PIN_NONE;
            EXPECT_EQ(b.m_nPinType[pin], expected) << "pin " << pin;
          }
        }
      }
    }
  }
}

TEST(BlockObjTest, LadderDocumentDropsOutputPinTypes) {
  // Built with no shell at all: the ladder document comes with the context.
  CZaradDoc ladder(NewDocumentSettings{kDocLadder});
  ASSERT_TRUE(ladder.IsLadder());
  const BlockContext ctx = BlockContext::For(&ladder);
  EXPECT_TRUE(ctx.ladder);
  struct Case {
    int code;
    int inputs;
    int output;
  };
  // 300, 400 and 605 lose their output type in a ladder document, while 700, 701, 702 and 901 keep
  // the table's type. Input types are the same in both kinds of document.
  const Case cases[] = {{300, 4, 0}, {400, 2, 0}, {605, 1, 0}, {700, 1, 1},
                        {701, 1, 1}, {702, 1, 2}, {901, 0, 1}};
  for (const Case& c : cases) {
    CBlockObj b(c.code, c.inputs, ctx);
    EXPECT_EQ(b.m_nPinType[10], c.output) << c.code;
    // The same code built without the context keeps the table's output type, so the difference
    // comes from the ladder flag alone.
    CBlockObj fbd(c.code, c.inputs);
    EXPECT_EQ(fbd.m_nPinType[10], GetTablePinType(c.code, 10)) << c.code;
    EXPECT_EQ(b.m_nPinType[0], c.inputs > 0 ? GetTablePinType(c.code, 0) : 0) << c.code;
  }
  // Reloading the pin types applies the same rule, or none without a ladder document.
  CBlockObj gate(300, 4, ctx);
  // The reload goes by the document it is given, not by the context the block was built with: null
  // brings the output type back to 1, although the constructor had dropped it.
  gate.GetPinTypeRow(nullptr);
  EXPECT_EQ(gate.m_nPinType[10], 1);
  gate.GetPinTypeRow(&ladder);
  EXPECT_EQ(gate.m_nPinType[10], 0);
}

// Gives every field of the record a distinct value.
void FillRecordFields(CBlockObj& b) {
  b.m_nType = 815;
  b.m_ptPos = {120, -40};
  b.m_ptDragStart = {7, 8};
  b.m_nWidth = 25;
  b.m_nHeight = 40;
  b.m_nNumber = 9003;
  b.m_bShowLabel = 0x10001;  // keeps 1
  // The patterns differ from array to array, so arrays stored in the wrong order or shifted by a
  // pin show up. Pin 3, for example, gets source 1003, invert 1 and type 3.
  for (int i = 0; i < kPinCount; ++i) {
    b.m_nSource[i] = 1000 + i;
    b.m_bInvert[i] = i % 2;
    b.m_nPinType[i] = i % 4;
  }
  b.m_strReserved = u"res";
  b.m_nOperand = 42;
  b.m_strName = u"Pump\u00e41";
  b.m_wMemSize = 20;
  b.m_strLabel = u"line1\r\nline2";
  b.m_nContactState = 0x30002;  // keeps 2
  // These counts and m_nLinkSlots below must stay within the limits that loading checks, or every
  // test that loads this record would throw.
  b.m_nInputs = 2;
  b.m_nOutputs = 1;
  b.m_nReserved1 = 5;
  b.m_nReserved2 = 6;
  // m_nParam28 is left out because the record does not carry it.
  int* params[] = {&b.m_nParam1,  &b.m_nParam2,  &b.m_nParam3,  &b.m_nParam4,  &b.m_nParam5,  &b.m_nParam6,
                   &b.m_nParam7,  &b.m_nParam8,  &b.m_nParam9,  &b.m_nParam10, &b.m_nParam11, &b.m_nParam12,
                   &b.m_nParam13, &b.m_nParam14, &b.m_nParam15, &b.m_nParam16, &b.m_nParam17, &b.m_nParam18,
                   &b.m_nParam19, &b.m_nParam20, &b.m_nParam21, &b.m_nParam22, &b.m_nParam23, &b.m_nParam24,
                   &b.m_nParam25, &b.m_nParam26, &b.m_nParam27};
  // Gives -11 for m_nParam1 down to -297 for m_nParam27, so a swapped pair or a lost sign is
  // noticed.
  for (int i = 0; i < 27; ++i) *params[i] = -(i + 1) * 11;
  for (int k = 0; k < kRefCount; ++k) b.m_bUseRef[k] = k + 1;
  b.m_nLinkSlots = 11;
  b.m_bAutoRange = 0;
  b.m_nSimValue = 17;
  b.m_nMinValue = -20000;
  b.m_nMaxValue = 20000;
  b.m_strMask = u"00FF";
  b.m_dParam = 2.5;
}

// Calls Serialize directly, so the bytes begin with the block's first field and have no class
// header. The block is not const because storing updates its reference numbers.
std::vector<BYTE> StoreRecord(CBlockObj& b) {
  CArchive ar;
  b.Serialize(ar);
  return ar.TakeBytes();
}

// Without a class header the archive cannot know the schema, so it is set before Serialize runs.
// The last check catches a reader that stops short of the end of the record.
void LoadRecord(CBlockObj& b, const std::vector<BYTE>& bytes, UINT schema) {
  CArchive ar(bytes);
  ar.SetObjectSchema(schema);
  b.Serialize(ar);
  EXPECT_TRUE(ar.IsBufferEmpty());
}

TEST(BlockRecordTest, RoundTripOfSchemaOneClass) {
  CTestBlock referenced(800, 4);
  referenced.m_nNumber = 9001;
  CTestBlock src;
  FillRecordFields(src);
  // Storing takes each number from its pointer: slot 0 has a stale number and no pointer and
  // becomes -1, while slots 1 and 3 take 9001 from the block they point to. That block must still
  // exist when the record is stored.
  src.m_pRef[0] = nullptr;
  src.m_nRefNumber[0] = 77;  // stale: refreshed to -1
  src.m_pRef[1] = &referenced;
  src.m_pRef[3] = &referenced;

  CArchive out;
  out << static_cast<const CObject*>(&src);
  CArchive in(out.TakeBytes());
  CObject* obj = nullptr;
  in >> obj;
  // The archive hands over a new object. Owning it here frees it even if the assertion below
  // leaves the test early.
  std::unique_ptr<CObject> owner(obj);
  auto* dst = DYNAMIC_DOWNCAST(CTestBlock, obj);
  ASSERT_NE(dst, nullptr);
  EXPECT_TRUE(in.IsBufferEmpty());

  // Storing also changes the source block: its own numbers are refreshed, not just the stored
  // ones.
  EXPECT_EQ(src.m_nRefNumber[0], -1);
  EXPECT_EQ(src.m_nRefNumber[1], 9001);
  EXPECT_EQ(dst->m_nLoadedSchema, 1);
  EXPECT_EQ(dst->m_nType, 815);
  EXPECT_EQ(dst->m_ptPos, CPoint(120, -40));
  EXPECT_EQ(dst->m_ptDragStart, CPoint(7, 8));
  EXPECT_EQ(dst->m_nWidth, 25);
  EXPECT_EQ(dst->m_nHeight, 40);
  EXPECT_EQ(dst->m_nNumber, 9003);
  EXPECT_EQ(dst->m_bShowLabel, 1);
  EXPECT_EQ(dst->m_nContactState, 2);
  EXPECT_EQ(dst->m_wMemSize, 20);
  for (int i = 0; i < kPinCount; ++i) {
    EXPECT_EQ(dst->m_nSource[i], src.m_nSource[i]);
    EXPECT_EQ(dst->m_bInvert[i], src.m_bInvert[i]);
    EXPECT_EQ(dst->m_nPinType[i], src.m_nPinType[i]);
  }
  EXPECT_EQ(dst->m_strReserved, src.m_strReserved);
  EXPECT_EQ(dst->m_nOperand, 42);
  EXPECT_EQ(dst->m_strName, src.m_strName);
  EXPECT_EQ(dst->m_strLabel, src.m_strLabel);
  EXPECT_EQ(dst->m_nInputs, 2);
  EXPECT_EQ(dst->m_nOutputs, 1);
  EXPECT_EQ(dst->m_nReserved1, 5);
  EXPECT_EQ(dst->m_nReserved2, 6);
  const int srcParams[] = {src.m_nParam1,  src.m_nParam2,  src.m_nParam3,  src.m_nParam4,  src.m_nParam5,
                           src.m_nParam6,  src.m_nParam7,  src.m_nParam8,  src.m_nParam9,  src.m_nParam10,
                           src.m_nParam11, src.m_nParam12, src.m_nParam13, src.m_nParam14, src.m_nParam15,
                           src.m_nParam16, src.m_nParam17, src.m_nParam18, src.m_nParam19, src.m_nParam20,
                           src.m_nParam21, src.m_nParam22, src.m_nParam23, src.m_nParam24, src.m_nParam25,
                           src.m_nParam26, src.m_nParam27};
  const int dstParams[] = {
      dst->m_nParam1,  dst->m_nParam2,  dst->m_nParam3,  dst->m_nParam4,  dst->m_nParam5,  dst->m_nParam6,
      dst->m_nParam7,  dst->m_nParam8,  dst->m_nParam9,  dst->m_nParam10, dst->m_nParam11, dst->m_nParam12,
      dst->m_nParam13, dst->m_nParam14, dst->m_nParam15, dst->m_nParam16, dst->m_nParam17, dst->m_nParam18,
      dst->m_nParam19, dst->m_nParam20, dst->m_nParam21, dst->m_nParam22, dst->m_nParam23, dst->m_nParam24,
      dst->m_nParam25, dst->m_nParam26, dst->m_nParam27};
  for (int i = 0; i < 27; ++i) EXPECT_EQ(dstParams[i], srcParams[i]) << "m_nParam" << i + 1;
  EXPECT_EQ(dst->m_nParam28, 1);  // not in the record
  const int expectedRefs[] = {-1, 9001, -1, 9001};
  for (int k = 0; k < kRefCount; ++k) {
    EXPECT_EQ(dst->m_bUseRef[k], k + 1);
    EXPECT_EQ(dst->m_nRefNumber[k], expectedRefs[k]);
    EXPECT_EQ(dst->m_pRef[k], nullptr);  // the document resolves the numbers
  }
  EXPECT_EQ(dst->m_nLinkSlots, 11);
  EXPECT_EQ(dst->m_bAutoRange, 0);
  EXPECT_EQ(dst->m_nSimValue, 17);
  EXPECT_EQ(dst->m_nMinValue, -20000);
  EXPECT_EQ(dst->m_nMaxValue, 20000);
  EXPECT_EQ(dst->m_strMask, src.m_strMask);
  EXPECT_EQ(dst->m_dParam, 2.5);
}

TEST(BlockRecordTest, FixedHeadLayout) {
  CTestBlock b;
  FillRecordFields(b);
  const std::vector<BYTE> bytes = StoreRecord(b);
  // Copies the bytes because offsets such as 34 are not aligned for an int.
  auto intAt = [&](size_t off) {
    int v = 0;
    std::memcpy(&v, bytes.data() + off, 4);
    return v;
  };
  // The last read below covers bytes 110 to 113, so a shorter record must end the test here.
  ASSERT_GT(bytes.size(), 114u);
  EXPECT_EQ(intAt(0), 815);
  EXPECT_EQ(intAt(4), 120);
  EXPECT_EQ(intAt(8), -40);
  EXPECT_EQ(intAt(12), 7);
  EXPECT_EQ(intAt(20), 25);
  EXPECT_EQ(intAt(24), 40);
  EXPECT_EQ(intAt(28), 9003);
  // The flag takes two bytes, so only the low half of 0x10001 is stored. It comes after eight
  // ints, which fill bytes 0 to 31.
  EXPECT_EQ(bytes[32], 1);
  EXPECT_EQ(bytes[33], 0);
  // The twenty sources start here, and the last is at 34 + 19 * 4 = 110.
  EXPECT_EQ(intAt(34), 1000);
  EXPECT_EQ(intAt(110), 1019);
}

TEST(BlockRecordTest, SchemaZeroRecordLeavesLaterFieldsAlone) {
  CTestBlock src;
  FillRecordFields(src);
  std::vector<BYTE> full = StoreRecord(src);
  // The schema-1 part is 5 ints, the mask string (4 chars: FF FE FF 04 + 8 bytes), 6 ints and a double.
  const size_t tail = 5 * 4 + (4 + 8) + 6 * 4 + 8;
  // The tail is 20 + 12 + 24 + 8 = 64 bytes. Cutting it off leaves what a schema 0 reader expects,
  // so a field added to the schema 1 part must be added to that sum too.
  std::vector<BYTE> shortRecord(full.begin(), full.end() - static_cast<std::ptrdiff_t>(tail));

  CTestBlock dst;
  // These values differ from those in the source block, where m_nParam13 is -143 and m_nParam8 is
  // -88, so any read of the later fields would overwrite them visibly.
  dst.m_nParam13 = 123;
  dst.m_nParam8 = 456;
  dst.m_strMask = u"ABCD";
  dst.m_dParam = 9.75;
  LoadRecord(dst, shortRecord, 0);
  EXPECT_EQ(dst.m_nLoadedSchema, 0);
  EXPECT_EQ(dst.m_nPinType[3], 3);
  EXPECT_EQ(dst.m_nParam13, 123);
  EXPECT_EQ(dst.m_nParam8, 456);
  EXPECT_EQ(dst.m_strMask, CString(u"ABCD"));
  EXPECT_EQ(dst.m_dParam, 9.75);
}

TEST(BlockRecordTest, PlainBlockWritesTheRecordItReadsBack) {
  CBlockObj src(811, 4);
  src.m_nNumber = 9000;
  CArchive out;
  out << static_cast<const CObject*>(&src);
  CArchive in(out.TakeBytes());
  CObject* obj = nullptr;
  in >> obj;
  std::unique_ptr<CObject> owner(obj);
  ASSERT_NE(obj, nullptr);
  // Compares the exact class, so an object of a derived class would not pass.
  EXPECT_EQ(obj->GetRuntimeClass(), RUNTIME_CLASS(CBlockObj));
  auto* dst = static_cast<CBlockObj*>(obj);
  EXPECT_TRUE(in.IsBufferEmpty());
  // CBlockObj itself is stored with schema 0, unlike the test class, so its record ends before the
  // later fields.
  EXPECT_EQ(dst->m_nLoadedSchema, 0);
  EXPECT_EQ(dst->m_nType, 811);
  EXPECT_EQ(dst->m_nNumber, 9000);
  EXPECT_EQ(dst->m_nPinType[1], 1);
  EXPECT_EQ(dst->m_nParam6, 2099);  // typed-constructor default for the fields not stored
}

TEST(BlockRecordTest, DamagedRecordsAreRefused) {
  CTestBlock src;
  FillRecordFields(src);
  const std::vector<BYTE> bytes = StoreRecord(src);

  CTestBlock badSchema;
  CArchive ar(bytes);
  ar.SetObjectSchema(2);
  // Caught by hand because the cause has to be checked as well as the exception type.
  try {
    badSchema.Serialize(ar);
    FAIL() << "schema 2 accepted";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
  }

  // Pin counts outside the pin arrays.
  struct Case {
    int inputs, outputs, linkSlots;
  };
  // Each case breaks one limit: 11 or -1 inputs, 11 outputs, 20 or -3 link slots. Storing accepts
  // such counts, so the refusal has to come from loading.
  for (const Case& c : {Case{11, 1, 0}, Case{-1, 1, 0}, Case{4, 11, 0}, Case{4, 1, 20}, Case{4, 1, -3}}) {
    CTestBlock bad;
    FillRecordFields(bad);
    bad.m_nInputs = c.inputs;
    bad.m_nOutputs = c.outputs;
    bad.m_nLinkSlots = c.linkSlots;
    CTestBlock dst;
    CArchive in(StoreRecord(bad));
    in.SetObjectSchema(1);
    EXPECT_THROW(dst.Serialize(in), CArchiveException) << c.inputs << " " << c.outputs << " " << c.linkSlots;
  }

  // A record cut short.
  for (size_t cut : {size_t{10}, size_t{100}, bytes.size() - 1}) {
    // A cut at 10 ends inside the y of m_ptPos (bytes 8 to 11), one at 100 inside m_nSource[16]
    // (bytes 98 to 101), and the last cut takes one byte from the closing double.
    CTestBlock dst;
    CArchive in(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    in.SetObjectSchema(1);
    EXPECT_THROW(dst.Serialize(in), CArchiveException) << cut;
  }
}

}  // namespace

namespace {

// The words P0 .. P16 and X0 .. X15 are the block's own fields (read and written through
// both names); a word outside them is a fault stated where it is asked, naming the word
// and the block's type, never a scratch word whose write nothing keeps.
TEST(ParamWordsTest, EachNameIsItsFieldAndAnyOtherIsAFaultNamed) {
  CTestBlock b(800);
  // The accessor returns the field itself, so it can be assigned to. Word numbers do not follow
  // the field names evenly: P9 is m_nParam10, but P14 is m_bUseRef[1].
  ParamP(b, 9) = 40;
  EXPECT_EQ(b.m_nParam10, 40);
  ParamP(b, 14) = 1;
  EXPECT_EQ(b.m_bUseRef[1], 1);
  ParamX(b, 0) = 6;
  EXPECT_EQ(b.m_nLinkSlots, 6);
  ParamX(b, 15) = 7;
  EXPECT_EQ(b.m_nParam28, 7);
  const CTestBlock& read = b;
  EXPECT_EQ(ParamP(read, 9), 40);
  EXPECT_EQ(ParamX(read, 15), 7);
  // The first number past each end is tried: P has 17 words and X has 16, so 16 is valid for P but
  // not for X.
  const struct {
    char family;
    int n;
    const char* said;
  } outside[] = {{'P', 17, "P17 asked of a block of type 800; the words are P0 to P16"},
                 {'P', -1, "P-1 asked of a block of type 800; the words are P0 to P16"},
                 {'X', 16, "X16 asked of a block of type 800; the words are X0 to X15"},
                 {'X', -1, "X-1 asked of a block of type 800; the words are X0 to X15"}};
  for (const auto& o : outside) {
    SCOPED_TRACE(std::string(1, o.family) + std::to_string(o.n));
    for (const bool write : {true, false}) {
      try {
        if (write)
          (o.family == 'P' ? ParamP(b, o.n) : ParamX(b, o.n)) = 5;
        else
          (void)(o.family == 'P' ? ParamP(read, o.n) : ParamX(read, o.n));
        ADD_FAILURE() << "no fault";
      } catch (const std::out_of_range& e) {
        // Looks for the text inside the message, so the exception may say more around it.
        EXPECT_NE(std::string(e.what()).find(o.said), std::string::npos) << e.what();
      }
    }
  }
  // Nothing was written anywhere by the refused writes.
  EXPECT_EQ(ParamP(read, 9), 40);
  EXPECT_EQ(ParamX(read, 15), 7);
}

}  // namespace
