#include "app/qt_message_sink.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/composed_text.h"
#include "platform/gui/modal_owner.h"
#include "platform/gui/qt_string.h"
#include "platform/gui/wrapped_text.h"
#include "platform/gui/written_text_access.h"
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

// What leaves a message box's text reads as the message was written: without the joiners
// that keep an arrow's term on one line, its lines ending in line feeds. Ctrl+C copies the
// part of the text the user selected, or the whole text when nothing is; the text's context
// menu copies the selection; a selection the user makes (with the mouse, Ctrl+A anywhere in
// the box or the menu's Select All) is offered to a middle click; a selection dragged out of
// the box goes as the text it reads. A double click selects the word of the text as written
// (on "->" the arrow, where the label alone would select the joiner between its letters); a
// selection of joiners alone is none.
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
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
          if (event->type() == QEvent::KeyPress) Copy(true);
          event->accept();
          return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        // The label selects its whole text with Ctrl+A, and offers it as it shows it.
        if (watched == m_label) return AfterTheLabel(event);
        // Ctrl+A where the label has no focus (on a button, as the box opens) selects its text too.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
          SelectAll();
          return true;
        }
        return false;
      case QEvent::ContextMenu:
        if (watched != m_label) return false;
        ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      case QEvent::MouseButtonPress:
        if (watched != m_label) return false;
        return Press(static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        if (watched != m_label || !m_dragFrom) return false;
        return Move(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        if (watched != m_label) return false;
        m_dragFrom.reset();
        // The label takes the click first (it offers the selection as it shows it).
        return AfterTheLabel(event);
      default:
        return false;
    }
  }

 private:
  bool AfterTheLabel(QEvent* event) {
    const Selection before = Selected();
    static_cast<QObject*>(m_label)->event(event);
    if (event->type() == QEvent::MouseButtonDblClick) SelectWordAsWritten(static_cast<QMouseEvent*>(event));
    // A key offers the selection where it selects (Ctrl+A), a click where the label has one.
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll) || Selected() != before)
      Offer();
    return true;
  }
  // A double click selects the word of the text as written at the place clicked: the label
  // would take the joiners for the ends of words (on the left half of the "-" of "PC->Device"
  // it selects "PC", on its right half the joiner alone).
  void SelectWordAsWritten(const QMouseEvent* event) {
    const auto* text = m_label->findChild<QTextDocument*>();
    if (text == nullptr || text->toPlainText() != m_label->text() || text->documentLayout() == nullptr)
      return;
    // Where the label lays its text out: at the left of its contents, centred from top to foot.
    const QRect contents = m_label->contentsRect().adjusted(m_label->margin(), m_label->margin(),
                                                            -m_label->margin(), -m_label->margin());
    const qreal height = text->documentLayout()->documentSize().height();
    qreal top = contents.top();
    if (m_label->alignment() & Qt::AlignVCenter) top += std::max<qreal>((contents.height() - height) / 2, 0);
    if (m_label->alignment() & Qt::AlignBottom) top += std::max<qreal>(contents.height() - height, 0);
    const int at =
        text->documentLayout()->hitTest(event->position() - QPointF(contents.left(), top), Qt::FuzzyHit);
    if (at < 0) return;
    const auto [first, last] = ShownWordAt(m_label->text(), at);
    if (last > first) m_label->setSelection(static_cast<int>(first), static_cast<int>(last - first));
  }
  using Selection = std::pair<int, QString>;
  Selection Selected() const { return {m_label->selectionStart(), m_label->selectedText()}; }
  // Whether the label's selection holds some of the text as written (joiners alone hold none).
  bool HasSelection() const { return !AsWritten(m_label->selectedText()).isEmpty(); }
  // A press inside the selection may drag it out (the label keeps the selection then): the
  // drag goes as the text reads, not as the label would send it.
  bool Press(QMouseEvent* event) {
    const Selection before = Selected();
    static_cast<QObject*>(m_label)->event(event);
    m_dragFrom.reset();
    if (event->button() == Qt::LeftButton && HasSelection() && Selected() == before)
      m_dragFrom = event->position().toPoint();
    return true;
  }
  bool Move(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
      m_dragFrom.reset();
      return false;
    }
    if ((event->position().toPoint() - *m_dragFrom).manhattanLength() > QApplication::startDragDistance()) {
      m_dragFrom.reset();
      auto* data = new QMimeData;
      data->setText(AsWritten(m_label->selectedText()));
      auto* drag = new QDrag(m_label);
      drag->setMimeData(data);
      drag->exec(Qt::CopyAction);
    }
    return true;
  }
  // The selection, offered to a middle click. The label offers what it selects as it shows
  // it: a selection of joiners alone goes as the empty text it reads.
  void Offer() {
    if (QGuiApplication::clipboard()->supportsSelection() && m_label->hasSelectedText())
      QGuiApplication::clipboard()->setText(AsWritten(m_label->selectedText()), QClipboard::Selection);
  }
  void SelectAll() {
    m_label->setSelection(0, static_cast<int>(m_label->text().size()));
    Offer();
  }
  void Copy(bool wholeWithoutSelection) {
    const QString text = HasSelection()          ? m_label->selectedText()
                         : wholeWithoutSelection ? m_box->text()
                                                 : QString();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(AsWritten(text));
  }
  // The label's own menu, its words as Qt's text controls have them.
  void ShowMenu(const QPoint& at) {
    QMenu menu(m_label);
    QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy") + u'\t' +
                                   QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, [this] { Copy(false); });
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") + u'\t' +
                                  QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    connect(all, &QAction::triggered, this, [this] { SelectAll(); });
    menu.exec(at);
  }

  QMessageBox* m_box;
  QLabel* m_label;
  std::optional<QPoint> m_dragFrom;  // a press inside the selection, until it moves or ends
};

}  // namespace

void QtMessageSink::Compose(QMessageBox& box, const Message& m) {
  box.setWindowTitle(ToQString(m.caption.IsEmpty() ? LoadString(IDS_APP_TITLE) : m.caption));
  box.setText(WithArrowTermsWhole(ToQString(m.text)));
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      label && !box.findChild<QObject*>(CopyWithoutJoiners::kName, Qt::FindDirectChildrenOnly))
    new CopyWithoutJoiners(&box, label);
  ReadAsWritten(&box);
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
  // Over the window the user is in, owned by one that lives while the box runs: never by
  // the value pop-up or a modeless sheet, which something posted meanwhile may close.
  QWidget* parent = ModalOwner();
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
