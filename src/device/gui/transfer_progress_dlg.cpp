/*
 * Shows a transfer's progress as a bar, a line of text and a title that names the direction.
 * OnTransferProgress drives all three from the percentage and phase it is given. Cancelling hides
 * the window and does not stop the transfer.
 */
#include "device/gui/transfer_progress_dlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "device/device_link.h"
#include "platform/composed_text.h"
#include "platform/gui/qt_string.h"
#include "platform/string_table.h"

CTransferProgressDlg::CTransferProgressDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("transferProgressDlg");
  setWindowTitle(QtCaption("PC-->PLC"));
  setModal(false);
  auto* text = new QLabel(QtCaption("Data is transferring..."), this);
  m_pBar = new QProgressBar(this);
  m_pBar->setObjectName("progressBar");
  m_pBar->setRange(0, 100);
  m_pLine = new QLabel(this);
  m_pLine->setObjectName("statusLine");
  // A bar with no value yet reports its minimum less one, here -1, so the line starts from 0.
  m_pLine->setText(
      ToQString(TableText(u"Writing Program - %d%", m_pBar->value() < 0 ? 0 : m_pBar->value()).Shown()));
  auto* ok = new QPushButton(QtCaption("Ok"), this);
  ok->hide();
  connect(ok, &QPushButton::clicked, this, &CTransferProgressDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(m_pBar);
  layout->addWidget(m_pLine);
  resize(300, 120);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Half of the 300 x 120 size is taken off, which centres the window.
    move(screen->size().width() / 2 - 150, screen->size().height() / 2 - 60);
  }
}

void CTransferProgressDlg::OnTransferProgress(int percent, int phase) {
  // The phase is kept even when it is unknown; the title, bar and line then stay as they were.
  m_nPhase = phase;
  const char16_t* format = nullptr;
  UINT caption = IDS_PC_TO_DEVICE;
  switch (phase) {
    case kPhaseOther:
      format = u"It's writing or Factory Resetting - %d%";
      break;
    case kPhaseUpload:
      format = u"UpLoading Program - %d%";
      caption = IDS_DEVICE_TO_PC;
      break;
    case kPhaseDownload:
      format = u"DownLoading Program - %d%";
      break;
    default:
      return;
  }
  setWindowTitle(ToQString(LoadString(caption)));
  m_pBar->setValue(std::clamp(percent, 0, 100));
  m_pLine->setText(ToQString(TableText(format, percent).Shown()));
}

void CTransferProgressDlg::reject() {
  // The link runs on: a cancel only closes the window (the operation code 85 is ignored).
  hide();
}
