/*
 * Shows the coil flags of a CCoilStateDlg as check boxes and copies them back when the user
 * accepts. The flags are unpacked before the boxes are filled and packed after they are read;
 * until OK, the user's ticks live only in the boxes.
 */
#include "pages/gui/coil_state_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "platform/gui/modal_owner.h"
#include "platform/gui/qt_string.h"

CQtCoilStateDialog::CQtCoilStateDialog(CCoilStateDlg& coils, QWidget* parent)
    : QDialog(parent), m_coils(coils) {
  setWindowTitle(QtCaption("Set Coil State"));
  setObjectName(QStringLiteral("coilStateDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_coils.UnpackCoils();
  for (int n = 0; n < CCoilStateDlg::kCoils; ++n) {
    auto* box = new QCheckBox(QtCaption("Coil %1").arg(n), this);
    box->setObjectName(QStringLiteral("coil%1").arg(n));
    box->setChecked(m_coils.m_bCoil[n]);
    box->setEnabled(m_coils.CoilEnabled(n));
    // Fills column by column: coil 13 goes to row 5, column 1.
    grid->addWidget(box, n % 8, n / 8);
    m_boxes[static_cast<size_t>(n)] = box;
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so this connection reaches the override below, which stores the ticks
  // before closing.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CQtCoilStateDialog::accept() {
  for (int n = 0; n < CCoilStateDlg::kCoils; ++n)
    m_coils.m_bCoil[n] = m_boxes[static_cast<size_t>(n)]->isChecked();
  // Packing comes after all flags are copied and before the dialog closes, so the caller finds the
  // result ready when exec returns.
  m_coils.PackCoils();
  QDialog::accept();
}

bool RunCoilStateDialog(CCoilStateDlg& coils, QWidget* parent) {
  // Over the sheet that opens it, owned by a window that lives while it runs (a sheet open
  // during a simulation goes as the simulation ends).
  CQtCoilStateDialog dialog(coils, ModalOwner(parent));
  return dialog.exec() == QDialog::Accepted;
}
