/*
 * Takes a password of up to eight capital letters and turns it into the device's byte form. User
 * edits go through OnTextChanged, which changes small letters to capitals and empties the field at
 * any other character. The text becomes the password only when the dialog is accepted, so Password
 * and CopyPassword are to be read after that.
 */
#include "device/gui/password_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "device/device_link.h"
#include "platform/gui/qt_string.h"
#include "platform/message_sink.h"

namespace {

// What a title bar takes beside its text: the icon, the buttons and the margins.
constexpr int kTitleBarRoom = 160;

}  // namespace

CPasswordDlg::CPasswordDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("passwordDlg");
  setWindowTitle(QtCaption("Type your password, and then press ENTER"));
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName("passwordEdit");
  m_pEdit->setEchoMode(QLineEdit::Password);
  m_pEdit->setMaxLength(8);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* form = new QFormLayout(this);
  form->addRow(QtCaption("Passowrd"), m_pEdit);
  form->addRow(buttons);
  connect(m_pEdit, &QLineEdit::textEdited, this, [this](const QString& t) { OnTextChanged(t); });
  connect(m_pEdit, &QLineEdit::returnPressed, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Cancel skips this copy, so m_strPassword keeps its earlier value, which is empty in a new
  // dialog.
  connect(this, &QDialog::accepted, this, [this] { m_strPassword = ToCString(m_pEdit->text()); });
  // The title is the dialog's instruction: the window is wide enough to show it whole
  // beside the title bar's buttons.
  const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarRoom);
}

void CPasswordDlg::OnTextChanged(const QString& text) {
  const QString upper = text.toUpper();
  for (QChar c : upper) {
    if (c < QChar('A') || c > QChar('Z')) {
      const QSignalBlocker block(m_pEdit);
      m_pEdit->clear();
      AfxMessageBox(IDS_PASSWORD_LETTERS, MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  if (upper != text) {
    // setText moves the cursor to the end, so its place is kept and put back for an edit in the
    // middle of the word.
    const int cursor = m_pEdit->cursorPosition();
    const QSignalBlocker block(m_pEdit);
    m_pEdit->setText(upper);
    m_pEdit->setCursorPosition(cursor);
  }
}

void CPasswordDlg::CopyPassword(unsigned char out[8]) const {
  // Filling first supplies the padding: "ABC" gives 0x41 0x42 0x43 and five bytes of 0xFF, an
  // empty password eight.
  for (int i = 0; i < 8; ++i) out[i] = 0xFF;
  for (int i = 0; i < m_strPassword.GetLength() && i < 8; ++i)
    out[i] = static_cast<unsigned char>(m_strPassword[i] & 0xFF);
}
