// CColumnsEdit: a read-only box of lines, each either a text of its own or a label and its
// value separated by tabs (a run of tabs separates them once). The values stand in one
// column, a gap right of the widest label that has its value beside it; a value that does
// not fit right of that column starts on the line below its label and takes the whole
// width. The layout follows the box's width and font, so that the columns line up in any
// language without padding in the text.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class CColumnsEdit : public QPlainTextEdit {
 public:
  explicit CColumnsEdit(QWidget* parent = nullptr);

  // The lines to show ("\r\n" or "\n" between them).
  void SetColumnsText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Lay();

  QString m_text;
};
