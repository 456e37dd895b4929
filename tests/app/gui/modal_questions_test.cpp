// Closing a diagram window while its simulation runs and a value the user set there is unsaved,
// with the keyboard in the analog value pop-up, the Inputs bar or a block sheet: the questions
// come up in real message boxes and dialogs, whose own event loops run what is posted meanwhile
// (the simulation's ticks, the pop-up closing as the box takes the activation), and Yes, No and
// Cancel do what they say, in English and in Chinese. Each way of closing (Ctrl+F4, File >
// Close, the diagram window's close box, File > Exit) with each of the places, each answer and
// each language, judged by the bytes of the file; Ctrl+F4 and F3 in the simulation's
// message-text preview and its value editor as in the diagram.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/close_all_dlg.h"
#include "app/qt_message_sink.h"
#include "blocks/block_factory.h"
#include "controls/gui/grid_widget.h"
#include "controls/gui/xlist_ctrl.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/sim_bars.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/gui/msgtext_preview.h"
#include "msgtext/gui/popup_value_editor.h"
#include "msgtext/msg_element_editor.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "shell_fixture.h"
#include "support/double_click.h"
#include "support/fixture_files.h"
#include "support/wait_for.h"

namespace {

enum class Way { kCtrlF4, kFileClose, kCloseBox, kFileExit };
const char* WayName(Way way) {
  static const char* const names[] = {"CtrlF4", "FileClose", "CloseBox", "FileExit"};
  return names[static_cast<int>(way)];
}
// Where the keyboard is as the diagram closes, and how the value was set: the pop-up's slider
// moved; a value typed into the Inputs bar, then the pop-up opened and left as it was; a value
// typed into the Inputs bar, which keeps the keyboard; the same, then a block sheet opened.
enum class Focus { kPopup, kUntouchedPopup, kInputsBar, kSheet };
enum class Reply { kYes, kNo, kCancel };

struct Case {
  Way way;
  Focus focus;
  Reply reply;
  bool chinese;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  static const char* const places[] = {"Popup", "UntouchedPopup", "InputsBar", "Sheet"};
  static const char* const replies[] = {"Yes", "No", "Cancel"};
  return std::string(WayName(c.way)) + "In" + places[static_cast<int>(c.focus)] +
         replies[static_cast<int>(c.reply)] + (c.chinese ? "Chinese" : "English");
}

// What the user reads in a box or dialog that came.
struct Asked {
  QString kind;  // "box", "list" (Close All) or the class of another dialog
  QString title;
  QString text;                  // a box's text; the list's one row
  std::vector<QString> buttons;  // a box's Yes, No and Cancel
};

// Answers each modal box or dialog once, as it runs: a box by clicking its button for the
// reply; the Close All list by ticking the diagram and OK (Yes), OK alone (No), or Cancel.
// Before the first answer, meanwhile runs inside the box's or dialog's loop.
class Replies {
 public:
  Replies(Reply reply, std::function<void()> meanwhile) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, reply, meanwhile] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || m_answered.contains(modal) || !modal->isVisible()) return;
      if (m_answered.empty() && meanwhile) {
        meanwhile();
        EXPECT_EQ(QApplication::activeModalWidget(), modal);
      }
      m_answered.push_back(modal);
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Asked asked{"box", box->windowTitle(), box->text(), {}};
        for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
          asked.buttons.push_back(box->button(button) ? box->button(button)->text() : QString());
        m_asked.push_back(asked);
        const auto button = reply == Reply::kYes  ? QMessageBox::Yes
                            : reply == Reply::kNo ? QMessageBox::No
                                                  : QMessageBox::Cancel;
        if (QAbstractButton* b = box->button(button)) b->click();
        return;
      }
      if (auto* list = qobject_cast<CCloseAllDlg*>(modal)) {
        QString rows;
        for (int row = 0; row < list->List()->GetItemCount(); ++row)
          rows += ToQString(list->List()->GetItemText(row, 1)) + u'\n';
        m_asked.push_back({"list", list->windowTitle(), rows, {}});
        if (reply == Reply::kYes) list->SelectAllBox()->click();
        list->findChild<QPushButton*>(reply == Reply::kCancel ? "ctl2" : "ctl1")->click();
        return;
      }
      m_asked.push_back({modal->metaObject()->className(), modal->windowTitle(), QString(), {}});
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    m_timer.start(10);
  }
  const std::vector<Asked>& asked() const { return m_asked; }

 private:
  QTimer m_timer;
  QList<QPointer<QWidget>> m_answered;
  std::vector<Asked> m_asked;
};

class ModalQuestionsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    g_ShowPropertiesOnNew = 0;
  }

  // A new start in the Chinese interface, as the user chose it in the language file.
  void RestartInChinese() {
    m_app.reset();
    Flush();
    QFile language(Path("language.ini"));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("language=zh_CN\n");
    language.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    language.close();
    m_app = MakeApp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(m_app->InitInstance({}));
    m_frame = m_app->GetMainFrame();
    m_frame->resize(1000, 700);
    m_frame->show();
    ASSERT_EQ(g_LanguageIsChinese, 1);
  }

  // The sample with an analog input, copied to a file of the test's own and opened.
  CChildFrame* OpenTheSample() {
    m_path = Path(QStringLiteral("tank.bfb"));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(FixturePath("tank_heater.bfb")), m_path));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_NE(m_app->OpenDocumentFile(ToCString(m_path)), nullptr);
    auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
    if (!child) return nullptr;
    QApplication::setActiveWindow(m_frame);
    for (CBlockObj* b : child->GetDocument()->m_blocks)
      if (b->m_nType == kTypeAnalogInput && !m_input) m_input = b;
    EXPECT_NE(m_input, nullptr);
    return m_input ? child : nullptr;
  }
  QByteArray Bytes() const {
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // What Save writes of the sample whose analog input (the block numbered `number`) the user
  // set to value: the sample as filed, that input's value alone changed.
  static QByteArray SavedWithValue(int number, int value) {
    CZaradDoc doc;
    CString error;
    EXPECT_TRUE(doc.OnOpenDocument(CString::FromUtf8(FixturePath("tank_heater.bfb")), &error))
        << error.ToUtf8();
    for (CBlockObj* b : doc.m_blocks)
      if (b->m_nType == kTypeAnalogInput && b->m_nNumber == number) b->m_nSimValue = value;
    const std::vector<BYTE> bytes = doc.SaveToBytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
  static QPoint Centre(CZaradView* view, const CBlockObj* b) {
    const CPoint c =
        view->Core().DiagramToClient(CPoint(b->m_ptPos.x + b->m_nWidth / 2, b->m_ptPos.y + b->m_nHeight / 2));
    return QPoint(c.x, c.y);
  }
  // The pop-up of the analog input, opened by a click on it, the keyboard in its slider.
  CAnalogSliderDlg* OpenThePopup(CZaradView* view) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, m_input));
    CAnalogSliderDlg* popup = view->ValuePopup();
    if (!popup) return nullptr;
    QApplication::setActiveWindow(popup);
    popup->Slider()->setFocus();
    return popup;
  }
  // The middle of a slider's handle.
  static QPoint Handle(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
  }
  QMdiSubWindow* SubWindowOf(QWidget* child) const {
    for (QMdiSubWindow* sub : m_frame->MdiArea()->subWindowList())
      if (sub->widget() == child) return sub;
    return nullptr;
  }
  // Closes the diagram window child the way given: Ctrl+F4 where the keyboard is (keys), File >
  // Close, its close box, or File > Exit.
  void CloseBy(Way way, QWidget* keys, QWidget* child) {
    switch (way) {
      case Way::kCtrlF4:
        QTest::keyClick(keys, Qt::Key_F4, Qt::ControlModifier);
        break;
      case Way::kFileClose:
        m_frame->GetAction(ID_FILE_CLOSE)->trigger();
        break;
      case Way::kCloseBox:
        SubWindowOf(child)->close();
        break;
      case Way::kFileExit:
        m_frame->GetAction(ID_APP_EXIT)->trigger();
        break;
    }
  }

  QString m_path;
  CBlockObj* m_input = nullptr;  // the sample's first analog input
};

class ClosingQuestionTest : public ModalQuestionsTest, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(ClosingQuestionTest, TheQuestionComesAndEachAnswerDoesWhatItSays) {
  const Case c = GetParam();
  if (c.chinese) RestartInChinese();
  QtMessageSink boxes(m_frame);
  ScopedMessageSink real(&boxes);
  QPointer<CChildFrame> child = OpenTheSample();
  ASSERT_NE(child, nullptr);
  const QByteArray filed = Bytes();
  ASSERT_FALSE(filed.isEmpty());
  ASSERT_FALSE(child->IsModified());
  CZaradView* view = child->GetActiveView();
  const int number = m_input->m_nNumber;

  // The simulation runs on its own timer throughout.
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  QWidget* keys = nullptr;  // where the keyboard is
  int value = 0;            // what the user set
  if (c.focus != Focus::kPopup) {
    auto* field = qobject_cast<QLineEdit*>(
        child->InputsBar()->Control(QStringLiteral("AI%1").arg(number - kFirstAnalogInputOperand)));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("321"));
    value = 321;
    keys = field;
  }
  if (c.focus == Focus::kPopup || c.focus == Focus::kUntouchedPopup) {
    CAnalogSliderDlg* popup = OpenThePopup(view);
    ASSERT_NE(popup, nullptr);
    QSlider* slider = popup->Slider();
    if (c.focus == Focus::kPopup) {
      // The slider's handle dragged to the right.
      const QPoint handle = Handle(slider);
      QTest::mousePress(slider, Qt::LeftButton, {}, handle);
      for (int dx = 10; dx <= 60; dx += 10) QTest::mouseMove(slider, handle + QPoint(dx, 0));
      QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + QPoint(60, 0));
      value = slider->value();
    }
    keys = slider;
  }
  if (c.focus == Focus::kSheet) {
    CBlockObj* other = nullptr;
    for (CBlockObj* b : child->GetDocument()->m_blocks)
      if (b->m_nType != kTypeAnalogInput && b->m_nType != kTypeInput && !other && b->m_nWidth > 0) other = b;
    ASSERT_NE(other, nullptr);
    DoubleClick(view->viewport(), Centre(view, other));
    QCoreApplication::processEvents();
    CQtBlockSheet* sheet = nullptr;
    for (CQtBlockSheet* s : view->findChildren<CQtBlockSheet*>())
      if (s->isVisible()) sheet = s;
    ASSERT_NE(sheet, nullptr);
    QApplication::setActiveWindow(sheet);
    keys = sheet->focusWidget() ? sheet->focusWidget() : sheet;
  }
  ASSERT_TRUE(child->IsModified()) << value;
  ASSERT_EQ(QApplication::activeWindow(), keys->window());

  // The window the keyboard was in goes while the question is up, as the pop-up closes when
  // the question takes the activation, or a scan closes a window: the question stays.
  QPointer<QWidget> gone = keys->window() != m_frame ? keys->window() : nullptr;
  Replies replies(c.reply, [&gone] { delete gone.data(); });
  CloseBy(c.way, keys, child);
  ASSERT_TRUE(
      WaitUntil([&] { return !replies.asked().empty() && QApplication::activeModalWidget() == nullptr; }));
  Flush();

  // Asked once: on Exit the Close All list, which names the file (the diagram ticked there is
  // saved without a second question), else the question that names it.
  const std::vector<Asked>& asked = replies.asked();
  ASSERT_EQ(asked.size(), 1u) << asked.back().kind.toStdString() << " " << asked.back().text.toStdString();
  if (c.way == Way::kFileExit) {
    EXPECT_EQ(asked[0].kind, "list");
    EXPECT_EQ(asked[0].title, c.chinese ? QStringLiteral("全部关闭") : QStringLiteral("Close All"));
    EXPECT_EQ(asked[0].text, m_path + u'\n');
  } else {
    EXPECT_EQ(asked[0].kind, "box");
    const QString ask =
        c.chinese ? QStringLiteral("是否保存对 %1 的更改？") : QStringLiteral("Save changes to %1?");
    EXPECT_EQ(asked[0].text, ask.arg(m_path));
    const std::vector<QString> buttons = c.chinese ? std::vector<QString>{"是(&Y)", "否(&N)", "取消"}
                                                   : std::vector<QString>{"&Yes", "&No", "Cancel"};
    EXPECT_EQ(asked[0].buttons, buttons);
  }

  // Yes saves what the user set and closes; No closes and leaves the file as it was; Cancel
  // leaves the window simulating, the value set and marked, the file as it was.
  const QByteArray now = Bytes();
  switch (c.reply) {
    case Reply::kYes:
      EXPECT_TRUE(child.isNull());
      EXPECT_EQ(DocCount(), 0);
      EXPECT_EQ(now, SavedWithValue(number, value));
      EXPECT_NE(now, filed);
      break;
    case Reply::kNo:
      EXPECT_TRUE(child.isNull());
      EXPECT_EQ(DocCount(), 0);
      EXPECT_EQ(now, filed);
      break;
    case Reply::kCancel:
      ASSERT_FALSE(child.isNull());
      EXPECT_EQ(DocCount(), 1);
      EXPECT_TRUE(child->IsSimulating());
      EXPECT_TRUE(child->IsModified());
      EXPECT_EQ(m_input->m_nSimValue, value);
      EXPECT_EQ(now, filed);
      EXPECT_TRUE(m_frame->isVisible());
      break;
  }
}

namespace {

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (bool chinese : {false, true})
    for (Way way : {Way::kCtrlF4, Way::kFileClose, Way::kCloseBox, Way::kFileExit})
      for (Focus focus : {Focus::kPopup, Focus::kUntouchedPopup, Focus::kInputsBar, Focus::kSheet})
        for (Reply reply : {Reply::kYes, Reply::kNo, Reply::kCancel})
          cases.push_back({way, focus, reply, chinese});
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Closing, ClosingQuestionTest, ::testing::ValuesIn(AllCases()), Name);

// While the pop-up's slider is dragged, the undo store says that its folder was removed (its
// box runs inside the slider's own handler): the pop-up closes as the box takes the activation,
// and goes only once the box is answered and the drag's handler is over.
TEST_F(ModalQuestionsTest, AMessageInTheMiddleOfASliderDragLeavesThePopupUntilItIsAnswered) {
  QtMessageSink boxes(m_frame);
  ScopedMessageSink real(&boxes);
  QPointer<CChildFrame> child = OpenTheSample();
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  QPointer<CAnalogSliderDlg> popup = OpenThePopup(view);
  ASSERT_NE(popup, nullptr);
  QPointer<QSlider> slider = popup->Slider();
  const QPoint handle = Handle(slider);
  QTest::mousePress(slider, Qt::LeftButton, {}, handle);
  QTest::mouseMove(slider, handle + QPoint(10, 0));
  ASSERT_TRUE(child->IsModified());
  const std::string folder = child->GetDocument()->m_undo.GetFolder().ToUtf8();
  ASSERT_FALSE(folder.empty());
  std::filesystem::remove_all(folder);

  QString said;
  bool stayed = false;
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    said = box->text();
    // The pop-up closes while the box is up, and stays until the box is answered.
    EXPECT_TRUE(WaitUntil([&] { return view->ValuePopup() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stayed = !popup.isNull() && !popup->isVisible();
    box->button(QMessageBox::Ok)->click();
  });
  QTest::mouseMove(slider, handle + QPoint(30, 0));
  EXPECT_EQ(said, QStringLiteral(
                      "The folder of the undo steps was removed or replaced: the earlier steps are lost."));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(view->ValuePopup(), nullptr);
  // The button is let go where the pop-up was (or over nothing, once it has gone).
  QWidget nowhere;
  QTest::mouseRelease(slider ? static_cast<QWidget*>(slider) : &nowhere, Qt::LeftButton, {},
                      handle + QPoint(30, 0));
  EXPECT_TRUE(WaitUntil([&] { return popup.isNull(); }));
  ASSERT_FALSE(child.isNull());
  EXPECT_TRUE(child->IsSimulating());
  EXPECT_TRUE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  child->SetModifiedFlag(false);
}

// Alt in the value pop-up closes it as it is let go, not as it goes down (while Alt is held, the
// pop-up stays the window that a window manager's Alt+F4 closes), and not where another key came
// between; Alt+F4 that reaches the pop-up itself (no window manager took it) closes the main
// window, whose Close All list names the diagram (Cancel keeps it all running).
TEST_F(ModalQuestionsTest, AltInThePopupClosesItAsItIsLetGoAndAltF4ClosesTheMainWindow) {
  QtMessageSink boxes(m_frame);
  ScopedMessageSink real(&boxes);
  QPointer<CChildFrame> child = OpenTheSample();
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));

  QPointer<CAnalogSliderDlg> popup = OpenThePopup(view);
  ASSERT_NE(popup, nullptr);
  QTest::keyPress(popup->Slider(), Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(view->ValuePopup(), popup.data());
  EXPECT_TRUE(popup->isVisible());
  QTest::keyRelease(popup->Slider(), Qt::Key_Alt);
  EXPECT_EQ(view->ValuePopup(), nullptr);
  ASSERT_FALSE(popup.isNull());
  EXPECT_FALSE(popup->isVisible());

  // Alt, then an arrow key: the pop-up stays, and its slider took the key.
  popup = OpenThePopup(view);
  ASSERT_NE(popup, nullptr);
  const int value = popup->Slider()->value();
  QTest::keyPress(popup->Slider(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(popup->Slider(), Qt::Key_Right);
  QTest::keyRelease(popup->Slider(), Qt::Key_Alt);
  EXPECT_EQ(view->ValuePopup(), popup.data());
  EXPECT_EQ(popup->Slider()->value(), value + 1);
  ASSERT_TRUE(child->IsModified());

  Replies replies(Reply::kCancel, nullptr);
  QTest::keyPress(popup->Slider(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(popup->Slider(), Qt::Key_F4, Qt::AltModifier);
  ASSERT_TRUE(
      WaitUntil([&] { return !replies.asked().empty() && QApplication::activeModalWidget() == nullptr; }));
  QTest::keyRelease(m_frame, Qt::Key_Alt);
  ASSERT_EQ(replies.asked().size(), 1u);
  EXPECT_EQ(replies.asked()[0].kind, "list");
  EXPECT_EQ(replies.asked()[0].text, m_path + u'\n');
  EXPECT_EQ(view->ValuePopup(), nullptr);
  ASSERT_FALSE(child.isNull());
  EXPECT_TRUE(m_frame->isVisible());
  EXPECT_TRUE(child->IsSimulating());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  child->SetModifiedFlag(false);
}

namespace {

// Where the keyboard is in the simulation's message-text preview: on its page, or in the value
// editor opened over an element (a value typed there, not yet entered).
enum class PreviewPlace { kPage, kValueEditor };

struct PreviewCase {
  Way way;
  PreviewPlace place;
  Reply reply;
  bool chinese;
};

std::string PreviewName(const ::testing::TestParamInfo<PreviewCase>& info) {
  const PreviewCase& c = info.param;
  static const char* const places[] = {"Preview", "ValueEditor"};
  static const char* const replies[] = {"Yes", "No", "Cancel"};
  return std::string(WayName(c.way)) + "In" + places[static_cast<int>(c.place)] +
         replies[static_cast<int>(c.reply)] + (c.chinese ? "Chinese" : "English");
}

class PreviewTest : public ModalQuestionsTest {
 protected:
  // An analog input AI0 and an input I0 that switches a message text and an on-delay; the
  // message shows the delay's preset on line 3, which the preview's value editor edits.
  void WriteMessageDiagram() {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    const BlockContext ctx = BlockContext::For(&doc);
    CBlockObj* analog = doc.AddBlock(MakeBlockOfType(kTypeAnalogInput, ctx));
    analog->m_ptPos = CPoint(40, 300);
    CBlockObj* in = doc.AddBlock(MakeBlockOfType(kTypeInput, ctx));
    in->m_ptPos = CPoint(40, 100);
    CBlockObj* delay = doc.AddBlock(MakeBlockOfType(400, ctx));
    delay->m_ptPos = CPoint(200, 60);
    delay->m_nParam11 = 2;  // seconds
    delay->m_nParam10 = 99, delay->m_nParam9 = 0;
    auto* msg = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(kTypeMessageText, ctx)));
    msg->m_ptPos = CPoint(200, 180);
    delay->m_nSource[0] = in->m_nNumber;
    msg->m_nSource[0] = in->m_nNumber;
    auto preset = std::make_unique<CWidget>(0, 0, 10, 10, 0x00FFFF);
    preset->m_nRow = 3, preset->m_nCol = 1, preset->m_nWidth = 7, preset->m_nKind = 1, preset->m_nParam = 4;
    preset->m_nNumber = delay->m_nNumber, preset->m_pBlock = delay;
    msg->m_ElementsSet1[2].push_back(std::move(preset));
    CString error;
    m_path = Path(QStringLiteral("message.bfb"));
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(m_path), &error)) << error.ToUtf8();
  }
  // What Save writes of that diagram once the user set the analog input to value.
  QByteArray SavedWith(int value) const {
    CZaradDoc doc;
    CString error;
    EXPECT_TRUE(doc.OnOpenDocument(ToCString(m_path), &error)) << error.ToUtf8();
    for (CBlockObj* b : doc.m_blocks)
      if (b->m_nType == kTypeAnalogInput) b->m_nSimValue = value;
    const std::vector<BYTE> bytes = doc.SaveToBytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
  // Opens the diagram and simulates it; the user types 321 into AI0's field of the Inputs bar,
  // and the message comes on: the preview shows, the keyboard on its page, or in the value
  // editor opened over the delay's preset with 7 typed (not entered). Where the keyboard is.
  QWidget* OpenThePreview(PreviewPlace place) {
    WriteMessageDiagram();
    if (!m_app->OpenDocumentFile(ToCString(m_path))) return nullptr;
    m_child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
    if (!m_child) return nullptr;
    QApplication::setActiveWindow(m_frame);
    CZaradView* view = m_child->GetActiveView();
    EXPECT_TRUE(m_frame->SendCommand(ID_SIMULATION));
    auto* field = qobject_cast<QLineEdit*>(m_child->InputsBar()->Control(QStringLiteral("AI0")));
    if (!field) return nullptr;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("321"));
    EXPECT_TRUE(m_child->IsModified());
    for (CBlockObj* b : m_child->GetDocument()->m_blocks) {
      if (b->m_nType != kTypeInput) continue;
      b->m_nValue[kFirstOutputPin] = b->m_nValue[0] = 1;
      b->m_bChanged[kFirstOutputPin] = 1;
    }
    if (!WaitUntil([&] { return view->GetMessageTextSheet() && view->GetMessageTextSheet()->isVisible(); }))
      return nullptr;
    m_preview = view->GetMessageTextSheet();
    CMsgTxtDisplay* page = m_preview->Page(0);
    QApplication::setActiveWindow(m_preview);
    page->Grid()->setFocus();
    if (place == PreviewPlace::kPage) return page->Grid();
    const CRect r = page->Grid()->Grid().GetShownElements(2)[0]->m_rect;
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, centre);
    DoubleClick(page->Grid()->viewport(), centre);
    CMsgElementEditDlg* editor = page->GetElementEditor();
    if (!editor) return nullptr;
    auto* high = qobject_cast<QSpinBox*>(editor->Control(kEditorEdit1));
    if (!high) return nullptr;
    high->setFocus();
    high->setValue(7);
    return high;
  }

  QPointer<CChildFrame> m_child;
  QPointer<CAllDisplayMsgTxts> m_preview;
};

class PreviewClosingTest : public PreviewTest, public ::testing::WithParamInterface<PreviewCase> {};

}  // namespace

// The same questions with the keyboard in the simulation's message-text preview, or in its value
// editor: Ctrl+F4 there closes the diagram window as it does in the diagram, the pop-up, the
// bars and the sheets, asking once; Yes, No and Cancel do what they say. The value typed into
// the editor and not entered is no change of the user's.
TEST_P(PreviewClosingTest, TheQuestionComesAndEachAnswerDoesWhatItSays) {
  const PreviewCase c = GetParam();
  if (c.chinese) RestartInChinese();
  QtMessageSink boxes(m_frame);
  ScopedMessageSink real(&boxes);
  QWidget* keys = OpenThePreview(c.place);
  ASSERT_NE(keys, nullptr);
  const QByteArray filed = Bytes();
  ASSERT_FALSE(filed.isEmpty());
  ASSERT_EQ(QApplication::activeWindow(), m_preview.data());

  Replies replies(c.reply, nullptr);
  CloseBy(c.way, keys, m_child);
  ASSERT_TRUE(
      WaitUntil([&] { return !replies.asked().empty() && QApplication::activeModalWidget() == nullptr; }));
  Flush();

  const std::vector<Asked>& asked = replies.asked();
  ASSERT_EQ(asked.size(), 1u) << asked.back().kind.toStdString() << " " << asked.back().text.toStdString();
  if (c.way == Way::kFileExit) {
    EXPECT_EQ(asked[0].kind, "list");
    EXPECT_EQ(asked[0].text, m_path + u'\n');
  } else {
    EXPECT_EQ(asked[0].kind, "box");
    const QString ask =
        c.chinese ? QStringLiteral("是否保存对 %1 的更改？") : QStringLiteral("Save changes to %1?");
    EXPECT_EQ(asked[0].text, ask.arg(m_path));
  }
  const QByteArray now = Bytes();
  switch (c.reply) {
    case Reply::kYes:
      EXPECT_TRUE(m_child.isNull());
      EXPECT_TRUE(m_preview.isNull());
      EXPECT_EQ(DocCount(), 0);
      EXPECT_EQ(now, SavedWith(321));
      break;
    case Reply::kNo:
      EXPECT_TRUE(m_child.isNull());
      EXPECT_TRUE(m_preview.isNull());
      EXPECT_EQ(DocCount(), 0);
      EXPECT_EQ(now, filed);
      break;
    case Reply::kCancel:
      ASSERT_FALSE(m_child.isNull());
      EXPECT_EQ(DocCount(), 1);
      EXPECT_TRUE(m_child->IsSimulating());
      EXPECT_TRUE(m_child->IsModified());
      EXPECT_EQ(now, filed);
      ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
      m_child->SetModifiedFlag(false);
      break;
  }
}

namespace {

std::vector<PreviewCase> AllPreviewCases() {
  std::vector<PreviewCase> cases;
  for (bool chinese : {false, true})
    for (Way way : {Way::kCtrlF4, Way::kFileExit})
      for (PreviewPlace place : {PreviewPlace::kPage, PreviewPlace::kValueEditor})
        for (Reply reply : {Reply::kYes, Reply::kNo, Reply::kCancel})
          cases.push_back({way, place, reply, chinese});
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Closing, PreviewClosingTest, ::testing::ValuesIn(AllPreviewCases()), PreviewName);

// F3 in the preview and in its value editor ends the simulation, as in the diagram: the preview
// goes with it, and the value the user set stays, unsaved.
TEST_F(PreviewTest, F3InThePreviewAndItsValueEditorEndsTheSimulation) {
  for (const PreviewPlace place : {PreviewPlace::kPage, PreviewPlace::kValueEditor}) {
    SCOPED_TRACE(place == PreviewPlace::kPage ? "preview" : "value editor");
    QWidget* keys = OpenThePreview(place);
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_F3);
    EXPECT_TRUE(WaitUntil([&] { return !m_child->IsSimulating(); }));
    EXPECT_TRUE(WaitUntil([&] { return m_preview.isNull(); }));
    EXPECT_TRUE(m_child->IsModified());
    for (CBlockObj* b : m_child->GetDocument()->m_blocks) {
      if (b->m_nType == kTypeAnalogInput) {
        EXPECT_EQ(b->m_nSimValue, 321);
      }
    }
    m_child->SetModifiedFlag(false);
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_CLOSE));
    Flush();
  }
}
