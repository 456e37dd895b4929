#include "controls/gui/date_time_sections.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

CDateTimeSections::CDateTimeSections(QDateTimeEdit* edit) : QObject(edit), m_pEdit(edit) {}

void CDateTimeSections::Attach(QDateTimeEdit* edit) {
  if (!edit || edit->findChild<CDateTimeSections*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* sections = new CDateTimeSections(edit);
  // Keys reach the field itself (its line edit hands the focus to it); clicks land
  // on the line edit.
  edit->installEventFilter(sections);
  if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(sections);
}

bool CDateTimeSections::OnKey(QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const bool movedOn = m_bMovedOn;
  m_bMovedOn = false;
  switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (modifiers != Qt::NoModifier) return false;
      const int index = m_pEdit->currentSectionIndex() + (key->key() == Qt::Key_Left ? -1 : 1);
      if (index >= 0 && index < m_pEdit->sectionCount()) m_pEdit->setCurrentSectionIndex(index);
      m_pEdit->setSelectedSection(m_pEdit->currentSection());
      return true;
    }
    case Qt::Key_Tab:
      // The section the field moved on to by itself is the one the Tab was meant for.
      if (!movedOn || modifiers != Qt::NoModifier) return false;
      m_pEdit->setSelectedSection(m_pEdit->currentSection());
      return true;
    default:
      break;
  }
  const QString text = key->text();
  if (text.size() != 1 || !text[0].isDigit() || (modifiers & ~Qt::ShiftModifier) != Qt::NoModifier)
    return false;
  // The field takes the digit; whether it then moved on to the next section is known
  // only afterwards.
  const int before = m_pEdit->currentSectionIndex();
  static_cast<QObject*>(m_pEdit)->event(event);
  m_bMovedOn = m_pEdit->currentSectionIndex() != before;
  return true;
}

bool CDateTimeSections::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pEdit) {
    if (event->type() == QEvent::KeyPress) return OnKey(event);
    if (event->type() == QEvent::FocusOut) m_bMovedOn = false;
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::MouseButtonPress) m_bMovedOn = false;
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The field places its cursor on the release; the section is chosen after that.
    // A drag that selected text of its own keeps it.
    QPointer<QDateTimeEdit> edit(m_pEdit);
    auto* line = static_cast<QLineEdit*>(watched);
    QTimer::singleShot(0, m_pEdit, [edit, line] {
      if (!edit || line->hasSelectedText() || edit->currentSection() == QDateTimeEdit::NoSection) return;
      edit->setSelectedSection(edit->currentSection());
    });
  }
  return QObject::eventFilter(watched, event);
}
