#include "shell/gui/diagram_window_keys.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include "platform/resource_ids.h"
#include "shell/document_window.h"
#include "shell/shell.h"

DocumentWindow* DiagramWindowHolding(const CShell& shell, const QWidget* window) {
  const std::vector<DocumentWindow*> windows = shell.GetDocumentWindows();
  for (const QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget())
    for (DocumentWindow* diagram : windows)
      if (diagram->GetWidget() == w) return diagram;
  return nullptr;
}

void InstallDiagramWindowKeys(QWidget* window, CShell& shell) {
  // Run from the main window's event loop once the key's handling is over: what they
  // close takes the window the key came from with it.
  QWidget* main = shell.MainWindow();
  const QPointer<QWidget> from(window);
  auto* simulation = new QShortcut(QKeySequence(Qt::Key_F3), window);
  simulation->setObjectName(QStringLiteral("diagramWindowF3"));
  QObject::connect(
      simulation, &QShortcut::activated, main,
      [&shell, from] {
        DocumentWindow* diagram = DiagramWindowHolding(shell, from);
        if (!diagram) return;
        // The simulation of this diagram, whichever diagram window is active.
        if (shell.GetActiveDocumentWindow() != diagram) shell.ActivateDocumentWindow(diagram);
        shell.SendCommand(ID_SIMULATION);
      },
      Qt::QueuedConnection);
  auto* closing = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), window);
  closing->setObjectName(QStringLiteral("diagramWindowCtrlF4"));
  QObject::connect(
      closing, &QShortcut::activated, main,
      [&shell, from] {
        if (DocumentWindow* diagram = DiagramWindowHolding(shell, from)) shell.CloseDocumentWindow(diagram);
      },
      Qt::QueuedConnection);
}
