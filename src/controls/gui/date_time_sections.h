// Date and time fields that take typed digits where the user clicks.
//
// A QDateTimeEdit rejects a digit typed into a section whose digits are all there
// ("2026" with the cursor inside it): the section would run over. A click into a
// field of ours therefore selects the section under the pointer, as the date and
// time pickers of the desktop do, so that typing replaces it ("2027" over the year)
// and the field moves on to the next section once this one is full.
//
// The keys follow the same rule: Left and Right select the section before or after
// the current one, which then takes the digits typed next (the field's own keys
// would only move the cursor, and digits typed at it run the section over). A
// section filled by typing moves on by itself; a Tab pressed right after that
// stays in the section the field moved to instead of skipping it, so that "08",
// Tab, "30", Tab, "45" gives 08:30:45.
#pragma once

#include <QObject>

class QDateTimeEdit;

class CDateTimeSections : public QObject {
  Q_OBJECT

 public:
  // Makes the field select the section the user clicks into or moves to. The helper
  // belongs to the field and goes with it.
  static void Attach(QDateTimeEdit* edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CDateTimeSections(QDateTimeEdit* edit);
  // A key press of the field; true when it was handled here.
  bool OnKey(QEvent* event);

  QDateTimeEdit* m_pEdit;
  // The last key typed filled a section and the field moved on to the next one.
  bool m_bMovedOn = false;
};
