// Test main for the checks that need a real X server: one QApplication on the xcb
// platform of the display that run_on_xvfb.sh starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "properties/gui/qt_program_sheet.h"
#include "support/killed_saves.h"
#include "x11/clipboard_owner.h"

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "skipped: no X display (run through tests/x11/run_on_xvfb.sh)\n");
    return 77;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Started again as another program that holds the clipboard.
  if (const int owner = RunClipboardOwner(argc, argv); owner >= 0) return owner;
  // The records of saves go into a state folder of the test program's own, never the user's.
  const ScopedStateFolder state;
  QApplication app(argc, argv);
  CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) { return static_cast<int>(QDialog::Rejected); };
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
