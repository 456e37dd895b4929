/*
 * Lets assistive technology read windows as if their texts held no word joiners. ReadAsWritten
 * marks a window with a property, and the first mark installs an interface factory and an update
 * handler for the whole program. From then on queries on a marked message box or text edit go to
 * the classes here, while events pass through TellAsWritten, which restates their places and texts
 * before handing them on. The property does double duty: its presence is the mark, and its value
 * is the text last reported, against which the next change is worked out.
 */
#include "platform/gui/written_text_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gui/wrapped_text.h"

namespace {

// Marks a window that reads as written; it holds the text as written that assistive
// technology was last told of.
constexpr const char* kToldText = "zovuzi_toldWrittenText";

// A window with an empty text still counts as marked, since a property holding an empty string is
// valid.
bool ReadsAsWritten(const QObject* object) {
  return object != nullptr && object->property(kToldText).isValid();
}

// The text a window shows, as its text control counts its places.
QString ShownText(const QObject* object) {
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(object)) return edit->toPlainText();
  if (const auto* label = qobject_cast<const QLabel*>(object)) return label->text();
  return QString();
}

int Written(const QString& shown, int shownOffset) {
  return static_cast<int>(WrittenOffset(shown, shownOffset));
}

// A message box: its name (where it has no title) and value are its text as written.
class AlertAsWritten : public QAccessibleWidget {
 public:
  explicit AlertAsWritten(QMessageBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text t) const override {
    const auto* box = static_cast<const QMessageBox*>(widget());
    switch (t) {
      case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? AsWritten(box->text()) : name;
      }
      case QAccessible::Value:
        return AsWritten(box->text());
      case QAccessible::Help:
        return AsWritten(box->informativeText());
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

// A plain text edit whose text holds joiners: its text, and every place in it, as written.
class PlainTextAsWritten : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit PlainTextAsWritten(QPlainTextEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {
    // Only marks the cached text stale; Refresh rebuilds it at the next query, so several edits
    // between two queries cost one rebuild.
    m_changed = QObject::connect(edit->document(), &QTextDocument::contentsChanged, edit,
                                 [this] { m_current = false; });
  }
  // The lambda above holds this, and Qt can delete an interface while its edit lives on, so the
  // connection has to end with the interface.
  ~PlainTextAsWritten() override { QObject::disconnect(m_changed); }
  PlainTextAsWritten(const PlainTextAsWritten&) = delete;
  PlainTextAsWritten& operator=(const PlainTextAsWritten&) = delete;

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The result is a void pointer, so the cast to the exact base has to come first: with several
    // bases, each lies at its own address in the object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && !Edit()->isReadOnly())
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = Edit()->isReadOnly();
    s.editable = !s.readOnly;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? Text() : QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) {
      QAccessibleWidget::setText(t, text);
    } else if (!Edit()->isReadOnly()) {
      Edit()->setPlainText(text);
    }
  }

  // ---- QAccessibleTextInterface: places in the text as written.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    const QTextCursor c = Edit()->textCursor();
    if (index != 0 || !c.hasSelection()) return;
    *start = ToWritten(c.selectionStart());
    *end = ToWritten(c.selectionEnd());
  }
  int selectionCount() const override { return Edit()->textCursor().hasSelection() ? 1 : 0; }
  // The edit's cursor holds a single selection, so adding one replaces the one there is.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index != 0) return;
    // textCursor() gives a copy; nothing changes in the edit until the copy is set back.
    QTextCursor c = Edit()->textCursor();
    c.clearSelection();
    Edit()->setTextCursor(c);
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    QTextCursor c = Edit()->textCursor();
    // start becomes the anchor and end the caret, so a start after end leaves the caret at the
    // front of the selection.
    c.setPosition(ToShown(start));
    c.setPosition(ToShown(end), QTextCursor::KeepAnchor);
    Edit()->setTextCursor(c);
  }
  int cursorPosition() const override { return ToWritten(Edit()->textCursor().position()); }
  void setCursorPosition(int position) override {
    QTextCursor c = Edit()->textCursor();
    c.setPosition(ToShown(position));
    Edit()->setTextCursor(c);
  }
  QString text(int start, int end) const override {
    const QString& all = Text();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    // Bounded below by start, so a reversed range such as (5, 2) reads as empty.
    end = std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    const std::pair<int, int> at = Boundaries(offset, type);
    if (type == QAccessible::NoBoundary || at.first <= 0) return Nothing(0, start, end);
    // The unit before is the one holding the character just ahead of this unit's start.
    return Part(Boundaries(at.first - 1, type), start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    const std::pair<int, int> at = Boundaries(offset, type);
    const int count = characterCount();
    if (type == QAccessible::NoBoundary || at.second >= count) return Nothing(count, start, end);
    return Part(Boundaries(at.second, type), start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return Part(Boundaries(offset, type), start, end);
  }
  int characterCount() const override { return static_cast<int>(Text().size()); }
  QRect characterRect(int offset) const override {
    const int count = characterCount();
    if (offset < 0 || offset >= count) return QRect();
    // A cursor of its own, so that measuring does not move the user's caret.
    QTextCursor c(Edit()->document());
    c.setPosition(ToShown(offset));
    const QRect left = Edit()->cursorRect(c);
    // ToShown steps over joiners, so the right edge is the caret place of the next letter.
    c.setPosition(ToShown(offset + 1));
    const QRect right = Edit()->cursorRect(c);
    // A character at the end of a line: as wide as an average one.
    const int width = right.top() == left.top() && right.left() > left.left()
                          ? right.left() - left.left()
                          : Edit()->fontMetrics().averageCharWidth();
    return QRect(Edit()->viewport()->mapToGlobal(left.topLeft()), QSize(width, left.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint at = Edit()->viewport()->mapFromGlobal(point);
    if (!Edit()->viewport()->rect().contains(at)) return -1;
    return ToWritten(Edit()->cursorForPosition(at).position());
  }
  void scrollToSubstring(int start, int end) override {
    // The view follows the text cursor, so the range becomes the selection and replaces the
    // user's.
    setSelection(0, start, end);
    Edit()->ensureCursorVisible();
  }
  // The whole text counts as one run without attributes, whatever the offset.
  QString attributes(int offset, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    (void)offset;
    return QString();
  }

  // ---- QAccessibleEditableTextInterface: places in the text as written.
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    // Asked here too, since the edit may have become read-only after its editable interface was
    // handed out.
    if (Edit()->isReadOnly()) return;
    QTextCursor c = Edit()->textCursor();
    c.setPosition(ToShown(start));
    // Joiners inside the range go with it, as do those right before the letter at end, while those
    // before start stay. An empty range removes nothing.
    c.setPosition(ToShown(end), QTextCursor::KeepAnchor);
    c.insertText(text);
    Edit()->setTextCursor(c);
  }

 private:
  QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(widget()); }

  // The text as written, and where in the shown text its joiners stand, as of the last change.
  void Refresh() const {
    if (m_current) return;
    const QString shown = Edit()->toPlainText();
    m_joiners.clear();
    m_joinedAt.clear();
    for (qsizetype i = shown.indexOf(kWordJoiner); i >= 0; i = shown.indexOf(kWordJoiner, i + 1)) {
      // i less the joiners already found is the place as written of the letter that follows. For
      // "PC->" with joiners between its characters, m_joiners is 1, 3, 5 and m_joinedAt 1, 2, 3.
      // Both come out sorted, which the binary searches below need.
      m_joinedAt.push_back(static_cast<int>(i) - static_cast<int>(m_joiners.size()));
      m_joiners.push_back(static_cast<int>(i));
    }
    m_text = AsWritten(shown);
    m_current = true;
  }
  const QString& Text() const {
    Refresh();
    return m_text;
  }
  int ToWritten(int shown) const {
    // lower_bound counts the joiners strictly before shown: with joiners at 1, 3 and 5, place 4
    // becomes 4 - 2 = 2.
    Refresh();
    return shown -
           static_cast<int>(std::lower_bound(m_joiners.begin(), m_joiners.end(), shown) - m_joiners.begin());
  }
  // The place in the shown text just before the letter at offset (past the joiners before it).
  int ToShown(int offset) const {
    Refresh();
    // upper_bound also counts the joiners right before the letter at offset: with m_joinedAt 1, 2,
    // 3, offset 2 becomes 2 + 2 = 4, which ToWritten turns back into 2.
    offset = std::clamp(offset, 0, static_cast<int>(m_text.size()));
    return offset + static_cast<int>(std::upper_bound(m_joinedAt.begin(), m_joinedAt.end(), offset) -
                                     m_joinedAt.begin());
  }
  std::pair<int, int> Boundaries(int offset, QAccessible::TextBoundaryType type) const {
    const int count = characterCount();
    if (type == QAccessible::NoBoundary) return {0, count};
    QTextCursor c(Edit()->document());
    // Qt's helper looks for boundaries in the document itself, which holds the joiners, so the
    // offset goes in as shown and the result comes back as written.
    c.setPosition(ToShown(std::clamp(offset, 0, count)));
    const QPair<int, int> b = QAccessible::qAccessibleTextBoundaryHelper(c, type);
    return {ToWritten(b.first), ToWritten(b.second)};
  }
  QString Part(std::pair<int, int> range, int* start, int* end) const {
    *start = range.first;
    *end = range.second;
    return text(range.first, range.second);
  }
  static QString Nothing(int at, int* start, int* end) {
    *start = *end = at;
    return QString();
  }

  QMetaObject::Connection m_changed;
  // False at first, so the first query fills the caches; they are mutable because const queries
  // refill them.
  mutable bool m_current = false;
  mutable QString m_text;
  mutable std::vector<int> m_joiners;   // their places in the shown text
  mutable std::vector<int> m_joinedAt;  // the letter of the text as written each stands before
};

QAccessibleInterface* InterfaceAsWritten(const QString&, QObject* object) {
  // Null passes the request on, so unmarked windows keep Qt's own interface.
  if (!ReadsAsWritten(object)) return nullptr;
  if (auto* box = qobject_cast<QMessageBox*>(object)) return new AlertAsWritten(box);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(object)) return new PlainTextAsWritten(edit);
  return nullptr;  // a label keeps Qt's own, its name set as written
}

// The handler in place before this one, null if there was none; Mark sets it once.
QAccessible::UpdateHandler g_nextHandler = nullptr;

// On to the handler that was there before, else to the desktop's assistive technology.
void Tell(QAccessibleEvent* event) {
  if (g_nextHandler != nullptr) return g_nextHandler(event);
  // updateAccessibility calls the installed handler, which would lead from OnAccessibilityUpdate
  // back here without end, so none is installed during the call.
  const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(installed);
}

void OnAccessibilityUpdate(QAccessibleEvent* event) {
  TellAsWritten(event, Tell);
}

// Marks the window; one made before it was marked gets the interface that reads as written.
void Mark(QObject* object, const QString& told) {
  // Done once: a second installation would return OnAccessibilityUpdate as the earlier handler,
  // and Tell would then lead back to itself.
  static const bool installed = [] {
    QAccessible::installFactory(InterfaceAsWritten);
    g_nextHandler = QAccessible::installUpdateHandler(OnAccessibilityUpdate);
    return true;
  }();
  (void)installed;
  // Read before setProperty, which makes the answer yes.
  const bool marked = ReadsAsWritten(object);
  object->setProperty(kToldText, told);
  if (marked || qobject_cast<QLabel*>(object)) return;
  // The property is set by now, so an interface made by this query comes from the factory. One of
  // another class was made earlier, and deleting it lets the next query build the right one.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object);
  if (made != nullptr && dynamic_cast<AlertAsWritten*>(made) == nullptr &&
      dynamic_cast<PlainTextAsWritten*>(made) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void ReadAsWritten(QMessageBox* box) {
  Mark(box, AsWritten(box->text()));
  // The box shows its text in a child label that Qt gives this object name; the label is an
  // accessible object of its own and needs its own mark.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) ReadAsWritten(label);
}

void ReadAsWritten(QLabel* label) {
  const QString written = AsWritten(label->text());
  // The name is a copy, so this has to be called again when the label's text changes.
  label->setAccessibleName(written);
  Mark(label, written);
}

void ReadAsWritten(QPlainTextEdit* edit) {
  // A marked edit is left alone: a new told text would hide from TellAsWritten a change it has yet
  // to report.
  if (!ReadsAsWritten(edit)) Mark(edit, AsWritten(edit->toPlainText()));
}

void TellAsWritten(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& tell) {
  QObject* object = event->object();
  if (!ReadsAsWritten(object)) return tell(event);
  const QString shown = ShownText(object);
  switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated: {
      // The event's own text and place count joiners, so they are not used; the change is worked
      // out anew from the text last told and the text now.
      const QString before = object->property(kToldText).toString();
      const QString now = AsWritten(shown);
      // Stored before telling, so that an event sent from within tell is compared with the new
      // text.
      object->setProperty(kToldText, now);
      qsizetype head = 0;
      while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
      // Limited to what head leaves over, so that the two do not overlap: from "aa" to "aaa" head
      // is 2 and tail 0, which reports "a" inserted at 2. Without the limit the same letters would
      // be counted twice.
      qsizetype tail = 0;
      while (tail < before.size() - head && tail < now.size() - head &&
             before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
      const QString removed = before.mid(head, before.size() - head - tail);
      const QString inserted = now.mid(head, now.size() - head - tail);
      const int at = static_cast<int>(head);
      // The insert, remove and update events all derive from the cursor event, so one cast serves
      // the three.
      const int cursor = Written(shown, static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
      if (removed.isEmpty() && inserted.isEmpty()) return;  // only joiners came or went
      if (removed.isEmpty()) {
        // Lives only for the call, so a handler has to be done with it when tell returns.
        QAccessibleTextInsertEvent told(object, at, inserted);
        told.setCursorPosition(cursor);
        return tell(&told);
      }
      if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent told(object, at, removed);
        told.setCursorPosition(cursor);
        return tell(&told);
      }
      // Text went and came at one place: from "PC->A" to "PC->B" this reports "A" replaced by "B"
      // at 4.
      QAccessibleTextUpdateEvent told(object, at, removed, inserted);
      told.setCursorPosition(cursor);
      return tell(&told);
    }
    case QAccessible::TextCaretMoved: {
      QAccessibleTextCursorEvent told(
          object, Written(shown, static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
      return tell(&told);
    }
    case QAccessible::TextSelectionChanged: {
      const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
      QAccessibleTextSelectionEvent told(object, Written(shown, selection->selectionStart()),
                                         Written(shown, selection->selectionEnd()));
      told.setCursorPosition(Written(shown, selection->cursorPosition()));
      return tell(&told);
    }
    default:
      // Focus, state and other events go on as they came.
      return tell(event);
  }
}
