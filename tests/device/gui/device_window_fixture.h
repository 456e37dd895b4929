// Block sheets and the device commands through the real main window, with the test
// device simulator on the port PC->Device and Device->PC choose, and the test folder's
// files written and read as bytes.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <vector>

#include "device/gui/device_controller.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_program_sheet.h"
#include "properties/gui/sheet_window_fixture.h"
#include "support/device_simulator.h"

class DeviceWindowTest : public SheetWindowTest {
 protected:
  void SetUp() override {
    SheetWindowTest::SetUp();
    m_device = m_frame->GetDeviceController();
    ASSERT_NE(m_device, nullptr);
    m_device->Link().SetTimeScale(0.1);
    m_device->Link().SetPeerIdleCheck([this] { return m_sim.Idle(); });
    m_device->SetPortChooser([this](const std::string&) { return m_sim.PortPath(); });
    m_sim.SetIdentity(0x51, 0x88, 0xC100);
    // An uploaded diagram opens without the program properties.
    CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) {
      return static_cast<int>(QDialog::Rejected);
    };
  }
  void TearDown() override {
    g_CurrentModelCode = 0x5188;
    SheetWindowTest::TearDown();
  }

  void Write(const QString& name, const std::vector<BYTE>& bytes) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  std::vector<BYTE> Read(const QString& name) {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  }
  CChildFrame* ActiveChild() { return dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow()); }

  // Opens the file in the main window: its view (null where none opened), what the opening
  // said in m_sink.
  CZaradView* Open(const QString& name) {
    m_sink.Clear();
    EXPECT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
    CChildFrame* child = ActiveChild();
    if (!child) return nullptr;
    QCoreApplication::processEvents();
    return child->GetActiveView();
  }
  // The same, where the opening says nothing and leaves the diagram unmarked.
  CZaradView* OpenAsFiled(const QString& name) {
    CZaradView* view = Open(name);
    if (!view) return nullptr;
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_FALSE(view->GetDocument()->IsModified());
    return view;
  }

  // PC->Device of the active diagram, then Device->PC: both say nothing; the diagram read
  // back is then the active one.
  void SendThenReadBack() {
    m_sink.Clear();
    m_frame->SendCommand(ID_PC_TO_DEVICE);
    RunPosted();
    ASSERT_EQ(m_sim.LastEndSuccess(), 1) << Shown();
    ASSERT_TRUE(m_sink.messages().empty()) << Shown();
    m_sim.ClearRequests();
    m_frame->SendCommand(ID_DEVICE_TO_PC);
    RunPosted();
    ASSERT_TRUE(m_sink.messages().empty()) << Shown();
  }
  void RunPosted() {
    QCoreApplication::processEvents();
    while (m_device->Link().IsBusy()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  DeviceSimulator m_sim;
  CDeviceController* m_device = nullptr;
};
