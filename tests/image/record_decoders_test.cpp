// The record decoders field by field: a block with values away from its
// defaults is compiled, the image decoded, and the values (and the fields
// the decoder derives from them) must come back.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/time_blocks.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"

namespace {

// Each case pairs a setter with a checker, and one test body runs over the table of cases at the
// end. The body puts a helper block and the tested block in a diagram, lets the setter write its
// fields, compiles, decodes the image into a fresh document of the same model and hands the block
// found there to the checker. It then compiles the decoded document too and compares the program
// bytes. Since PrepareDownload refuses a block whose shown fields disagree with its record, a
// setter has to leave related fields consistent.
struct FieldCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and keep to
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // Used for the diagram, for the decode and for the document decoded into; the three have to
  // agree, as a type's record may differ between the series.
  WORD model;
  int type;
  // Runs before the reference is bound, so a case that wants one sets just m_bUseRef[0] and leaves
  // the pointer to the test body.
  std::function<void(CBlockObj&)> set;
  // A failed ASSERT in here leaves the lambda alone; the test body still goes on to the second
  // compile.
  std::function<void(const CBlockObj&)> check;
};

// A case is named by its name (its bytes hold padding and functions).
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordDecoderTest : public testing::TestWithParam<FieldCase> {};

// The checker covers the fields a case names; the second compile covers the rest of the record,
// because a value the decoder loses or alters shows up as different program bytes even where no
// checker looks at it.
TEST_P(RecordDecoderTest, ValuesComeBack) {
  const FieldCase& c = GetParam();
  RecordingMessageSink sink;
  // Declared after the sink, so it is destroyed first and never outlives the sink it points to.
  ScopedMessageSink scope(&sink);
  CDiagramBuilder d(kDocFbd, c.model);
  // Added first so that it takes number 9000 and the tested block 9001; the lookup below and the
  // reference checks rely on this order.
  CBlockObj* helper = d.Add(kTypeAnd);  // B0: a block for references
  CBlockObj* b = d.Add(c.type);         // B1
  c.set(*b);
  // The setter sees its own block alone and cannot reach the helper, so the link is made here,
  // before the compile that needs it. Only reference 0 is bound.
  if (b->m_bUseRef[0] != 0) b->m_pRef[0] = helper;
  DownloadImage out;
  ASSERT_TRUE(PrepareDownload(d.Doc(), &out));
  CZaradDoc decoded(NewDocumentSettings{kDocFbd, c.model});
  CString error;
  ASSERT_TRUE(DecodeProgramImage(out.image, c.model, decoded, error)) << error.ToUtf8();
  const CBlockObj* back = decoded.FindBlockByNumber(9001);
  ASSERT_NE(back, nullptr);
  // Fatal, because the checkers downcast with static_cast: a block of another class would make
  // those casts undefined behaviour.
  ASSERT_EQ(back->m_nType, c.type);
  c.check(*back);
  // And the decoded block compiles to the same record.
  DownloadImage again;
  ASSERT_TRUE(PrepareDownload(decoded, &again));
  // Compares the program bytes alone; the image's table and pages are left out.
  EXPECT_EQ(again.image.program, out.image.program);
}

// An unchecked cast, valid just for the types created as a CBlockAnalog. The constness of the
// argument picks the overload: checkers get this one, setters the writable one below.
const CBlockAnalog& A(const CBlockObj& b) {
  return static_cast<const CBlockAnalog&>(b);
}
CBlockAnalog& A(CBlockObj& b) {
  return static_cast<CBlockAnalog&>(b);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RecordDecoderTest,
    testing::Values(
        FieldCase{"OnDelayTimeAndFlags", 0x5188, 400,
                  [](CBlockObj& b) {
                    b.m_nParam1 = 1, b.m_nParam2 = 0;                      // retentive, not protected
                    b.m_nParam10 = 1, b.m_nParam9 = 30, b.m_nParam11 = 0;  // 1:30 h:m
                  },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nParam1, 1);
                    EXPECT_EQ(b.m_nParam2, 0);
                    EXPECT_EQ(b.m_nParam10, 1);
                    EXPECT_EQ(b.m_nParam9, 30);
                    EXPECT_EQ(b.m_nParam11, 0);
                  }},
        FieldCase{"OnDelayReferencedTime", 0x5188, 400,
                  [](CBlockObj& b) {
                    b.m_bUseRef[0] = 1;
                    b.m_nParam12 = 1;  // the reference's base
                  },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_bUseRef[0], 1);
                    // Both the stored number and the pointer are checked: the decoder has to read
                    // 9000 from the record and also resolve it to the helper block in the decoded
                    // document.
                    EXPECT_EQ(b.m_nRefNumber[0], 9000);
                    ASSERT_NE(b.m_pRef[0], nullptr);
                    EXPECT_EQ(b.m_pRef[0]->m_nNumber, 9000);
                    EXPECT_EQ(b.m_nParam12, 1);
                  }},
        FieldCase{"StairwayPreWarning", 0x5188, 408,
                  [](CBlockObj& b) {
                    b.m_nParam20 = 0, b.m_nParam19 = 15, b.m_nParam22 = 0, b.m_nParam21 = 1;
                    b.m_nParam16 = 0;
                  },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nParam19, 15);
                    EXPECT_EQ(b.m_nParam21, 1);
                    // The setter never writes m_nParam18, so this does not simply echo a value set
                    // above.
                    EXPECT_EQ(b.m_nParam18, 1);  // X5: the pre-warning pair
                  }},
        FieldCase{"WeeklyTimerCams", 0x5188, 410,
                  [](CBlockObj& b) {
                    auto& t = static_cast<CBlockTime&>(b);
                    // A cam's time counts once its unset flag is cleared, so flag and time are
                    // written together. Only the on side of cam 0 and the off side of cam 1 are
                    // set.
                    t.m_bCamOnUnset[0] = 0;
                    t.m_nCamOn[0][0] = 9, t.m_nCamOn[0][1] = 0;
                    t.m_bCamOffUnset[1] = 0;
                    t.m_nCamOff[1][0] = 17, t.m_nCamOff[1][1] = 45;
                    // The first index is the cam, the second the day. Days 1 and 5 are set and day
                    // 2 is checked to be 0, so a decoder that is one day off fails.
                    t.m_nCamDays[0][1] = 1, t.m_nCamDays[0][5] = 1;
                    t.m_nParam4 = 1;  // P3: pulse output
                  },
                  [](const CBlockObj& b) {
                    const auto& t = static_cast<const CBlockTime&>(b);
                    EXPECT_EQ(t.m_bCamOnUnset[0], 0);
                    EXPECT_EQ(t.m_nCamOn[0][0], 9);
                    // Cam 0 has an on time and no off time: the two sides are kept apart, and
                    // setting one must not mark the other as set.
                    EXPECT_EQ(t.m_bCamOffUnset[0], 1);
                    EXPECT_EQ(t.m_nCamOff[1][0], 17);
                    EXPECT_EQ(t.m_nCamOff[1][1], 45);
                    EXPECT_EQ(t.m_nCamDays[0][1], 1);
                    EXPECT_EQ(t.m_nCamDays[0][5], 1);
                    EXPECT_EQ(t.m_nCamDays[0][2], 0);
                    EXPECT_EQ(t.m_nParam4, 1);
                  }},
        FieldCase{"YearlyTimerMonthlyOlder", 0x1188, 411,
                  [](CBlockObj& b) { b.m_nParam3 = 1, b.m_nParam9 = 5; },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nParam3, 1);  // P2: every month
                    // The setter writes neither m_nParam10 nor m_nParam15: with every month
                    // chosen, the months come back as the full span, 1 to 12.
                    EXPECT_EQ(b.m_nParam10, 1);
                    EXPECT_EQ(b.m_nParam15, 12);
                    EXPECT_EQ(b.m_nParam9, 5);
                  }},
        FieldCase{"AstroClockTimeZone", 0x5188, 412, [](CBlockObj& b) { b.m_nParam16 = 14; },
                  [](const CBlockObj& b) { EXPECT_EQ(b.m_nParam16, 14); }},
        FieldCase{"CounterLimits", 0x5188, 800,
                  [](CBlockObj& b) { b.m_nParam10 = 999999, b.m_nParam15 = 42, b.m_nParam8 = 7; },
                  [](const CBlockObj& b) {
                    // Wider than 16 bits: with the upper word lost, 999999 would come back as
                    // 16959 (999999 - 15 * 65536).
                    EXPECT_EQ(b.m_nParam10, 999999);
                    EXPECT_EQ(b.m_nParam15, 42);
                    EXPECT_EQ(b.m_nParam8, 7);
                  }},
        FieldCase{"AmplifierSensorFields", 0x5188, 805,
                  [](CBlockObj& b) {
                    A(b).m_dGain = 1.25;
                    A(b).m_nOffset = -20;
                  },
                  [](const CBlockObj& b) {
                    EXPECT_DOUBLE_EQ(A(b).m_dGain, 1.25);
                    EXPECT_EQ(A(b).m_nOffset, -20);
                    // The range follows from gain and offset over raw values 0 to 1000: 0 * 1.25 -
                    // 20 = -20 and 1000 * 1.25 - 20 = 1230. The setter writes neither end.
                    EXPECT_EQ(A(b).m_nRangeMin, -20);
                    EXPECT_EQ(A(b).m_nRangeMax, 1230);
                    EXPECT_EQ(A(b).m_nSensor, 4);
                  }},
        FieldCase{"DifferentialTriggerLevels", 0x5188, 807,
                  [](CBlockObj& b) {
                    A(b).m_nThreshold1 = 30000;
                    A(b).m_nThreshold2 = 70000;
                  },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(A(b).m_nThreshold1, 30000);
                    // 70000 does not fit in 16 bits and would be cut to 4464, while the 30000
                    // above fits; the pair covers both sizes.
                    EXPECT_EQ(A(b).m_nThreshold2, 70000);
                  }},
        FieldCase{
            "MathInstructionOperators", 0x5188, 815,
            [](CBlockObj& b) { b.m_nParam25 = 3, b.m_nParam21 = 2, b.m_nParam16 = 1, b.m_nParam11 = 1; },
            [](const CBlockObj& b) {
              // The operators 3, 2 and 1 differ, so a decoder that exchanges their places fails
              // here.
              EXPECT_EQ(b.m_nParam25, 3);
              EXPECT_EQ(b.m_nParam21, 2);
              EXPECT_EQ(b.m_nParam16, 1);
              EXPECT_EQ(b.m_nParam11, 1);
            }},
        FieldCase{"AnalogFilterSamples", 0x5188, 820, [](CBlockObj& b) { b.m_nParam11 = 2; },
                  [](const CBlockObj& b) { EXPECT_EQ(b.m_nParam11, 2); }},
        FieldCase{"MathErrorMode", 0x5188, 823, [](CBlockObj& b) { b.m_nParam9 = 2; },
                  [](const CBlockObj& b) { EXPECT_EQ(b.m_nParam9, 2); }},
        FieldCase{"PiController", 0x5188, 818,
                  [](CBlockObj& b) {
                    // Minutes and seconds have to come back split as they were set, 2 and 5, and
                    // not as 125 seconds.
                    A(b).m_nTiMinutes = 2, A(b).m_nTiSeconds = 5;
                    A(b).m_dKc = 1.5;
                    A(b).m_nSelect = 1;
                    A(b).m_nPoint = 2;
                    A(b).m_nRangeMin = -100, A(b).m_nRangeMax = 900;
                  },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(A(b).m_nTiMinutes, 2);
                    EXPECT_EQ(A(b).m_nTiSeconds, 5);
                    EXPECT_DOUBLE_EQ(A(b).m_dKc, 1.5);
                    EXPECT_EQ(A(b).m_nSelect, 1);
                    EXPECT_EQ(A(b).m_nPoint, 2);
                    // A signed value: read as an unsigned word, -100 would come back as 65436.
                    EXPECT_EQ(A(b).m_nRangeMin, -100);
                    EXPECT_EQ(A(b).m_nRangeMax, 900);
                  }},
        FieldCase{"PwmChannelAndSensor", 0x5188, 819,
                  [](CBlockObj& b) { A(b).m_nSelect = 1, A(b).m_nSensor = 4; },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(A(b).m_nSelect, 1);
                    EXPECT_EQ(A(b).m_nSensor, 4);
                  }},
        FieldCase{"ModbusAutoAddress", 0x5188, 813,
                  [](CBlockObj& b) {
                    auto& m = static_cast<CBlockMR&>(b);
                    m.m_byDataMode = 0;
                    m.m_wDataAddress = 300;
                    // The index counts from its area's first address: 300 - 256 = 44. Area, index
                    // and address have to agree, or PrepareDownload refuses the block and the test
                    // stops before the decode.
                    m.m_nDataType = 1, m.m_wDataIndex = 44;  // as the page shows the address
                    m.m_bySlaveAddress = 5;
                    // m_byFunction is the Modbus function code and m_byCommand the position in the
                    // page's list, counted from 0. They have to name the same command, since a
                    // mismatch is refused as well.
                    m.m_byFunction = 3, m.m_byCommand = 2;  // "03 Read Holding Registers(4x)"
                    m.m_nPort = 2;
                  },
                  [](const CBlockObj& b) {
                    const auto& m = static_cast<const CBlockMR&>(b);
                    // Area and index are checked instead of the address, because the decoder has
                    // to work them out from the address in the record.
                    EXPECT_EQ(m.m_nDataType, 1);
                    EXPECT_EQ(m.m_wDataIndex, 44);
                    EXPECT_EQ(m.m_bySlaveAddress, 5);
                    EXPECT_EQ(m.m_byFunction, 3);
                    EXPECT_EQ(m.m_byCommand, 2);
                    EXPECT_EQ(m.m_nPort, 2);
                  }},
        // A coil command's address lies in the coils' areas (M from 384 on), whatever the
        // registers' areas make of the same number.
        FieldCase{"ModbusCoilAddressOfAnM", 0x5188, 814,
                  [](CBlockObj& b) {
                    auto& m = static_cast<CBlockMR&>(b);
                    m.m_byDataMode = 0;
                    // This is 895. Taken for a register address it would give index 299 (895 -
                    // 596) instead of 511, so the decoder has to look at the command before it
                    // picks the areas.
                    m.m_wDataAddress = 384 + 511;
                    m.m_nDataType = 0, m.m_wDataIndex = 511;  // M511, as the page shows it
                    m.m_byFunction = 15, m.m_byCommand = 2;   // "15 Write Multiple Coils"
                  },
                  [](const CBlockObj& b) {
                    const auto& m = static_cast<const CBlockMR&>(b);
                    EXPECT_EQ(m.m_byCommand, 2);
                    EXPECT_EQ(m.m_nDataType, 0);
                    EXPECT_EQ(m.m_wDataIndex, 511);
                  }},
        FieldCase{"ModbusRegisterAddressOfAnAm", 0x5188, 813,
                  [](CBlockObj& b) {
                    auto& m = static_cast<CBlockMR&>(b);
                    m.m_byDataMode = 0;
                    // The reverse of the coil case: 1107 counted from the coils' 384 would give
                    // 723. Data type 0 stands for AM here and for M there, so the command alone
                    // tells them apart.
                    m.m_wDataAddress = 596 + 511;
                    m.m_nDataType = 0, m.m_wDataIndex = 511;  // AM511, as the page shows it
                    m.m_byFunction = 4, m.m_byCommand = 3;    // "04 Read Input Registers(3x)"
                  },
                  [](const CBlockObj& b) {
                    const auto& m = static_cast<const CBlockMR&>(b);
                    EXPECT_EQ(m.m_byCommand, 3);
                    EXPECT_EQ(m.m_nDataType, 0);
                    EXPECT_EQ(m.m_wDataIndex, 511);
                  }},
        // A Remainder's base below 0 (P9), a signed word.
        FieldCase{"RemainderNegativeBase", 0x5188, 863, [](CBlockObj& b) { b.m_nParam10 = -5; },
                  [](const CBlockObj& b) { EXPECT_EQ(b.m_nParam10, -5); }},
        FieldCase{"ModuloLowestBase", 0x5188, 862, [](CBlockObj& b) { b.m_nParam10 = -32768; },
                  [](const CBlockObj& b) { EXPECT_EQ(b.m_nParam10, -32768); }},
        // The area of the operands sent (X6) with the first of them (P5).
        FieldCase{"UdcAnalogOperand", 0x5188, 855, [](CBlockObj& b) { b.m_nParam19 = 2, b.m_nParam6 = 3; },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nParam19, 2);
                    EXPECT_EQ(b.m_nParam6, 3);
                  }},
        FieldCase{"QuadraticFactor", 0x5188, 879, [](CBlockObj& b) { b.m_dParam = 0.29; },
                  [](const CBlockObj& b) { EXPECT_NEAR(b.m_dParam, 0.29, 1e-12); }},
        FieldCase{"WifiStation", 0x5288, 824,
                  [](CBlockObj& b) {
                    auto& f = static_cast<CBlockWIFI&>(b);
                    // The three values checked below, 3, 1 and 7, all differ, so fields read from
                    // each other's places are noticed.
                    f.m_nWifiSource = 0, f.m_nWifiId = 3, f.m_nWifiBlockType = 1, f.m_nWifiBlockNumber = 7;
                  },
                  [](const CBlockObj& b) {
                    const auto& f = static_cast<const CBlockWIFI&>(b);
                    EXPECT_EQ(f.m_nWifiId, 3);
                    EXPECT_EQ(f.m_nWifiBlockType, 1);
                    EXPECT_EQ(f.m_nWifiBlockNumber, 7);
                  }},
        FieldCase{"WatchdogOlder", 0x1188, 806,
                  [](CBlockObj& b) {
                    A(b).m_nThreshold2 = -150;
                    A(b).m_dGain = 0.5;
                    A(b).m_nOffset = 12;
                    A(b).m_nPoint = 1;
                  },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(A(b).m_nThreshold2, -150);
                    EXPECT_DOUBLE_EQ(A(b).m_dGain, 0.5);
                    EXPECT_EQ(A(b).m_nOffset, 12);
                    // Derived as for the amplifier: 1000 * 0.5 + 12 = 512.
                    EXPECT_EQ(A(b).m_nRangeMax, 512);
                    EXPECT_EQ(A(b).m_nPoint, 1);
                  }},
        FieldCase{"WatchdogNewerReference", 0x5188, 806,
                  [](CBlockObj& b) {
                    b.m_bUseRef[0] = 1;
                    // A plain number next to a referenced one: the reference to B0 must not
                    // displace or overwrite it.
                    A(b).m_nThreshold2 = 77;
                  },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nRefNumber[0], 9000);
                    EXPECT_EQ(A(b).m_nThreshold2, 77);
                  }},
        FieldCase{"HoursCounterOlder", 0x1188, 801,
                  [](CBlockObj& b) { b.m_nParam15 = 20, b.m_nParam10 = 300, b.m_nParam18 = 1; },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nParam15, 20);
                    // Above 255, so a decoder reading a single byte would return 44 (300 - 256).
                    EXPECT_EQ(b.m_nParam10, 300);
                    EXPECT_EQ(b.m_nParam18, 1);
                  }},
        FieldCase{"ShiftRegisterNewer", 0x5188, 812, [](CBlockObj& b) { b.m_nParam23 = 5, b.m_nParam24 = 3; },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nParam23, 5);
                    EXPECT_EQ(b.m_nParam24, 3);
                  }},
        FieldCase{"AndMaskText", 0x5188, 838, [](CBlockObj& b) { b.m_nParam10 = 0x12AB; },
                  [](const CBlockObj& b) {
                    EXPECT_EQ(b.m_nParam10, 0x12AB);
                    // The setter writes the number only; the decoder has to build the text from
                    // it, as upper-case hexadecimal digits without a prefix.
                    EXPECT_EQ(b.m_strMask, CString(u"12AB"));
                  }}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

}  // namespace
