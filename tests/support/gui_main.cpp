// Test main for the gui tests: one QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "properties/gui/qt_program_sheet.h"
#include "support/killed_saves.h"

namespace {

// A mouse button a test leaves held is held in the next test: the program thinks the user
// is still pressing it (it waits with what it would show until the hands are free, and a
// move becomes a drag). QTest sends a double click without the release that ends it, and a
// test may press without releasing. A test that leaves a button held fails, naming the
// buttons, and they are let go for the next test.
class HeldButtonsCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    if (held == Qt::NoButton) return;
    ADD_FAILURE() << "the test leaves mouse buttons held (0x" << std::hex << held.toInt()
                  << "): release each button it presses or double-clicks";
    QWidget anywhere;
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (held & button) QTest::mouseRelease(&anywhere, button);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The records of saves go into a state folder of the test program's own, never the
  // user's: what one program's killed saves leave is no other program's to find.
  const ScopedStateFolder state;
  QApplication app(argc, argv);
  // The program properties sheet is modal: tests that do not drive it cancel it.
  CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) { return static_cast<int>(QDialog::Rejected); };
  ::testing::InitGoogleTest(&argc, argv);
  // After the result printer: the end of a test reaches it first, while the test is current.
  ::testing::UnitTest::GetInstance()->listeners().Append(new HeldButtonsCheck);
  return RUN_ALL_TESTS();
}
