// The dialog of an element of a message-text editor, as a user opens it: a double click on
// the element in the editor's grid.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <functional>

#include "controls/gui/grid_widget.h"
#include "support/double_click.h"

// Double-clicks the element at the cell (row, col) of the editor's grid and runs act on the
// dialog that opens; act closes it. False when no dialog opened (or the grid has no such cell).
inline bool RunElementDialog(CGridWidget* grid, int row, int col, const std::function<void(QDialog*)>& act) {
  CRect r;
  if (!grid->Grid().GetCellRect(row, col, &r)) return false;
  const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ran = true;
    act(dialog);
  });
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  DoubleClick(grid->viewport(), at);
  QCoreApplication::processEvents();
  return ran;
}

// The I/O status name's dialog at the cell (row, col): act runs on the dialog and its grid of
// names; a dialog that act leaves open is cancelled.
inline bool RunStatusNameDialog(CGridWidget* grid, int row, int col,
                                const std::function<void(QDialog*, CGridWidget*)>& act) {
  return RunElementDialog(grid, row, col, [&](QDialog* dialog) {
    auto* names = dialog->findChild<CGridWidget*>("statusNameGrid");
    ASSERT_NE(names, nullptr);
    act(dialog, names);
    if (dialog->isVisible()) dialog->reject();
  });
}
