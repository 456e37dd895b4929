#include "properties/gui/qt_block_sheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSizeGrip>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/block_param_page.h"
#include "pages/gui/coil_state_dialog.h"
#include "pages/gui/grid_page_window.h"
#include "pages/gui/qt_page_dialog.h"
#include "pages/gui/qt_page_host.h"
#include "pages/ladder_operand_page.h"
#include "pages/msg_text_page.h"
#include "pages/operand_pages.h"
#include "platform/gui/help_topic.h"
#include "platform/gui/qt_string.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "properties/block_sheet.h"
#include "shell/gui/diagram_window_keys.h"
#include "shell/shell.h"

CQtBlockSheet::CQtBlockSheet(CBlockSheet& sheet, CBlockProperties* command, QWidget* parent, CShell* shell)
    : QDialog(parent), m_sheet(sheet), m_pCommand(command), m_pShell(shell) {
  InstallQtPageDialogRunner();  // the pages' own dialogs (the bit mask)
  setWindowTitle(ToQString(CaptionText(sheet.Caption())));
  setObjectName(QStringLiteral("blockSheet"));
  // The Modbus page's "Config" opens the coil states over this sheet.
  CModbusPropPage::s_runCoilDialog = [this](CCoilStateDlg& coils) { return RunCoilStateDialog(coils, this); };
  auto* layout = new QVBoxLayout(this);
  m_pTabs = new QTabWidget(this);
  m_pTabs->setUsesScrollButtons(false);  // the sheet is as wide as its tabs
  layout->addWidget(m_pTabs);
  AddTabs();
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(ToQString(UiText(1, u"OK")), QDialogButtonBox::AcceptRole);
  auto* cancel = buttons->addButton(ToQString(UiText(2, u"Cancel")), QDialogButtonBox::RejectRole);
  ok->setObjectName(QStringLiteral("sheetOK"));
  cancel->setObjectName(QStringLiteral("sheetCancel"));
  if (sheet.IsModeless()) {
    m_pApply = buttons->addButton(ToQString(UiText(12321, u"Apply")), QDialogButtonBox::ApplyRole);
    m_pApply->setObjectName(QStringLiteral("sheetApply"));
    m_pApply->setEnabled(false);
    connect(m_pApply, &QPushButton::clicked, this, &CQtBlockSheet::OnApply);
    // A sheet open during a simulation has the diagram's keys: F3 ends the simulation
    // (which closes the sheet), Ctrl+F4 closes the diagram window as File > Close does.
    if (shell) InstallDiagramWindowKeys(this, *shell);
  }
  auto* help = buttons->addButton(ToQString(UiText(9, u"Help")), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("sheetHelp"));
  connect(ok, &QPushButton::clicked, this, &CQtBlockSheet::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &CQtBlockSheet::OnHelp);
  // F1 in the sheet (and in the dialogs it opens) opens its block type's page, as Help does.
  SetWindowHelpTopic(this, sheet.HelpTopic());
  // The message-text editors' sheet is made larger by the size grip in its corner (hidden
  // while the sheet is maximised); the buttons end before the grip.
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(buttons);
  layout->addLayout(buttonRow);
  const auto& pages = sheet.Pages();
  if (std::any_of(pages.begin(), pages.end(),
                  [](CParamPage* p) { return dynamic_cast<CMessageTexts_New*>(p); })) {
    setSizeGripEnabled(true);
    if (const auto* grip = findChild<QSizeGrip*>()) buttonRow->addSpacing(grip->sizeHint().width());
  }
  ShowPage(0);
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
    // Leaving a page validates it; a refused value keeps the page in front.
    CParamPage* leaving = m_sheet.Pages()[static_cast<size_t>(m_nShown)];
    if (index != m_nShown && leaving->IsInitialised() && !leaving->UpdateData(true)) {
      const QSignalBlocker block(m_pTabs);
      m_pTabs->setCurrentIndex(m_nShown);
      return;
    }
    ShowPage(index);
  });
  if (sheet.IsModeless()) {
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
  }
}

CQtBlockSheet::~CQtBlockSheet() {
  CModbusPropPage::s_runCoilDialog = nullptr;
  // A modeless sheet leaves the command's list when its window goes.
  if (m_sheet.IsModeless() && m_pCommand) m_pCommand->CloseSheet(&m_sheet);
}

int CQtBlockSheet::ActivePage() const {
  return m_pTabs->currentIndex();
}

CQtPageHost* CQtBlockSheet::PageHost(int index) const {
  return index >= 0 && index < static_cast<int>(m_hosts.size()) ? m_hosts[static_cast<size_t>(index)]
                                                                : nullptr;
}

void CQtBlockSheet::AddTabs() {
  const auto& pages = m_sheet.Pages();
  for (CParamPage* page : pages) {
    // The analog output buttons open the program properties on a page.
    if (auto* operand = dynamic_cast<COperandPageBase*>(page); operand && m_pShell)
      operand->m_runCommand = [shell = m_pShell](UINT id, int startPage) {
        if (id == ID_PROPERTIES) return shell->OpenProgramProperties(startPage);
        shell->SendCommand(id);
      };
    auto* holder = new QWidget(m_pTabs);
    m_pTabs->addTab(holder, ToQString(CaptionText(page->m_strTitle)));
  }
  m_hosts.assign(pages.size(), nullptr);
  // Every page's controls are made now, so that the sheet takes the size of its
  // largest page once and keeps it whichever tab is chosen; a page still
  // initialises when it is first shown.
  m_built.assign(pages.size(), nullptr);
  for (size_t i = 0; i < m_built.size(); ++i) BuildPage(i);
}

void CQtBlockSheet::ShowRenewedPages() {
  // The pages shown before show again, made anew, the one in front last; the page in
  // front stays in front where the sheet still has it.
  std::vector<int> shown;
  for (size_t i = 0; i < m_hosts.size(); ++i)
    if (m_hosts[i] && static_cast<int>(i) != m_nShown) shown.push_back(static_cast<int>(i));
  const int front = m_sheet.m_nActivePage;
  // Where the user worked in the page (a key in one of its controls), the page's first
  // control takes the focus; elsewhere (the Apply button) it stays.
  const bool inPage = m_pTabs->isAncestorOf(QApplication::focusWidget());
  {
    const QSignalBlocker block(m_pTabs);
    while (m_pTabs->count() > 0) {
      QWidget* holder = m_pTabs->widget(0);
      m_pTabs->removeTab(0);
      holder->hide();
      holder->deleteLater();
    }
    AddTabs();
    for (int i : shown)
      if (i < m_pTabs->count()) ShowPage(i);
    m_pTabs->setCurrentIndex(front);
  }
  ShowPage(front);
  if (CQtPageHost* host = PageHost(front); host && inPage)
    for (QWidget* control : host->findChildren<QWidget*>())
      if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisibleTo(host)) {
        control->setFocus();
        break;
      }
}

void CQtBlockSheet::ShowPage(int index) {
  if (index < 0 || index >= static_cast<int>(m_hosts.size())) return;
  m_nShown = index;
  m_sheet.m_nActivePage = index;
  if (m_hosts[static_cast<size_t>(index)]) return;
  CParamPage* page = m_sheet.Pages()[static_cast<size_t>(index)];
  CQtPageHost* host = m_built[static_cast<size_t>(index)];
  m_hosts[static_cast<size_t>(index)] = host;
  page->Attach(host, m_sheet.Context());
  page->Initialise();
  if (page == m_sheet.TypePage()) m_sheet.RetextTypePage();
  // Changes enable Apply; a double click in the ladder operand list is OK.
  page->m_onModified = [this] { UpdateApply(); };
  if (auto* ladder = dynamic_cast<CPropPageLadIO*>(page)) ladder->m_requestOK = [this] { OnOK(); };
  UpdateApply();
}

void CQtBlockSheet::BuildPage(size_t index) {
  CParamPage* page = m_sheet.Pages()[index];
  QWidget* holder = m_pTabs->widget(static_cast<int>(index));
  auto* host = CQtPageHost::FillTab(page, holder);
  m_built[index] = host;
  AttachMessageTextGrid(page, host);  // the message-text editors' screen, which takes the size gained
  if (m_sheet.ValueBoxGrowth() > 0) {
    // Room below the template for the "Current Parameter Value" box, which the
    // type page and the pages of the same block (a weekly timer's cams) show.
    // (Two pixels more for the box's own rounding of dialog units.)
    const int grown = host->ToPixels(page->Describe().size).height() + m_sheet.ValueBoxGrowth() + 2;
    host->setMinimumHeight(std::max(host->minimumHeight(), grown));
  }
}

void CQtBlockSheet::UpdateApply() {
  if (!m_pApply) return;
  bool modified = false;
  for (CParamPage* page : m_sheet.Pages()) modified = modified || page->IsModified();
  m_pApply->setEnabled(modified);
}

void CQtBlockSheet::OnOK() {
  if (m_sheet.IsModeless()) {
    if (m_pCommand && !m_pCommand->ApplySheet(m_sheet, ActivePage(), CBlockProperties::SheetAfter::kCloses))
      return;
    close();
    return;
  }
  if (m_sheet.OnOK(ActivePage())) accept();
}

void CQtBlockSheet::OnApply() {
  const std::vector<CParamPage*> before = m_sheet.Pages();
  if (m_pCommand && m_pCommand->ApplySheet(m_sheet, ActivePage())) {
    // The sheet shows what it wrote: its caption, and the pages it made anew.
    setWindowTitle(ToQString(CaptionText(m_sheet.Caption())));
    if (m_sheet.Pages() != before) ShowRenewedPages();
  }
  UpdateApply();
}

void CQtBlockSheet::OnHelp() {
  // The ladder element sheet's Help does nothing.
  if (m_pShell && m_sheet.HelpTopic() > 0) m_pShell->ShowHelp(m_sheet.HelpTopic());
}

// ---- CQtSheetRunner -----------------------------------------------------------------

int CQtSheetRunner::RunModal(CBlockSheet& sheet) {
  CQtBlockSheet dialog(sheet, m_pCommand, m_pParent, m_pShell);
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CQtSheetRunner::OpenModeless(CBlockSheet& sheet) {
  auto* dialog = new CQtBlockSheet(sheet, m_pCommand, m_pParent, m_pShell);
  dialog->show();
  return true;
}
