// QtMessageSink: shows the program's messages as modal message boxes.
#pragma once

#include <functional>

#include "platform/composed_text.h"
#include "platform/message_sink.h"

class QMessageBox;
class QWidget;

class QtMessageSink : public MessageSink {
 public:
  // Message boxes are owned by the window ModalOwner names (modal_owner.h), else by the
  // fallback parent.
  explicit QtMessageSink(QWidget* fallbackParent = nullptr) : m_pParent(fallbackParent) {}
  void SetFallbackParent(QWidget* parent) { m_pParent = parent; }
  int Show(const Message& m) override;
  // Fills the box as Show shows the message: its title and text as they come (in the
  // interface's language), icon, and buttons in the interface's language.
  static void Compose(QMessageBox& box, const Message& m);
  // Details go to the information window through the function (none: nowhere).
  void SetInformationWindow(std::function<void(const CComposedText&)> append);
  void AppendInformation(const CComposedText& text) override;

 private:
  QWidget* m_pParent;
  std::function<void(const CComposedText&)> m_append;
};
