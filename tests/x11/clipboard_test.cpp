// Pasting what another program holds on the clipboard, on a real X server: the
// data of another program comes through the X server, in pieces when it is large;
// a payload larger than any selection is refused by the size its owner announces
// before a byte of it comes, and where the owner says no size (xclip), once more
// than the limit has come. Nothing that did not arrive is called damaged. While the
// paste waits for the other program the window goes on: it answers the window
// manager and draws itself, its diagram takes no edit, Escape and closing end the
// wait, and a payload that comes under a dialog pastes once the dialog is gone.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/gui/shell_fixture.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/diagram_limits.h"
#include "model/zarad_doc.h"
#include "platform/gui/clipboard_fetch.h"
#include "platform/resource_ids.h"
#include "support/diagram_builder.h"
#include "support/wait_for.h"
#include "support/window_mark.h"
#include "x11/x11_input.h"

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// What the window manager does to a window, on a connection of the test's own: it
// asks whether the window's program is alive (_NET_WM_PING; the program answers to
// the root window), and a window moved away from it leaves a part of it to be drawn
// again (painted over here, then told with an Expose event).
class WindowManagerSide {
 public:
  WindowManagerSide() : m_c(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    // The answer goes to the root window for those who listen to its structure (or
    // to that of its children, as Qt's earlier versions send it).
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &events);
    m_protocols = Atom("WM_PROTOCOLS");
    m_ping = Atom("_NET_WM_PING");
    m_delete = Atom("WM_DELETE_WINDOW");
  }
  ~WindowManagerSide() { xcb_disconnect(m_c); }
  WindowManagerSide(const WindowManagerSide&) = delete;
  WindowManagerSide& operator=(const WindowManagerSide&) = delete;

  // True once the window's program has answered a ping.
  bool Ping(xcb_window_t window) {
    const uint32_t stamp = 0x5EED0000u + ++m_pings;
    Protocol(window, m_ping, stamp);
    bool answered = false;
    return WaitUntil(
        [&] {
          while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(e);
            answered =
                answered || ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->window == m_root &&
                             message->data.data32[0] == m_ping && message->data.data32[1] == stamp);
            std::free(e);
          }
          return answered;
        },
        60000);
  }

  // Paints over a part of the window and tells its program so; true once the
  // program has drawn it again.
  bool DamageAndWaitForRepaint(xcb_window_t window, const QRect& part) {
    constexpr uint32_t kMagenta = 0xFF00FF;
    const xcb_gcontext_t gc = xcb_generate_id(m_c);
    xcb_create_gc(m_c, gc, window, XCB_GC_FOREGROUND, &kMagenta);
    const xcb_rectangle_t r{static_cast<int16_t>(part.x()), static_cast<int16_t>(part.y()),
                            static_cast<uint16_t>(part.width()), static_cast<uint16_t>(part.height())};
    xcb_poly_fill_rectangle(m_c, window, gc, 1, &r);
    xcb_free_gc(m_c, gc);
    const QPoint middle = part.center();
    if (Pixel(window, middle) != kMagenta) return false;  // the paint did not take
    xcb_expose_event_t expose = {};
    expose.response_type = XCB_EXPOSE;
    expose.window = window;
    expose.x = r.x;
    expose.y = r.y;
    expose.width = r.width;
    expose.height = r.height;
    xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&expose));
    xcb_flush(m_c);
    return WaitUntil([&] { return Pixel(window, middle) != kMagenta; }, 60000);
  }

  // The window manager's close button.
  void Close(xcb_window_t window) { Protocol(window, m_delete, XCB_CURRENT_TIME); }

 private:
  xcb_atom_t Atom(const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  void Protocol(xcb_window_t window, xcb_atom_t protocol, uint32_t stamp) {
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_protocols;
    message.data.data32[0] = protocol;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window;
    xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_c);
  }
  uint32_t Pixel(xcb_window_t window, QPoint at) {
    const Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(at.x()),
                          static_cast<int16_t>(at.y()), 1, 1, ~0u),
            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 4) return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
    return pixel & 0xFFFFFF;
  }

  xcb_connection_t* m_c;
  xcb_window_t m_root = XCB_WINDOW_NONE;
  xcb_atom_t m_protocols = XCB_ATOM_NONE;
  xcb_atom_t m_ping = XCB_ATOM_NONE;
  xcb_atom_t m_delete = XCB_ATOM_NONE;
  uint32_t m_pings = 0;
};

class ClipboardDesktopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_ShowPropertiesOnNew = 0;
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(
        WaitUntil([this] { return m_frame->windowHandle() && m_frame->windowHandle()->isExposed(); }));
    m_frame->activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == m_frame; }));
  }
  void TearDown() override {
    StopOwner();
    SetClipboardOwnerPatience(5000);
    ShellTest::TearDown();
  }

  // Another program (this one started again) takes the clipboard with the bytes of
  // source ("zeros:N" or a file); more arguments: "--no-size", a stall. An owner that
  // answers its formats is told to offer a selection.
  void StartOwner(const QString& source, QStringList more = {}, bool tellsFormats = true) {
    m_owner.start(QCoreApplication::applicationFilePath(), QStringList{"--own-clipboard=" + source} + more);
    ASSERT_TRUE(m_owner.waitForStarted(-1)) << m_owner.errorString().toStdString();
    // It says so once the X server has made it the owner.
    while (!m_owner.canReadLine())
      ASSERT_TRUE(m_owner.waitForReadyRead(-1)) << "the owner ended: " << m_owner.exitCode();
    ASSERT_EQ(m_owner.readLine().trimmed(), "owning");
    // This program has been told of the new owner then: what the server sent it so far
    // is taken in.
    x11_input::Settle();
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    if (tellsFormats) {
      ASSERT_TRUE(SeesAnotherOwner());
    }
  }
  // Until the owner writes the line (its other lines are passed over); false when it ended first.
  bool OwnerSays(const QByteArray& line) {
    bool said = false;
    (void)WaitUntil(
        [&] {
          while (m_owner.canReadLine()) said = said || m_owner.readLine().trimmed() == line;
          return said || m_owner.state() == QProcess::NotRunning;
        },
        120000);
    return said;
  }
  // xclip takes the clipboard with the bytes of file; false when xclip is missing.
  bool StartXclip(const QString& file) {
    if (QStandardPaths::findExecutable("xclip").isEmpty()) return false;
    m_owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t",
                            QLatin1String(CZaradView::kSelectionMimeType), "-i", file});
    EXPECT_TRUE(m_owner.waitForStarted(-1));
    // xclip tells nothing when it owns the clipboard: the X server's word on the
    // change of owner comes to this program.
    EXPECT_TRUE(SeesAnotherOwner()) << "xclip took no clipboard";
    return true;
  }
  // Once the owner has told this program (asked in the background, as Paste's state
  // asks) that it holds a selection.
  static bool SeesAnotherOwner() {
    return WaitUntil(
        [] { return ClipboardOffers(QLatin1String(CZaradView::kSelectionMimeType)) == ClipboardOffer::kYes; },
        120000);
  }
  // Ends the owner; the bytes of data it sent (-1 when it did not say).
  long long StopOwner() {
    if (m_owner.state() == QProcess::NotRunning) return -1;
    m_owner.closeWriteChannel();
    if (m_owner.program() == "xclip") m_owner.terminate();
    m_owner.waitForFinished(-1);
    const QList<QByteArray> lines = m_owner.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> words = lines.back().split(' ');
    return words.size() == 2 && words[0] == "sent" ? words[1].toLongLong() : -1;
  }
  // A file of bytes zero bytes (sparse: it costs no disk).
  QString ZeroFile(long long bytes) {
    QFile file(Path(QStringLiteral("zeros-%1").arg(bytes)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(bytes));
    return file.fileName();
  }
  // A selection of an input, a gate and an output, copied in another diagram.
  QString SelectionFile(std::vector<BYTE>* payload) {
    CDiagramBuilder source(kDocFbd, 0x5188);
    source.AddInputGateOutput();
    CDiagramEditor editor(&source.Doc());
    for (CBlockObj* b : source.Doc().m_blocks) editor.SelectBlock(b);
    *payload = editor.CopySelection();
    EXPECT_FALSE(payload->empty());
    QFile file(Path("selection.bin"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(payload->data()), static_cast<qsizetype>(payload->size()));
    return file.fileName();
  }

  // Edit > Paste in a new diagram; the diagram.
  CZaradDoc* PasteIntoANewDiagram() {
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
    QCoreApplication::processEvents();
    return Paste();
  }
  // Edit > Paste, to its end (another program's payload comes while the window goes on).
  CZaradDoc* Paste() {
    QElapsedTimer took;
    took.start();
    StartPaste();
    EXPECT_TRUE(WaitUntil([this] { return !View()->Core().IsPasteWaiting(); }, 120000)) << "no end";
    m_tookMs = took.elapsed();
    return m_frame->GetActiveDocument();
  }
  void StartPaste() {
    m_frame->UpdateCommandUI();
    QAction* paste = m_frame->GetAction(ID_EDIT_PASTE);
    EXPECT_TRUE(paste->isEnabled());
    paste->trigger();
  }
  CZaradView* View() const {
    auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
    return child ? child->GetActiveView() : nullptr;
  }
  // A new diagram holding the selection of the payload, selected, as saved.
  CZaradView* NewDiagramWith(const std::vector<BYTE>& payload) {
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
    QCoreApplication::processEvents();
    CZaradView* view = View();
    EXPECT_TRUE(view->Core().PasteSelection(payload));
    SetWindowMark(*view->GetDocument(), false);
    return view;
  }
  bool Enabled(UINT id) {
    m_frame->UpdateCommandUI();
    return m_frame->GetAction(id)->isEnabled();
  }
  // The places of the diagram's blocks and which are selected.
  static std::vector<std::pair<CPoint, int>> Blocks(const CZaradDoc* doc) {
    std::vector<std::pair<CPoint, int>> out;
    for (const CBlockObj* b : doc->m_blocks) out.emplace_back(b->m_ptPos, b->m_bSelected);
    return out;
  }
  // A part of the diagram's viewport, in the main window's pixels.
  QRect ViewPart(CZaradView* view) const {
    const QPoint at = view->viewport()->mapTo(m_frame, view->viewport()->rect().center());
    return QRect((at - QPoint(20, 20)) * m_frame->devicePixelRatio(),
                 QSize(40, 40) * m_frame->devicePixelRatio());
  }
  // The owner sent none of the data, or stopped part way through it.
  static CString SentNothing() {
    return CString(
        u"The clipboard content did not arrive: the program that holds it sent nothing. Nothing was pasted.");
  }
  static CString StoppedPartWay() {
    return CString(
        u"The clipboard content did not arrive whole: the program that holds it stopped sending it part way. "
        u"Nothing was pasted.");
  }
  void CloseDiagrams() {
    m_app->GetDocManager()->CloseAllDocuments();
    Flush();
  }

  static CString TooLarge(long long megabytes) {
    return FormatString(
        u"The clipboard content is too large to paste: %d.0 MB, more than the %d MB a diagram selection may "
        u"take.",
        static_cast<int>(megabytes), static_cast<int>(kMaxClipboardPayloadBytes >> 20));
  }
  static CString MoreThanTheLimit() {
    return FormatString(
        u"The clipboard content is too large to paste: more than the %d MB a diagram selection may take.",
        static_cast<int>(kMaxClipboardPayloadBytes >> 20));
  }

  QProcess m_owner;
  long long m_tookMs = 0;
};

// 100 MB and 20 MB from another program that announces the size: refused as too
// large before a byte of the data comes (fetching 20 MB holds the window for
// seconds). Announced as nothing (the pieces come without a size): refused once
// more than the limit has come; the rest is taken away unread.
TEST_F(ClipboardDesktopTest, AnotherProgramsPayloadOverTheLimitIsRefusedAsTooLarge) {
  for (const bool sized : {true, false}) {
    for (const long long megabytes : {100, 20}) {
      SCOPED_TRACE(testing::Message() << megabytes << " MB" << (sized ? "" : ", no size"));
      m_sink.Clear();
      StartOwner(QStringLiteral("zeros:%1").arg(megabytes << 20),
                 sized ? QStringList() : QStringList{"--no-size"});
      CZaradDoc* doc = PasteIntoANewDiagram();
      ASSERT_NE(doc, nullptr);
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      EXPECT_EQ(m_sink.messages()[0].text, sized ? TooLarge(megabytes) : MoreThanTheLimit());
      EXPECT_EQ(doc->m_blocks.GetCount(), 0);
      const long long sent = StopOwner();
      if (sized) {
        EXPECT_EQ(sent, 0);
      } else {
        // Past the limit the rest is taken away unread, so that the owner's transfer ends.
        EXPECT_GT(sent, static_cast<long long>(kMaxClipboardPayloadBytes));
        EXPECT_LE(sent, megabytes << 20);
      }
      CloseDiagrams();
    }
  }
}

// A selection copied in another program pastes: whole, or in pieces (as large data
// comes) with its size told first or not.
TEST_F(ClipboardDesktopTest, ASelectionFromAnotherProgramPastes) {
  std::vector<BYTE> payload;
  const QString small = SelectionFile(&payload);
  for (const QStringList& more :
       {QStringList(), QStringList{"--piece=100"}, QStringList{"--piece=100", "--no-size"}}) {
    SCOPED_TRACE(more.join(' ').toStdString());
    m_sink.Clear();
    StartOwner(small, more);
    CZaradDoc* doc = PasteIntoANewDiagram();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_EQ(doc->m_blocks.GetCount(), 3);
    EXPECT_EQ(StopOwner(), static_cast<long long>(payload.size()));
    CloseDiagrams();
  }
}

// An owner whose data has no byte sent nothing, and says so (here and through xclip with
// an empty file); one that sends a selection cut short sends a damaged content, which the
// message does not call a file. Nothing is pasted.
TEST_F(ClipboardDesktopTest, AnOwnerThatSendsNoByteSentNothing) {
  std::vector<BYTE> payload;
  SelectionFile(&payload);
  QFile half(Path("half.bin"));
  ASSERT_TRUE(half.open(QIODevice::WriteOnly));
  half.write(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size() / 2));
  half.close();
  const CString damaged(
      u"The clipboard content is damaged and cannot be pasted.\nIt ends unexpectedly; the "
      u"program that copied it may have sent it cut short.");
  const struct {
    const char* name;
    QString source;
    bool xclip;
    CString says;  // the whole message, or (cut short) how it begins
  } owners[] = {
      {"no byte", QStringLiteral("zeros:0"), false, SentNothing()},
      {"xclip, an empty file", ZeroFile(0), true, SentNothing()},
      {"half a selection", half.fileName(), false, damaged},
  };
  for (const auto& owner : owners) {
    SCOPED_TRACE(owner.name);
    m_sink.Clear();
    if (owner.xclip) {
      if (!StartXclip(owner.source)) continue;  // xclip is not installed
    } else {
      StartOwner(owner.source);
    }
    CZaradDoc* doc = PasteIntoANewDiagram();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
    const CString& text = m_sink.messages()[0].text;
    EXPECT_EQ(text.Left(owner.says.GetLength()), owner.says);
    EXPECT_EQ(text.Find(u"file"), -1) << text.ToUtf8();
    EXPECT_EQ(doc->m_blocks.GetCount(), 0);
    StopOwner();
    CloseDiagrams();
  }
}

// xclip as the owner: it announces no size for large data. 100 MB and 20 MB are
// refused as too large at once (not after seconds, not as damaged), again on a
// second Paste; a selection it holds pastes.
TEST_F(ClipboardDesktopTest, XclipsLargeClipboardIsRefusedAndASmallOnePastes) {
  for (const long long megabytes : {100, 20}) {
    SCOPED_TRACE(testing::Message() << megabytes << " MB");
    m_sink.Clear();
    if (!StartXclip(ZeroFile(megabytes << 20))) GTEST_SKIP() << "xclip is not installed";
    CZaradDoc* doc = PasteIntoANewDiagram();
    ASSERT_NE(doc, nullptr);
    std::printf("xclip, %lld MB: refused in %lld ms\n", megabytes, m_tookMs);
    ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
    EXPECT_EQ(m_sink.messages()[0].text, MoreThanTheLimit());
    Paste();
    std::printf("xclip, %lld MB: again refused in %lld ms\n", megabytes, m_tookMs);
    ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
    EXPECT_EQ(m_sink.messages()[1].text, MoreThanTheLimit()) << Shown();
    EXPECT_EQ(doc->m_blocks.GetCount(), 0);
    StopOwner();
    CloseDiagrams();
  }
  std::vector<BYTE> payload;
  m_sink.Clear();
  ASSERT_TRUE(StartXclip(SelectionFile(&payload)));
  CZaradDoc* doc = PasteIntoANewDiagram();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(doc->m_blocks.GetCount(), 3);
}

// Owners that stop answering a paste: one that answers nothing at all (a program
// that hangs), one that tells its formats but sends no data, one that stops half way
// through its pieces. While the paste waits the window answers the window manager's
// ping and draws again what another window left; Paste, Delete and Select All are
// off, and keys and a click in the diagram change nothing; the cursor says it is
// busy. The owner's end ends the wait with the message, which says whether the owner
// sent nothing or stopped part way, and the diagram is as it was.
TEST_F(ClipboardDesktopTest, TheWindowStaysLiveWhileAnotherProgramStallsAPaste) {
  // Here only the owner's end ends a wait, however long the checks take.
  SetClipboardOwnerPatience(10 * 60 * 1000);
  std::vector<BYTE> payload;
  const QString file = SelectionFile(&payload);
  const struct {
    const char* name;
    QStringList args;
    bool tellsFormats;
    CString says;
  } stalls[] = {
      {"answers nothing", {"--stall=deaf"}, false, SentNothing()},
      {"sends no data", {"--stall=data"}, true, SentNothing()},
      {"stops after two pieces", {"--piece=100", "--stall-after=2"}, true, StoppedPartWay()},
  };
  for (const auto& stall : stalls) {
    SCOPED_TRACE(stall.name);
    m_sink.Clear();
    CZaradView* view = NewDiagramWith(payload);
    const std::vector<std::pair<CPoint, int>> before = Blocks(view->GetDocument());
    ASSERT_EQ(before.size(), 3u);
    StartOwner(file, stall.args, stall.tellsFormats);
    StartPaste();
    ASSERT_TRUE(view->Core().IsPasteWaiting());

    WindowManagerSide wm;
    EXPECT_TRUE(wm.Ping(m_frame->winId())) << "no answer to the window manager";
    EXPECT_TRUE(wm.DamageAndWaitForRepaint(m_frame->winId(), ViewPart(view))) << "not drawn again";
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::BusyCursor);
    for (const UINT id : {ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL, ID_EDIT_UNDO})
      EXPECT_FALSE(Enabled(id)) << id;
    view->setFocus();
    ASSERT_TRUE(x11_input::Xdo({"key", "--clearmodifiers", "Delete", "Right", "Return"}));
    // A press on nothing would clear the selection. (Each time elsewhere: a move to
    // where the pointer is already waits for a move that never comes.)
    x11_input::Click(view->viewport(), QPoint(5 + 4 * static_cast<int>(&stall - stalls), 5));
    EXPECT_EQ(Blocks(view->GetDocument()), before);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(view->Core().IsPasteWaiting());
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();

    StopOwner();
    ASSERT_TRUE(WaitUntil([this] { return !m_sink.messages().empty(); }, 120000)) << "no message";
    EXPECT_EQ(m_sink.texts(), std::vector<CString>{stall.says});
    EXPECT_FALSE(view->Core().IsPasteWaiting());
    EXPECT_NE(view->viewport()->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(Blocks(view->GetDocument()), before);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    CloseDiagrams();
  }
}

// An owner that stops answering, still there: the paste waits its time (5 s for
// each step), then says so, and its request is gone.
TEST_F(ClipboardDesktopTest, AStalledPasteEndsWithTheMessageInItsTime) {
  std::vector<BYTE> payload;
  const QString file = SelectionFile(&payload);
  for (const auto& [stall, says] :
       {std::pair{QStringList{"--stall=data"}, SentNothing()},
        std::pair{QStringList{"--piece=100", "--stall-after=2"}, StoppedPartWay()}}) {
    SCOPED_TRACE(stall.join(' ').toStdString());
    m_sink.Clear();
    CZaradView* view = NewDiagramWith(payload);
    StartOwner(file, stall);
    Paste();
    EXPECT_EQ(m_sink.texts(), std::vector<CString>{says});
    EXPECT_EQ(view->GetDocument()->m_blocks.GetCount(), 3);
    EXPECT_TRUE(OwnerSays("gone data"));
    std::printf("%s: the message after %lld ms\n", stall.join(' ').toUtf8().constData(), m_tookMs);
    StopOwner();
    CloseDiagrams();
  }
}

// Escape, closing the diagram and closing the main window end a paste that waits at
// once; what the other program sends afterwards is taken away unread: no message
// comes, and nothing is pasted anywhere.
TEST_F(ClipboardDesktopTest, EscapeOrClosingEndsAWaitingPaste) {
  SetClipboardOwnerPatience(10 * 60 * 1000);
  std::vector<BYTE> payload;
  const QString file = SelectionFile(&payload);
  enum class End { kEscape, kCloseDiagram, kCloseWindow };
  for (const End end : {End::kEscape, End::kCloseDiagram, End::kCloseWindow}) {
    SCOPED_TRACE(static_cast<int>(end));
    m_sink.Clear();
    CZaradView* view = NewDiagramWith(payload);
    StartOwner(file, {"--hold"});
    StartPaste();
    ASSERT_TRUE(view->Core().IsPasteWaiting());
    const int open = DocCount();
    switch (end) {
      case End::kEscape:
        view->setFocus();
        ASSERT_TRUE(x11_input::Xdo({"key", "--clearmodifiers", "Escape"}));
        x11_input::Settle();
        break;
      case End::kCloseDiagram:
        EXPECT_TRUE(m_frame->SendCommand(ID_FILE_CLOSE));
        view = nullptr;
        break;
      case End::kCloseWindow: {
        WindowManagerSide wm;
        wm.Close(m_frame->winId());
        ASSERT_TRUE(WaitUntil([this] { return !m_frame->isVisible(); }, 60000)) << "the window stayed";
        view = nullptr;
        break;
      }
    }
    if (view) {
      EXPECT_FALSE(view->Core().IsPasteWaiting());
    }
    m_owner.write("g");  // the owner sends the data now
    EXPECT_TRUE(OwnerSays("gone data"));
    x11_input::Settle();
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    if (view) {
      EXPECT_FALSE(view->Core().IsPasteWaiting());
      EXPECT_EQ(view->GetDocument()->m_blocks.GetCount(), 3);
      EXPECT_EQ(DocCount(), open);
    } else {
      EXPECT_EQ(DocCount(), end == End::kCloseWindow ? 0 : open - 1);
    }
    StopOwner();
    CloseDiagrams();
  }
}

// A payload that comes while a dialog is open (it may be editing the same diagram)
// pastes once the dialog has closed.
TEST_F(ClipboardDesktopTest, APayloadThatComesUnderADialogPastesWhenItCloses) {
  SetClipboardOwnerPatience(10 * 60 * 1000);
  std::vector<BYTE> payload;
  const QString file = SelectionFile(&payload);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  CZaradView* view = View();
  StartOwner(file, {"--hold"});
  StartPaste();
  ASSERT_TRUE(view->Core().IsPasteWaiting());
  QDialog dialog(m_frame);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
  m_owner.write("g");                   // the owner sends the data now
  ASSERT_TRUE(OwnerSays("gone data"));  // all of it came
  x11_input::Settle();
  EXPECT_TRUE(view->Core().IsPasteWaiting());
  EXPECT_EQ(view->GetDocument()->m_blocks.GetCount(), 0);
  dialog.close();
  ASSERT_TRUE(WaitUntil([view] { return !view->Core().IsPasteWaiting(); }, 60000));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(view->GetDocument()->m_blocks.GetCount(), 3);
  EXPECT_EQ(view->Core().GetSelectedBlocks().size(), 3u);
}

// Pastes into two diagrams while the other program holds back its data: the second
// diagram takes its commands while the first waits, its paste waits its turn (an
// owner may serve one requestor at a time), and each diagram gets its own payload
// once it comes.
TEST_F(ClipboardDesktopTest, PastesIntoTwoDiagramsTakeTheirTurns) {
  SetClipboardOwnerPatience(10 * 60 * 1000);
  std::vector<BYTE> payload;
  const QString file = SelectionFile(&payload);
  StartOwner(file, {"--hold"});
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  CZaradView* first = View();
  StartPaste();
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  CZaradView* second = View();
  ASSERT_NE(first, second);
  EXPECT_TRUE(Enabled(ID_EDIT_PASTE));  // another diagram takes its commands meanwhile
  StartPaste();
  EXPECT_TRUE(first->Core().IsPasteWaiting());
  EXPECT_TRUE(second->Core().IsPasteWaiting());

  m_owner.write("g");
  ASSERT_TRUE(WaitUntil([first] { return !first->Core().IsPasteWaiting(); }, 120000));
  EXPECT_EQ(first->GetDocument()->m_blocks.GetCount(), 3);
  EXPECT_TRUE(second->Core().IsPasteWaiting());
  m_owner.write("g");
  ASSERT_TRUE(WaitUntil([second] { return !second->Core().IsPasteWaiting(); }, 120000));
  EXPECT_EQ(second->GetDocument()->m_blocks.GetCount(), 3);
  EXPECT_EQ(first->GetDocument()->m_blocks.GetCount(), 3);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

}  // namespace
