/*
 * Gathers the texts the program shows during a GUI test and picks out those that still hold
 * English words. An event filter on the application records windows, tips and title changes as
 * they happen, TakeFrame reads what the main window holds at the moment of the call, and
 * GatheringSink adds the messages. They all go through Add into one list, which English then
 * filters, so the frame's texts are judged only if TakeFrame ran first.
 */
#include "app/gui/chinese/shown_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextDocumentFragment>

#include "app/information_bar.h"
#include "app/main_frame.h"
#include "app/qt_message_sink.h"
#include "controls/gui/pane_status_bar.h"
#include "controls/gui/popup_tip_wnd.h"
#include "platform/gui/qt_string.h"
#include "platform/string_table.h"
#include "support/english_words.h"

namespace {

// The text a label shows: rich text without its markup.
QString Plain(const QString& text) {
  return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Drops the mnemonic marker, which would otherwise sit inside a word: "E&xit" becomes "Exit".
QString Shown(QString text) {
  text.remove(QLatin1Char('&'));
  return text;
}

}  // namespace

ShownTexts::ShownTexts() {
  // A filter on the application object sees the events of every object in the GUI thread, so
  // windows need no registering. The application must exist before this object and outlive it.
  qApp->installEventFilter(this);
}

ShownTexts::~ShownTexts() {
  qApp->removeEventFilter(this);
}

void ShownTexts::Add(const QString& where, const QString& text) {
  if (text.trimmed().isEmpty()) return;
  // A repeat counts only if both place and text match; the same text from another place is a
  // second entry. First-met order is kept.
  for (const Text& t : m_texts)
    if (t.where == where && t.text == text) return;
  m_texts.push_back({where, text});
}

void ShownTexts::TakeWindow(QWidget* window, const QString& where) {
  Add(where + QStringLiteral(" title"), window->windowTitle());
  // The texts a dialog says (a box's message, a progress note); the captions of the
  // controls are the layout check's.
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->isVisibleTo(window) && !label->text().isEmpty())
      Add(where + QStringLiteral(" \"") + window->windowTitle() + QStringLiteral("\""), Plain(label->text()));
  if (auto* box = qobject_cast<QMessageBox*>(window))
    for (QAbstractButton* button : box->buttons())
      Add(where + QStringLiteral(" button"), Shown(button->text()));
}

bool ShownTexts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Tips are tested before windows, since a tip that is itself a window would otherwise be
    // recorded by its title and labels instead of GetText().
    if (auto* tip = qobject_cast<CPopupTipWnd*>(watched); tip && event->type() == QEvent::Show) {
      Add(QStringLiteral("tip"), ToQString(tip->GetText()));
    } else if (widget && widget->isWindow()) {
      if (event->type() == QEvent::Show)
        TakeWindow(widget, QStringLiteral("window"));
      else
        Add(QStringLiteral("window title"), widget->windowTitle());
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(watched);
               sub && event->type() == QEvent::WindowTitleChange) {
      // A subwindow inside an MDI area is not a window to isWindow(), so its title change needs
      // this branch.
      Add(QStringLiteral("diagram window title"), sub->windowTitle());
    }
  }
  // The base returns false, so the event still reaches its receiver and watching changes nothing.
  return QObject::eventFilter(watched, event);
}

void ShownTexts::TakeFrame(CMainFrame* frame) {
  if (!frame) return;
  Add(QStringLiteral("main window title"), frame->windowTitle());
  if (QMdiArea* area = frame->MdiArea())
    for (QMdiSubWindow* sub : area->subWindowList())
      Add(QStringLiteral("diagram window title"), sub->windowTitle());
  if (CPaneStatusBar* bar = frame->GetStatusBar()) {
    for (int i = 0; i < bar->GetCount(); ++i)
      Add(QStringLiteral("status bar pane %1").arg(i), ToQString(bar->GetPaneText(i)));
    Add(QStringLiteral("status bar"), bar->currentMessage());
  }
  for (QAction* action : frame->findChildren<QAction*>())
    Add(QStringLiteral("status tip of \"%1\"").arg(Shown(action->text())), action->statusTip());
  // Split into lines so that each is judged alone and repeated lines collapse in Add.
  if (CInformationBar* info = frame->GetInfoBar())
    for (const QString& line : info->Edit()->toPlainText().split(QLatin1Char('\n')))
      Add(QStringLiteral("information bar"), line);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) Add(QStringLiteral("window title"), w->windowTitle());
}

QStringList ShownTexts::English(const std::vector<QString>& allowedPieces, std::vector<bool>* allowed) const {
  allowed->assign(allowedPieces.size(), false);
  QStringList out;
  for (const Text& t : m_texts) {
    const std::vector<std::u16string> words = EnglishWordsIn(ToCString(t.text));
    if (words.empty()) continue;
    bool known = false;
    // There is no break, because each piece found must be flagged: a text holding pieces 0 and 2
    // sets both flags. Texts without English words were skipped above, so a piece met only in
    // those stays false.
    for (size_t i = 0; i < allowedPieces.size(); ++i)
      if (t.text.contains(allowedPieces[i])) known = (*allowed)[i] = true;
    if (known) continue;
    QStringList list;
    for (const std::u16string& w : words) list << QString::fromStdU16String(w);
    out << QStringLiteral("%1: \"%2\" [%3]").arg(t.where, t.text, list.join(QLatin1Char(' ')));
  }
  return out;
}

int GatheringSink::Show(const Message& m) {
  QMessageBox box;
  // This box is composed but not shown, so the event filter gets no Show event from it and its
  // texts are taken here.
  QtMessageSink::Compose(box, m);
  m_texts.Add(QStringLiteral("message title"), box.windowTitle());
  m_texts.Add(QStringLiteral("message"), box.text());
  for (QAbstractButton* button : box.buttons())
    m_texts.Add(QStringLiteral("message button"), Shown(button->text()));
  return RecordingMessageSink::Show(m);
}

void GatheringSink::AppendInformation(const CComposedText& text) {
  RecordingMessageSink::AppendInformation(text);
  // With a frame set, the text lands in its information bar, where TakeFrame can read it later.
  if (m_pFrame) {
    m_pFrame->AppendInformation(text);
    return;
  }
  // Said before the main window stands (at the start): as its information bar shows it.
  for (const QString& line : ToQString(text.Shown()).split(QLatin1Char('\n')))
    m_texts.Add(QStringLiteral("information bar"), line);
}
