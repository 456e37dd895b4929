// Test main for the gui tests: one QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "properties/gui/qt_program_sheet.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The records of saves go into a state folder of the test program's own, never the
  // user's: what one program's killed saves leave is no other program's to find.
  std::string state = (std::filesystem::temp_directory_path() / "zovuzi-test-state-XXXXXX").string();
  if (mkdtemp(state.data())) setenv("XDG_STATE_HOME", state.c_str(), 1);
  QApplication app(argc, argv);
  // The program properties sheet is modal: tests that do not drive it cancel it.
  CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) { return static_cast<int>(QDialog::Rejected); };
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(state, ec);
  return result;
}
