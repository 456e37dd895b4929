// What the opening of a file changes, through the running editor: a diagram the opening
// repaired (a real cut to hundredths, an older element fitted to the width its device shows)
// or opened without a part of its file shows as changed: its window's title and the main
// window's carry the mark, closing it asks, and Save writes what the window shows (asking
// first only where a part of the file was left out). A file that opens as it is shows no
// mark and closes without a question.
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/document_manager.h"
#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/resource_ids.h"
#include "shell_fixture.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

// A file as another program (or an older version) may leave it.
struct MadeElsewhere {
  const char* name;
  WORD model;
  void (*make)(CZaradDoc& doc);
  bool repaired;     // the opening changes the diagram
  bool losses;       // a part of the file is left out: Save asks first
  const char* said;  // a line of the opening's message
};

CBlockObj* AddBlock(CZaradDoc& doc, int type) {
  return doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
}

const MadeElsewhere kFiles[] = {
    {"gain.bfb", 0x5188,
     [](CZaradDoc& doc) { static_cast<CBlockAnalog*>(AddBlock(doc, kTypeAAMP))->m_dGain = 0.015; }, true,
     false, "B0: a device keeps Gain in hundredths; 0.015 in the file is 0.01 now."},
    {"older.bfb", 0x1188,
     [](CZaradDoc& doc) {
       CBlockObj* counter = AddBlock(doc, kTypeCOUNTER);
       auto* text = static_cast<CBlockMSGTEXT*>(AddBlock(doc, kTypeMessageText));
       text->SetPriority(0);
       // The counter's value (parameter 16) is 6 columns wide on the device; the file says 12.
       auto value = std::make_unique<CWidget>(8, 8, 8 * 12, 8, 0x808080);
       value->m_nRow = 1, value->m_nCol = 1, value->m_nWidth = 12, value->m_nKind = 0, value->m_nParam = 16;
       value->m_nNumber = counter->m_nNumber, value->m_pBlock = counter;
       text->Elements(0, 0)->push_back(std::move(value));
     },
     true, false,
     "Message text B1, line 1: the element at column 1 was 12 columns wide in the file; it takes columns 1 "
     "to 6 now, the 6 columns the device shows its value in."},
    {"name.bfb", 0x5188,
     [](CZaradDoc& doc) { AddBlock(doc, kTypeAnd)->m_strName = CString(std::u16string(300, u'N')); }, true,
     true, "The name of block B0 (300 characters) was cut to 255 characters."},
    {"plain.bfb", 0x5188, [](CZaradDoc& doc) { AddBlock(doc, kTypeAAMP); }, false, false, nullptr},
};

class OpeningRepairsTest : public DiagramShellTest {
 protected:
  std::string Write(const MadeElsewhere& file) {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, file.model});
    file.make(doc);
    const std::vector<BYTE> bytes = doc.SaveToBytes();
    const std::string path = Path(file.name).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static std::vector<BYTE> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
  }
  // The titles the idle pass shows: the diagram window's and the main window's.
  bool TitlesAre(const QString& name) {
    QMdiSubWindow* window = m_app->GetDocManager()->GetSubWindow(ActiveChild());
    return window && window->windowTitle() == name &&
           m_frame->windowTitle() == "Zovuzi Editor - [" + name + "]";
  }
  // Typed into the main window, as a user types, at the diagram.
  void Type(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    ActiveChild()->GetActiveView()->viewport()->setFocus();
    QTest::keyClick(m_frame->windowHandle(), static_cast<Qt::Key>(key), modifiers);
  }
};

TEST_F(OpeningRepairsTest, ARepairedDiagramShowsChangedClosingAsksAndSaveWritesWhatItShows) {
  m_frame->activateWindow();
  for (const MadeElsewhere& file : kFiles) {
    SCOPED_TRACE(file.name);
    const std::string path = Write(file);
    const std::vector<BYTE> original = Read(path);
    m_sink.Clear();
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(path)), nullptr);
    QPointer<CChildFrame> child = ActiveChild();
    ASSERT_NE(child, nullptr);
    CZaradDoc* doc = child->GetDocument();
    EXPECT_EQ(doc->IsModified(), file.repaired);
    // The opening says what it changed, and what Save and closing do then.
    if (file.said) {
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      const CString& text = m_sink.messages()[0].text;
      EXPECT_NE(text.Find(CString::FromUtf8(file.said)), -1) << text.ToUtf8();
      EXPECT_NE(text.Find(file.losses ? u"Save will ask before it writes over the file"
                                      : u"The diagram is marked as changed: Save writes it as the window "
                                        u"shows it"),
                -1)
          << text.ToUtf8();
    } else {
      EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    }
    const QString name = QString::fromUtf8(file.name);
    EXPECT_TRUE(WaitUntil([&] { return TitlesAre(file.repaired ? name + "*" : name); }))
        << m_frame->windowTitle().toStdString();
    m_sink.Clear();
    if (!file.repaired) {
      // Closes without a question; the file stays as it was.
      Type(Qt::Key_F4);
      EXPECT_TRUE(WaitUntil([&] { return child.isNull(); }));
      EXPECT_TRUE(m_sink.messages().empty()) << Shown();
      EXPECT_EQ(Read(path), original);
      continue;
    }
    // Ctrl+F4 asks whether to save; Cancel keeps the window, and the file as it was.
    m_sink.QueueAnswer(IDCANCEL);
    Type(Qt::Key_F4);
    ASSERT_TRUE(WaitUntil([&] { return !m_sink.messages().empty(); }));
    EXPECT_EQ(m_sink.messages()[0].text, CString(u"Save changes to ") + CString::FromUtf8(path) + u"?");
    EXPECT_FALSE(child.isNull());
    EXPECT_EQ(Read(path), original);
    // Ctrl+S writes what the window shows: after its question where a part was left out
    // (No replaces the file), at once otherwise.
    m_sink.Clear();
    if (file.losses) m_sink.QueueAnswer(IDNO);
    Type(Qt::Key_S);
    ASSERT_TRUE(WaitUntil([&] { return !doc->IsModified(); })) << Shown();
    EXPECT_EQ(m_sink.messages().size(), file.losses ? 1u : 0u) << Shown();
    EXPECT_TRUE(WaitUntil([&] { return TitlesAre(name); })) << m_frame->windowTitle().toStdString();
    // The file opens as the window showed it: nothing repaired, unmarked.
    CZaradDoc reopened;
    CString error;
    ASSERT_TRUE(reopened.LoadFromBytes(Read(path), file.name, &error)) << error.ToUtf8();
    EXPECT_TRUE(reopened.m_loadWarnings.empty());
    EXPECT_EQ(reopened.SaveToBytes(), doc->SaveToBytes());
    if (file.model == 0x5188 && file.name == std::string("gain.bfb")) {
      EXPECT_EQ(static_cast<CBlockAnalog*>(reopened.m_blocks.GetHead())->m_dGain, 0.01);
    }
    // Saved, it closes without a question.
    m_sink.Clear();
    Type(Qt::Key_F4);
    EXPECT_TRUE(WaitUntil([&] { return child.isNull(); }));
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  }
}

}  // namespace
