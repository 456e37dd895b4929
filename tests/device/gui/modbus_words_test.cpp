// The data words a Modbus write sends in Manual, through the running main window. Its page
// takes the words as hexadecimal typed in any case, so a file may spell a word otherwise than
// the page shows it ("ff", "00ff" for FF): such a file opens as filed (no box, no mark, and
// Save writes the same bytes back), its page shows the word, an untouched OK keeps the file's
// spelling, PC->Device sends the word without a word of refusal and Device->PC gives it back.
// Only a text that names another word than the one the record carries is set and said.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/shell_fixture.h"
#include "blocks/comm_blocks.h"
#include "device/gui/device_window_fixture.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "pages/gui/qt_page_host.h"
#include "pages/modbus_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "support/diagram_builder.h"

namespace {

using M = CModbusPropPage;

// How a file keeps a Modbus write: its mode, function code, count, the two words the record
// carries and the texts the file gives them.
struct FiledWrite {
  BYTE mode = 1;  // Manual
  BYTE function = 16;
  WORD count = 2;
  WORD word1 = 0xFF, word2 = 0x0ABC;
  const char16_t* text1 = u"ff";
  const char16_t* text2 = u"0abc";
};

// A newer-series diagram whose COM1 is the master, with the write B0 on it, fed by I1; the
// record's fields set as the file keeps them.
std::vector<BYTE> FileOf(const FiledWrite& w) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  d.Doc().m_ports[1].nRole = 1;
  auto* write = d.Add<CBlockMW>(kTypeMW);
  d.FeedAndRead(write);
  int row = 0;
  for (CBlockObj* b : d.Doc().m_blocks)
    if (b != write) b->m_ptPos = CPoint(60, 60 + 80 * row++);
  write->m_ptPos = CPoint(260, 120);
  write->m_nPort = 1;
  write->m_byFunction = w.function;
  write->m_byCommand = static_cast<BYTE>(CBlockMR::CommandOfFunction(w.function));
  write->m_byDataMode = w.mode;
  write->m_wCount = w.count;
  write->m_wDataAddress = w.word1;
  write->m_wDataHigh = w.word2;
  write->m_strDataLow = w.text1;
  write->m_strDataHigh = w.text2;
  return d.Doc().SaveToBuffer();
}

class ModbusWordsTest : public DeviceWindowTest {
 protected:
  static CBlockMW* WriteOf(CZaradDoc* doc) {
    for (CBlockObj* b : doc->m_blocks)
      if (auto* w = dynamic_cast<CBlockMW*>(b)) return w;
    return nullptr;
  }

  // The page of the write (a double click on it) as its fields show the words, the mode
  // Manual checked or not, after script (if any) ran on the page; the sheet then closes with
  // OK or Cancel.
  struct PageWords {
    std::string word1, word2;
    bool manual = false;
  };
  PageWords Page(CZaradView* view, bool ok, const std::function<void(CQtPageHost*)>& script = {}) {
    PageWords shown;
    bool opened = false;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      opened = true;
      CQtPageHost* host = sheet->PageHost(0);
      auto* word1 = qobject_cast<QLineEdit*>(host->Control(M::kIdWord1));
      auto* word2 = qobject_cast<QLineEdit*>(host->Control(M::kIdWord2));
      auto* manual = qobject_cast<QRadioButton*>(host->Control(M::kIdManual));
      ASSERT_NE(word1, nullptr);
      ASSERT_NE(word2, nullptr);
      ASSERT_NE(manual, nullptr);
      shown = {word1->text().toStdString(), word2->text().toStdString(), manual->isChecked()};
      if (script) script(host);
      if (ok)
        sheet->findChild<QPushButton*>("sheetOK")->click();
      else
        sheet->reject();
    });
    CBlockMW* write = WriteOf(view->GetDocument());
    EXPECT_NE(write, nullptr);
    if (write) DoubleClickBlock(view, write);
    EXPECT_TRUE(opened);
    return shown;
  }

  // The words' texts a file keeps for the write.
  static std::pair<std::string, std::string> FiledTexts(const std::vector<BYTE>& bytes) {
    CZaradDoc file(NewDocumentSettings{kDocFbd, 0x5188});
    CString error;
    EXPECT_TRUE(file.LoadFromBytes(bytes, "modbus.bfb", &error)) << error.ToUtf8();
    const CBlockMW* write = WriteOf(&file);
    if (!write) return {};
    return {write->m_strDataLow.ToUtf8(), write->m_strDataHigh.ToUtf8()};
  }
};

// Words spelt otherwise than the page shows them, in Manual (the words the device sends) and
// in Auto (the words a write keeps unused): no box, no mark, the page shows the words, an
// untouched OK and Save give the file's bytes back, and what PC->Device sends comes back with
// the words as the page shows them.
TEST_F(ModbusWordsTest, AWordSpeltOtherwiseOpensAsFiledAndGoesAsShown) {
  struct Case {
    std::string name;
    FiledWrite filed;
    PageWords page;  // what the page shows, and once read back
  };
  const std::vector<Case> cases = {
      {"ff and 0abc", {}, {"FF", "0ABC", true}},
      {"00ff and 0ABC", {.text1 = u"00ff", .text2 = u"0ABC"}, {"00FF", "0ABC", true}},
      {"0 as empty", {.word1 = 0, .text1 = u""}, {"", "0ABC", true}},
      {"a coil ON as 0001",
       {.function = 5, .count = 1, .word1 = 1, .word2 = 0, .text1 = u"0001", .text2 = u"0"},
       {"0001", "0", true}},
      {"unused in Auto", {.mode = 0, .word1 = 596, .word2 = 0}, {"FF", "0ABC", false}},
      {"unused in Auto, no hexadecimal",
       {.mode = 0, .word1 = 596, .word2 = 0, .text1 = u"x1"},
       {"1", "0ABC", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromStdString("write_" + std::to_string(&c - cases.data()) + ".bfb");
    const std::vector<BYTE> file = FileOf(c.filed);
    Write(name, file);
    CZaradView* view = OpenAsFiled(name);
    ASSERT_NE(view, nullptr);
    CZaradDoc* doc = view->GetDocument();
    const PageWords shown = Page(view, true);
    EXPECT_EQ(shown.word1, c.page.word1);
    EXPECT_EQ(shown.word2, c.page.word2);
    EXPECT_EQ(shown.manual, c.page.manual);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_EQ(Read(name), file);

    ASSERT_NO_FATAL_FAILURE(SendThenReadBack());
    CChildFrame* back = ActiveChild();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetDocument(), doc);
    const CBlockMW* sent = WriteOf(doc);
    const CBlockMW* came = WriteOf(back->GetDocument());
    ASSERT_NE(came, nullptr);
    EXPECT_EQ(came->m_byDataMode, sent->m_byDataMode);
    EXPECT_EQ(came->m_wDataAddress, sent->m_wDataAddress);
    if (c.page.manual) {
      EXPECT_EQ(came->m_wDataHigh, c.filed.function == 16 ? c.filed.word2 : 0);
      // Shown by the page as the words, in the page's own spelling.
      const PageWords read = Page(back->GetActiveView(), false);
      int word = -1;
      EXPECT_TRUE(ParseHexWord(ToCString(QString::fromStdString(read.word1)), &word));
      EXPECT_EQ(word, c.filed.word1);
      EXPECT_TRUE(ParseHexWord(ToCString(QString::fromStdString(read.word2)), &word));
      EXPECT_EQ(word, came->m_wDataHigh);
      EXPECT_TRUE(read.manual);
    }
  }
}

// A text that names another word than the record's is set to the word the device runs, and
// said, by the page's names for the fields.
TEST_F(ModbusWordsTest, ATextNamingAnotherWordIsSetAndSaid) {
  Write("other.bfb", FileOf({.text1 = u"fe", .text2 = u"ABCD"}));
  CZaradView* view = Open("other.bfb");
  ASSERT_NE(view, nullptr);
  const std::string said = Shown();
  EXPECT_NE(said.find("B0: the device runs Manual (first word) FF; the file named fe."), std::string::npos)
      << said;
  EXPECT_NE(said.find("B0: the device runs Manual (second word) ABC; the file named ABCD."),
            std::string::npos)
      << said;
  const PageWords shown = Page(view, false);
  EXPECT_EQ(shown.word1, "FF");
  EXPECT_EQ(shown.word2, "ABC");
}

// A word the user changes takes the page's spelling and marks the diagram; Undo gives the
// file's text back. A word typed back to the one the file names keeps the file's spelling.
TEST_F(ModbusWordsTest, AChangedWordTakesThePagesSpelling) {
  const std::vector<BYTE> file = FileOf({});
  Write("changed.bfb", file);
  CZaradView* view = Open("changed.bfb");
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  const auto type = [](CQtPageHost* host, int id, const char* text) {
    auto* edit = qobject_cast<QLineEdit*>(host->Control(id));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  };
  Page(view, true, [&](CQtPageHost* host) { type(host, M::kIdWord1, "fe"); });
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(WriteOf(doc)->m_wDataAddress, 0xFE);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(FiledTexts(Read("changed.bfb")), std::make_pair(std::string("FE"), std::string("0abc")));

  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(WriteOf(doc)->m_strDataLow, CString(u"ff"));
  EXPECT_EQ(WriteOf(doc)->m_wDataAddress, 0xFF);

  // Back at the file's state: FF typed anew keeps "ff"; the second word's changes alone go.
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(Read("changed.bfb"), file);
  Page(view, true, [&](CQtPageHost* host) {
    type(host, M::kIdWord1, "FF");
    type(host, M::kIdWord2, "abd");
  });
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(FiledTexts(Read("changed.bfb")), std::make_pair(std::string("ff"), std::string("ABD")));
}

}  // namespace
