// Every text that reaches the user while a test drives the main window: the messages
// and questions (as their message boxes show them, buttons included), what goes to the
// information bar, the titles and labels of the windows as they show, the titles the
// windows take, the status bar's panes and the status tips of the commands. Check()
// lists each text that, in the Chinese interface, still holds English words beyond file
// names and paths.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/message_sink.h"

class CMainFrame;
class QWidget;

class ShownTexts : public QObject {
 public:
  struct Text {
    QString where;
    QString text;
  };

  // Watches every window of the application from now on.
  ShownTexts();
  ~ShownTexts() override;

  void Add(const QString& where, const QString& text);
  void Clear() { m_texts.clear(); }
  // What the main window shows now: the titles of its windows, its status bar's panes,
  // the commands' status tips and the whole information bar.
  void TakeFrame(CMainFrame* frame);
  const std::vector<Text>& Texts() const { return m_texts; }

  // The texts that hold English words, one a line ("where: text [words]"). A text that
  // holds one of the allowed pieces is left out; allowed[i] tells whether piece i was met.
  QStringList English(const std::vector<QString>& allowedPieces, std::vector<bool>* allowed) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeWindow(QWidget* window, const QString& where);

  std::vector<Text> m_texts;
};

// A message sink that answers as RecordingMessageSink does and hands each message, as its
// message box would show it, to the texts; what goes to the information window reaches
// the main window's information bar (once there is one).
class GatheringSink : public RecordingMessageSink {
 public:
  explicit GatheringSink(ShownTexts& texts) : m_texts(texts) {}
  int Show(const Message& m) override;
  void AppendInformation(const CComposedText& text) override;
  void SetFrame(CMainFrame* frame) { m_pFrame = frame; }

 private:
  ShownTexts& m_texts;
  CMainFrame* m_pFrame = nullptr;
};
