#include "app/information_bar.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "platform/gui/qt_string.h"
#include "platform/gui/wrapped_text.h"
#include "platform/gui/written_text_access.h"
#include "platform/resource_ids.h"

namespace {

// The log's edit: what the user copies, cuts or drags out of it (and the selection X11
// offers to a middle click) reads as the log was written, without the joiners that keep
// an arrow's term on one line; so does what a screen reader reads of it. The joiners are no
// places the user sees: a double click selects the word of the log as written (on "->" the
// arrow, not the joiner between its letters), and a key that moves the caret (or the end of
// the selection) a character at a time passes over them.
class CInformationEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;
    data->setText(AsWritten(textCursor().selection().toPlainText()));
    return data;
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton) return;
    // The edit would take the joiners for the ends of words (on the left half of the "-" of
    // "PC->Device" it selects "PC", on its right half the joiner alone).
    QTextCursor c = textCursor();
    const auto [first, last] =
        ShownWordAt(toPlainText(), cursorForPosition(e->position().toPoint()).position());
    if (last <= first) return;
    c.setPosition(static_cast<int>(first));
    c.setPosition(static_cast<int>(last), QTextCursor::KeepAnchor);
    setTextCursor(c);
    // Offered to a middle click as a double click offers a word.
    if (QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool byCharacter =
        e->matches(QKeySequence::MoveToNextChar) || e->matches(QKeySequence::MoveToPreviousChar) ||
        e->matches(QKeySequence::SelectNextChar) || e->matches(QKeySequence::SelectPreviousChar);
    int before = textCursor().position();
    QPlainTextEdit::keyPressEvent(e);
    if (!byCharacter) return;
    // A joiner stands between two letters: one more step reaches the next of them.
    for (int step = 0; step < 2; ++step) {
      const int after = textCursor().position();
      if (after == before || HoldsWrittenText(toPlainText(), before, after)) return;
      before = after;
      QPlainTextEdit::keyPressEvent(e);
    }
  }
};

}  // namespace

CInformationBar::CInformationBar(QWidget* parent) : QDockWidget(QtCaption("Infomation Window"), parent) {
  setObjectName("infoBar");
  setAllowedAreas(Qt::AllDockWidgetAreas);
  m_wndEdit = new CInformationEdit(this);
  m_wndEdit->setObjectName(QString("edit%1").arg(ID_INFO_BAR));
  ReadAsWritten(m_wndEdit);
  m_wndEdit->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  m_wndEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_wndEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_wndEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Lets the newest lines scroll up to the top of the window.
  m_wndEdit->setCenterOnScroll(true);
  setWidget(m_wndEdit);
}

CInformationBar::~CInformationBar() = default;

void CInformationBar::AppendText(const CString& text) {
  // The edit keeps plain line feeds: "\r\n" and the doubled "\r\r\n" both end a line. It
  // wraps its lines: a term an arrow joins stays on one.
  QString add = WithArrowTermsWhole(ToQString(text));
  add.replace("\r\r\n", "\n");
  add.replace("\r\n", "\n");
  QString all = m_wndEdit->toPlainText();
  all += add;
  m_wndEdit->setPlainText(all);
  const int lines = m_wndEdit->document()->blockCount();
  QScrollBar* bar = m_wndEdit->verticalScrollBar();
  bar->setValue(0);
  bar->setValue(std::min(bar->maximum(), std::max(0, lines - 4)));
}

CString CInformationBar::GetText() const {
  QString all = AsWritten(m_wndEdit->toPlainText());
  all.replace("\n", "\r\n");
  return ToCString(all);
}

int CInformationBar::FirstVisibleLine() const {
  return m_wndEdit->verticalScrollBar()->value();
}
