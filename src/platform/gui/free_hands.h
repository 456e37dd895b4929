// What comes to the user while the program goes on (a paste whose data another program
// sent, what a wait for another process came to) is given only when the user's hands are
// free: no dialog (it may be editing the document) or menu is open, no drag under way.
#pragma once

#include <QObject>
#include <functional>

// Whether the user's hands are free now.
bool HandsFree();

// Calls recheck (from the event loop) after each event that may have freed the user's
// hands: a window hidden or closed (a dialog, a menu), a mouse button released, a window
// activated.
class FreeHandsWatch : public QObject {
 public:
  FreeHandsWatch(QObject* parent, std::function<void()> recheck);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> m_recheck;
};
