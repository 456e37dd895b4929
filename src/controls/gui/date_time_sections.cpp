#include "controls/gui/date_time_sections.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

CDateTimeSections::CDateTimeSections(QDateTimeEdit* edit) : QObject(edit), m_pEdit(edit) {}

void CDateTimeSections::Attach(QDateTimeEdit* edit) {
  if (!edit || edit->findChild<CDateTimeSections*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* sections = new CDateTimeSections(edit);
  if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(sections);
}

bool CDateTimeSections::eventFilter(QObject* watched, QEvent* event) {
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
