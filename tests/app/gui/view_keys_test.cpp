// The diagram view's own keys in the running editor: F3 (Simulation), Ctrl+F4
// (close the window), F5 (Connect), F9 (Insert Comments) and F11 (Cut/Join)
// act in every tool mode, typed into the main window as a user types them,
// and a wire in progress is given up first, as Escape gives it up.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "platform/resource_ids.h"
#include "shell_fixture.h"
#include "support/wait_for.h"

namespace {

// A diagram of an input, an AND and an output, wired by the Connect tool's
// two wires as a user draws them.
struct Diagram {
  CChildFrame* child = nullptr;
  CZaradView* view = nullptr;
  std::vector<CBlockObj*> blocks;  // I, AND, Q
};

struct Mode {
  const char* name;
  int mode;   // the tool mode the key is typed in
  bool wire;  // with a wire in progress (the left button held on its way)
};

struct Key {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

class ViewKeysTest : public DiagramShellTest {
 protected:
  static void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
  static void Click(QWidget* w, QPoint pos) {
    Mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
  }
  // A client point over a pin of a block.
  static QPoint PinPoint(CZaradView* view, const CBlockObj* b, int pin) {
    for (int y = b->m_ptPos.y; y < b->m_ptPos.y + b->m_nHeight; ++y)
      for (int x = b->m_ptPos.x - 20; x < b->m_ptPos.x + b->m_nWidth + 20; ++x)
        if (b->HitTest(CPoint(x, y)) == pin) {
          const CPoint c = view->Core().DiagramToClient(CPoint(x, y));
          return QPoint(c.x, c.y);
        }
    ADD_FAILURE() << "no point over pin " << pin;
    return QPoint();
  }
  // A new function-block diagram with an input, an AND and an output placed from the
  // palette, and the Connect tool's two wires between them; in Selection mode.
  Diagram Draw();
  // Puts the view into the tool mode as a user does.
  void Enter(const Diagram& d, int mode);
};

Diagram ViewKeysTest::Draw() {
  Diagram d;
  m_frame->SendCommand(ID_FILE_NEW);
  d.child = ActiveChild();
  if (!d.child) return d;
  d.view = d.child->GetActiveView();
  QWidget* viewport = d.view->viewport();
  QCoreApplication::processEvents();
  int x = 150;
  for (int type : {kTypeInput, kTypeAnd, kTypeOutput}) {
    m_frame->OnPalettePick(MODE_PLACE_BLOCK, type);
    Click(viewport, QPoint(x, 150));
    x += 150;
  }
  CZaradDoc* doc = d.child->GetDocument();
  d.blocks.assign(doc->m_blocks.begin(), doc->m_blocks.end());
  EXPECT_EQ(d.blocks.size(), 3u);
  if (d.blocks.size() != 3) return Diagram{};
  EXPECT_TRUE(m_frame->SendCommand(ID_CONNECT));
  for (int k = 0; k < 2; ++k) {
    const QPoint from = PinPoint(d.view, d.blocks[k], kFirstOutputPin);
    const QPoint to = PinPoint(d.view, d.blocks[k + 1], 0);
    Mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  EXPECT_EQ(doc->m_connections.GetCount(), 2);
  EXPECT_TRUE(m_frame->SendCommand(ID_SELECTION));
  m_frame->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
  d.view->setFocus();
  return d;
}

void ViewKeysTest::Enter(const Diagram& d, int mode) {
  switch (mode) {
    case MODE_PLACE_BLOCK:
      m_frame->OnPalettePick(MODE_PLACE_BLOCK, kTypeAnd);
      break;
    case MODE_CONNECT:
      EXPECT_TRUE(m_frame->SendCommand(ID_CONNECT));
      break;
    case MODE_INSERT_COMMENT:
      EXPECT_TRUE(m_frame->SendCommand(ID_INSERT_COMMENTS));
      break;
    case MODE_CUT_JOIN:
      EXPECT_TRUE(m_frame->SendCommand(ID_CUT_JOIN_CONNECTION));
      break;
    case MODE_SIMULATION:
      EXPECT_TRUE(m_frame->SendCommand(ID_SIMULATION));
      break;
    default:
      break;
  }
  QCoreApplication::processEvents();
}

TEST_F(ViewKeysTest, EveryViewKeyActsInEveryToolModeAndGivesUpTheWireInProgress) {
  const Mode modes[] = {{"Selection", MODE_SELECT, false},
                        {"Place Block", MODE_PLACE_BLOCK, false},
                        {"Place Block, a wire", MODE_PLACE_BLOCK, true},
                        {"Connect", MODE_CONNECT, false},
                        {"Connect, a wire", MODE_CONNECT, true},
                        {"Insert Comments", MODE_INSERT_COMMENT, false},
                        {"Cut/Join", MODE_CUT_JOIN, false},
                        {"Simulation", MODE_SIMULATION, false}};
  const Key keys[] = {{"F3", Qt::Key_F3, Qt::NoModifier},
                      {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier},
                      {"F5", Qt::Key_F5, Qt::NoModifier},
                      {"F9", Qt::Key_F9, Qt::NoModifier},
                      {"F11", Qt::Key_F11, Qt::NoModifier}};
  std::string wrong;
  for (const Key& key : keys) {
    for (const Mode& m : modes) {
      const std::string cell = std::string(key.name) + " in " + m.name;
      SCOPED_TRACE(cell);
      Diagram d = Draw();
      ASSERT_NE(d.view, nullptr);
      CDiagramEditor& core = d.view->Core();
      QWidget* viewport = d.view->viewport();
      CZaradDoc* doc = d.child->GetDocument();
      Enter(d, m.mode);
      ASSERT_EQ(core.GetEditMode(), m.mode);
      QPoint held;
      if (m.wire) {
        // A third wire from the input's output, on its way over empty space.
        held = PinPoint(d.view, d.blocks[0], kFirstOutputPin);
        Mouse(viewport, QEvent::MouseButtonPress, held, Qt::LeftButton, Qt::LeftButton);
        held += QPoint(60, 120);
        Mouse(viewport, QEvent::MouseMove, held, Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(core.IsWireInProgress());
      }
      const int wires = doc->m_connections.GetCount();
      const QPointer<CChildFrame> child = d.child;
      if (key.modifiers & Qt::ControlModifier) m_sink.QueueAnswer(IDNO);  // no save
      // Typed into the main window, as a user types: it goes to the focus.
      QTest::keyClick(m_frame->windowHandle(), key.key, key.modifiers);
      // The view posts the key's command: it runs from the event loop.
      const bool acted = WaitUntil(
          [&] {
            QCoreApplication::processEvents();
            if (key.key == Qt::Key_F4) return child.isNull();
            const bool simulating = child->IsSimulating();
            const int mode = core.GetEditMode();
            switch (key.key) {
              case Qt::Key_F3:
                return m.mode == MODE_SIMULATION ? !simulating && mode == MODE_SELECT : simulating;
              case Qt::Key_F5:
                return !simulating && mode == (m.mode == MODE_CONNECT ? MODE_SELECT : MODE_CONNECT);
              case Qt::Key_F9:
                return !simulating &&
                       mode == (m.mode == MODE_INSERT_COMMENT ? MODE_SELECT : MODE_INSERT_COMMENT);
              default:
                return !simulating && mode == (m.mode == MODE_CUT_JOIN ? MODE_SELECT : MODE_CUT_JOIN);
            }
          },
          10000);
      if (!acted) {
        wrong += cell + " (mode " + (child ? std::to_string(core.GetEditMode()) : "-") + "); ";
      }
      // Nothing said, but for the question whether to save what closes.
      EXPECT_EQ(m_sink.messages().size(), key.key == Qt::Key_F4 ? 1u : 0u) << Shown();
      EXPECT_EQ(m_sink.pending_answers(), 0u);
      m_sink.Clear();
      if (child) {
        // The wire given up: the release finds none to finish, and none was made.
        EXPECT_FALSE(core.IsWireInProgress());
        if (m.wire) Mouse(viewport, QEvent::MouseButtonRelease, held, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(doc->m_connections.GetCount(), wires);
        if (child->IsSimulating()) m_frame->SendCommand(ID_SIMULATION);
        child->SetModifiedFlag(false);
        m_frame->SendCommand(ID_FILE_CLOSE);
      }
      Flush();
      ASSERT_EQ(DocCount(), 0);
    }
  }
  EXPECT_EQ(wrong, "") << "the keys that did not act";
}

}  // namespace
