// Test main for the gui tests: one QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "properties/gui/qt_program_sheet.h"
#include "support/killed_saves.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The records of saves go into a state folder of the test program's own, never the
  // user's: what one program's killed saves leave is no other program's to find.
  const ScopedStateFolder state;
  QApplication app(argc, argv);
  // The program properties sheet is modal: tests that do not drive it cancel it.
  CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) { return static_cast<int>(QDialog::Rejected); };
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
