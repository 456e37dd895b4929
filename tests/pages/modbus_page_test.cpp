// The Modbus read/write page and the coil states through the memory host.
#include "pages/modbus_page.h"

#include <gtest/gtest.h>

#include <memory>

#include "blocks/comm_blocks.h"
#include "pages/block_round_trip.h"
#include "properties/block_sheet.h"

namespace {

using M = CModbusPropPage;

// Bits count from 0 at the low end, so 0x8000 has bit 15 set. A position past the word reads as 0
// instead of wrapping round.
TEST(ModbusBits, TestAndOr) {
  EXPECT_EQ(TestBit16(0x8000, 15), 1);
  EXPECT_EQ(TestBit16(0x8000, 16), 0);
  WORD w = 0;
  // OrBit16 changes the word in place and returns its address. The word keeps this 8 for the next
  // line.
  EXPECT_EQ(*OrBit16(&w, 3, 1), 8);
  EXPECT_EQ(*OrBit16(&w, 19, 1), 8);  // bits 16..31 leave the word
}

TEST(ModbusBits, CoilsPackIntoTwoWords) {
  CCoilStateDlg dlg;
  // m_nCommand is the position in the write block's command list, not the Modbus function: 2 means
  // function 15.
  dlg.m_nCommand = 2;
  dlg.m_nCount = 20;
  EXPECT_TRUE(dlg.CoilEnabled(19));
  EXPECT_FALSE(dlg.CoilEnabled(20));
  // Coils 0 to 15 fill the first word and 16 to 31 the second. Coil 0 gives 1 in word 1, and coil
  // 17 is bit 1 of word 2, which gives 2.
  dlg.m_bCoil[0] = dlg.m_bCoil[17] = true;
  dlg.m_bCoil[25] = true;  // beyond the count: not packed
  dlg.PackCoils();
  EXPECT_EQ(dlg.m_strWord1, CString(u"1"));
  EXPECT_EQ(dlg.m_strWord2, CString(u"2"));
  // The words are hex text: 8001 sets coils 0 and 15. Word 2 still holds 2, so coil 17 comes back
  // as well.
  dlg.m_strWord1 = u"8001";
  dlg.UnpackCoils();
  EXPECT_TRUE(dlg.m_bCoil[15]);
  EXPECT_TRUE(dlg.m_bCoil[17]);
  // Command 0 writes a single coil, so coil 0 alone is enabled although the count is still 20.
  dlg.m_nCommand = 0;
  EXPECT_TRUE(dlg.CoilEnabled(0));
  EXPECT_FALSE(dlg.CoilEnabled(1));
}

// When countEnabled is false, typed is not used and shown is the count that the command itself
// fixes.
struct CountCase {
  int type, command;
  const char16_t* typed;
  const char16_t* shown;
  bool countEnabled;
};

class ModbusCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ModbusCount, CountIsHeldToTheCommand) {
  const CountCase& c = GetParam();
  CDiagramBuilder d;
  PageHarness<M> h(&d.Doc());
  h.page.m_nType = c.type;
  h.Open();
  // The command is chosen before the count is typed, because it decides both the limit and whether
  // the edit is enabled.
  h.host->Choose(M::kIdCommand, c.command);
  EXPECT_EQ(h.host->IsEnabled(M::kIdCount), c.countEnabled);
  if (c.countEnabled) h.host->Type(M::kIdCount, c.typed);
  EXPECT_EQ(h.host->GetText(M::kIdCount), CString(c.shown));
}

// The same position means different things for the two types. Position 0 reads up to 128 for 813
// but writes exactly one for 814. Position 2 stops at 32 for both, and position 3 of 814 stops at
// 2.
INSTANTIATE_TEST_SUITE_P(
    Commands, ModbusCount,
    ::testing::Values(CountCase{813, 0, u"200", u"128", true}, CountCase{813, 2, u"40", u"32", true},
                      CountCase{814, 0, u"", u"1", false}, CountCase{814, 1, u"", u"1", false},
                      CountCase{814, 2, u"33", u"32", true}, CountCase{814, 3, u"5", u"2", true}));

TEST(ModbusPage, AreasFollowTheCommandKind) {
  CDiagramBuilder d;
  PageHarness<M> h(&d.Doc());
  h.page.m_nType = 814;
  h.Open();
  // A write may also take its data from the inputs, so it lists three areas.
  ASSERT_EQ(h.host->GetCount(M::kIdDataType), 3);
  EXPECT_EQ(h.host->GetItemText(M::kIdDataType, 2), CString(u"I"));
  h.host->Choose(M::kIdCommand, 2);   // 15
  h.host->Choose(M::kIdDataType, 1);  // Q
  h.host->Choose(M::kIdCommand, 0);   // 05: same kind keeps Q
  EXPECT_EQ(h.host->GetText(M::kIdDataType), CString(u"Q"));
  // A change from coils to registers replaces the area list and selects its first entry. The
  // position is not carried over: Q was second, but AM is shown, not AQ. The way back below lands
  // on M for the same reason.
  h.host->Choose(M::kIdCommand, 3);  // 16: registers, AM
  EXPECT_EQ(h.host->GetText(M::kIdDataType), CString(u"AM"));
  h.host->Choose(M::kIdCommand, 0);
  EXPECT_EQ(h.host->GetText(M::kIdDataType), CString(u"M"));
}

TEST(ModbusPage, AutoAddressAndManualWords) {
  CDiagramBuilder d;
  {
    PageHarness<M> h(&d.Doc());
    h.page.m_nType = 813;
    h.Open();
    // A read stores what it receives and has no words to enter by hand, so the manual parts are
    // disabled for 813.
    EXPECT_FALSE(h.host->IsEnabled(M::kIdManual));
    EXPECT_FALSE(h.host->IsEnabled(M::kIdConfig));
    h.host->Choose(M::kIdDataType, 1);  // Q
    h.host->Type(M::kIdDataAddress, u"200");
    EXPECT_EQ(h.host->GetText(M::kIdDataAddress), CString(u"127"));
    ASSERT_TRUE(h.page.UpdateData(true));
    h.page.OnOK();
    EXPECT_EQ(h.page.m_nFunction, 1);
    // The Q area starts at 256, so Q127 is stored as 256 + 127 = 383. The address goes into the
    // low field and the high field stays 0.
    EXPECT_EQ(h.page.m_nDataLow, 383);
    EXPECT_EQ(h.page.m_nDataHigh, 0);
  }
  PageHarness<M> h(&d.Doc());
  h.page.m_nType = 814;
  h.Open();
  h.host->Choose(M::kIdCommand, 2);  // 15
  h.host->Click(M::kIdManual);
  EXPECT_TRUE(h.host->IsEnabled(M::kIdConfig));
  // The count is set to 20, which leaves 20 - 16 = 4 coils for the second word.
  h.host->Type(M::kIdCount, u"20");
  h.host->Type(M::kIdWord1, u"ffff");
  EXPECT_EQ(h.host->GetText(M::kIdWord1), CString(u"FFFF"));
  h.host->Type(M::kIdWord2, u"Fg,F");  // only hex digits stay
  EXPECT_EQ(h.host->GetText(M::kIdWord2), CString(u"FF"));
  h.host->Type(M::kIdWord2, u"FFFF");
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_nFunction, 15);
  EXPECT_EQ(h.page.m_nDataLow, 0xFFFF);
  // The edit still shows FFFF, but just the four coils within the count are kept, which gives
  // 000F.
  EXPECT_EQ(h.page.m_nDataHigh, 0x000F);
  h.host->SetText(M::kIdWord1, u"x1");  // a pasted text loses what is not hex
  EXPECT_EQ(h.host->GetText(M::kIdWord1), CString(u"1"));
}

TEST(ModbusPage, HexWordsParseOrAreRefused) {
  struct Case {
    const char16_t* text;
    bool ok;
    int value;
  };
  // An empty text counts as 0. More than four digits or one character that is not hex refuses the
  // whole text, unlike the edit, which drops such characters.
  for (const Case& c : {Case{u"", true, 0}, Case{u"ffff", true, 0xFFFF}, Case{u"1A", true, 0x1A},
                        Case{u"g", false, 0}, Case{u"12345", false, 0}, Case{u"1,", false, 0}}) {
    int value = -1;
    EXPECT_EQ(ParseHexWord(c.text, &value), c.ok) << c.value;
    // The output value is compared only after success; nothing is promised about it when the text
    // is refused.
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ModbusPage, RoundTrip) {
  CDiagramBuilder d;
  for (int type : {813, 814}) {
    // The cast gives access to the Modbus fields that are filled below. The second block needs
    // none of them, because the round trip takes it as a plain block.
    auto* a = dynamic_cast<CBlockMR*>(d.Add(type));
    auto* b = d.Add(type);
    ASSERT_NE(a, nullptr);
    a->m_strName = u"MB";
    a->m_bySlaveAddress = 7;
    a->m_nPort = 1;
    a->m_byCommand = 2;
    // Position, function and address must describe the same command. Position 2 is function 3 for
    // the read and 15 for the write.
    a->m_byFunction = type == 813 ? 3 : 15;
    a->m_wRegister = 40000;
    a->m_wCount = 4;
    a->m_nDataType = 1;
    a->m_wDataIndex = 20;
    // AQ starts at 564 and Q at 256, so index 20 gives 584 and 276. Area, index and address have
    // to agree.
    a->m_wDataAddress = type == 813 ? 584 : 276;  // AQ20 / Q20
    a->m_strDataLow = u"0";
    a->m_strDataHigh = u"0";
    PageRoundTrip<M>(d, *a, *b);
  }
}

}  // namespace

namespace {

// A block's property sheet with its Modbus page opened on the memory host, as Properties
// opens it.
struct OpenedSheet {
  OpenedSheet(CZaradDoc& doc, CBlockObj& block) : sheet(block.m_nType, u"", CPageContext{&doc, true}) {
    BlockPageValues v;
    CopyBlockToPage(&doc, block, v);
    // The values are loaded before the page is initialised, so that its controls start from the
    // block's settings.
    sheet.LoadValues(v);
    CParamPage* page = sheet.Pages()[0];
    // The host is built from the page's description and calls back into the page, so the page must
    // exist first. It is attached before Initialise, which fills the controls.
    host = std::make_unique<CMemoryHost>(page->Describe(), page);
    page->Attach(host.get(), sheet.Context());
    page->Initialise();
  }
  // The sheet is declared before the host and so is destroyed after it. The host keeps a pointer
  // to a page of the sheet, which must not go first.
  CBlockSheet sheet;
  std::unique_ptr<CMemoryHost> host;
};

TEST(ModbusSheet, ApplyComputesCodeAndAddressAsOkDoes) {
  CDiagramBuilder d;
  OpenedSheet opened(d.Doc(), *d.Add(814));
  CBlockSheet& sheet = opened.sheet;
  CMemoryHost& host = *opened.host;
  host.Choose(CModbusPropPage::kIdCommand, 3);   // 16
  host.Choose(CModbusPropPage::kIdDataType, 2);  // AI
  host.Type(CModbusPropPage::kIdDataAddress, u"10");
  // OK is given to the sheet here, not to the page, so the function code and address have to be
  // computed on this path too.
  ASSERT_TRUE(sheet.OnOK(0));
  const BlockPageValues out = sheet.Values();
  EXPECT_EQ(out.modbus.m_nFunction, 16);
  // AI starts at 500, so AI10 is 510.
  EXPECT_EQ(out.modbus.m_nDataLow, 510);
}

// A read's page lists M, Q (AM, AQ). A file's read whose data address lies in the inputs
// shows that area, as the device runs it, and keeps it through an apply; another area
// chosen takes that area's address.
TEST(ModbusSheet, AReadStoringInTheInputsShowsTheirArea) {
  CDiagramBuilder d;
  auto* block = dynamic_cast<CBlockMR*>(d.Add(813));
  ASSERT_NE(block, nullptr);
  block->m_byFunction = 3;
  block->m_byCommand = 2;
  block->m_wDataAddress = 503;  // AI3
  {
    PageHarness<M> h(&d.Doc());
    h.page.m_nType = 813;
    h.Open();
    // This page has no stored address, so it shows the plain list of a read, for comparison with
    // the three entries below.
    EXPECT_EQ(h.host->GetCount(M::kIdDataType), 2);  // a read's own areas
  }
  // The area shown is worked out from the record: function 3 with address 503 gives area 2, the
  // inputs.
  block->SetShownFromRecord();
  ASSERT_EQ(block->m_nDataType, 2);
  // Both passes open a new sheet from the same block and expect it to hold 503 still. What is
  // applied is read from the sheet, not from the block.
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "AM chosen" : "slave changed");
    OpenedSheet opened(d.Doc(), *block);
    CBlockSheet& sheet = opened.sheet;
    CMemoryHost& host = *opened.host;
    // The third entry is AI, added because the block's address lies there.
    ASSERT_EQ(host.GetCount(CModbusPropPage::kIdDataType), 3);
    EXPECT_EQ(host.GetText(CModbusPropPage::kIdDataType), CString(u"AI"));
    EXPECT_EQ(host.GetText(CModbusPropPage::kIdDataAddress), CString(u"3"));
    host.Type(CModbusPropPage::kIdSlave, u"9");
    if (choose) host.Choose(CModbusPropPage::kIdDataType, 0);  // AM
    ASSERT_TRUE(sheet.OnOK(0));
    const BlockPageValues out = sheet.Values();
    EXPECT_EQ(out.modbus.m_nSlaveAddress, 9);
    // AM starts at 596, so index 3 gives 599. Without a new area the address stays at 503,
    // although the slave changed.
    EXPECT_EQ(out.modbus.m_nDataLow, choose ? 599 : 503);
    EXPECT_EQ(out.modbus.m_nDataType, choose ? 0 : 2);
    EXPECT_EQ(out.modbus.m_nDataIndex, 3);
  }
}

}  // namespace
