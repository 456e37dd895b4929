// Date and time fields that take typed digits where the user clicks.
//
// A QDateTimeEdit rejects a digit typed into a section whose digits are all there
// ("2026" with the cursor inside it): the section would run over. A click into a
// field of ours therefore selects the section under the pointer, as the date and
// time pickers of the desktop do, so that typing replaces it ("2027" over the year)
// and the field moves on to the next section once this one is full.
#pragma once

#include <QObject>

class QDateTimeEdit;

class CDateTimeSections : public QObject {
  Q_OBJECT

 public:
  // Makes the field select the section the user clicks into. The helper belongs to the
  // field and goes with it.
  static void Attach(QDateTimeEdit* edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CDateTimeSections(QDateTimeEdit* edit);
  QDateTimeEdit* m_pEdit;
};
