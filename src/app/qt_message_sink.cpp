#include "app/qt_message_sink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>

#include "platform/composed_text.h"
#include "platform/gui/qt_string.h"
#include "platform/gui/wrapped_text.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

// What the user copies from a message box reads as the message was written: without the
// joiners that keep an arrow's term on one line. Ctrl+C copies the part of the text the
// user selected, or the whole text when nothing is; the text's context menu copies the
// selection; a selection made with the mouse is offered (to a middle click) without them.
class CopyWithoutJoiners : public QObject {
 public:
  static constexpr const char* kName = "copyWithoutJoiners";

  CopyWithoutJoiners(QMessageBox* box, QLabel* label) : QObject(box), m_box(box), m_label(label) {
    setObjectName(kName);
    box->installEventFilter(this);
    label->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return false;
        if (event->type() == QEvent::KeyPress) Copy(QClipboard::Clipboard, true);
        event->accept();
        return true;
      case QEvent::ContextMenu:
        if (watched != m_label) return false;
        ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        if (watched != m_label) return false;
        // The label takes the click first (it offers the selection as it shows it).
        watched->event(event);
        if (QGuiApplication::clipboard()->supportsSelection() && m_label->hasSelectedText())
          Copy(QClipboard::Selection, false);
        return true;
      default:
        return false;
    }
  }

 private:
  void Copy(QClipboard::Mode mode, bool wholeWithoutSelection) {
    const QString text = m_label->hasSelectedText() ? m_label->selectedText()
                         : wholeWithoutSelection    ? m_box->text()
                                                    : QString();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(WithoutWordJoiners(text), mode);
  }
  // The label's own menu, its words as Qt's text controls have them.
  void ShowMenu(const QPoint& at) {
    QMenu menu(m_label);
    QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy") + u'\t' +
                                   QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copy->setEnabled(m_label->hasSelectedText());
    connect(copy, &QAction::triggered, this, [this] { Copy(QClipboard::Clipboard, false); });
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") + u'\t' +
                                  QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    connect(all, &QAction::triggered, this, [this] { m_label->setSelection(0, m_label->text().size()); });
    menu.exec(at);
  }

  QMessageBox* m_box;
  QLabel* m_label;
};

}  // namespace

void QtMessageSink::Compose(QMessageBox& box, const Message& m) {
  box.setWindowTitle(ToQString(m.caption.IsEmpty() ? LoadString(IDS_APP_TITLE) : m.caption));
  box.setText(WithArrowTermsWhole(ToQString(m.text)));
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      label && !box.findChild<QObject*>(CopyWithoutJoiners::kName, Qt::FindDirectChildrenOnly))
    new CopyWithoutJoiners(&box, label);
  switch (m.icon) {
    case MessageIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case MessageIcon::kWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::kError:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case MessageIcon::kNone:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  const std::vector<int> answers = AnswersOf(m.buttons);
  QMessageBox::StandardButtons buttons;
  for (int answer : answers) buttons |= ButtonOf(answer);
  box.setStandardButtons(buttons);
  box.setDefaultButton(ButtonOf(DefaultAnswer(m)));
  if (g_LanguageIsChinese) {
    // The buttons in the interface's language (the answers are the buttons' ids).
    for (int answer : answers) {
      const CString text = LookupUiText(static_cast<UINT>(answer));
      if (QAbstractButton* button = box.button(ButtonOf(answer)); button && !text.IsEmpty()) {
        button->setText(ToQString(text));
      }
    }
  }
  // Escape and the close box give Cancel where there is one, else the only or the last button.
  const bool hasCancel = std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end();
  box.setEscapeButton(ButtonOf(hasCancel ? IDCANCEL : answers.back()));
}

int QtMessageSink::Show(const Message& m) {
  QWidget* parent = QApplication::activeWindow();
  if (!parent) parent = m_pParent;
  QMessageBox box(parent);
  Compose(box, m);
  const int result = box.exec();
  const std::vector<int> answers = AnswersOf(m.buttons);
  for (int answer : answers) {
    if (result == ButtonOf(answer)) return answer;
  }
  const bool hasCancel = std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end();
  return hasCancel ? IDCANCEL : answers.back();
}

void QtMessageSink::SetInformationWindow(std::function<void(const CComposedText&)> append) {
  m_append = std::move(append);
}

void QtMessageSink::AppendInformation(const CComposedText& text) {
  if (m_append) m_append(text);
}
