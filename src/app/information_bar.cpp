#include "app/information_bar.h"

#include <QFontDatabase>
#include <QMimeData>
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
// an arrow's term on one line; so does what a screen reader reads of it.
class CInformationEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;
    data->setText(AsWritten(textCursor().selection().toPlainText()));
    return data;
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
