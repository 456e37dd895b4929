// Copy, cut and paste of the selection on the editor core: wired blocks between
// documents, every refusal of a paste, reference stripping and connector pairs.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <utility>

#include "editor_rig.h"
#include "model/diagram_limits.h"
#include "msgtext/msgtext_block.h"
#include "platform/string_table.h"

using namespace editor_test;

namespace {

TEST(Clipboard, WiredBlocksCopyBetweenDocuments) {
  Rig from;
  CBlockObj* a = from.Block(300, CPoint(100, 100));
  CBlockObj* b = from.Block(400, CPoint(300, 200));
  CBlockObj* c = from.Block(300, CPoint(500, 300));
  ASSERT_NE(from.Link(a, kOut, b, 0), nullptr);
  ASSERT_NE(from.Link(b, kOut, c, 1), nullptr);  // c is not copied: this wire stays behind
  from.core.SelectBlock(a);
  from.core.SelectBlock(b);
  from.core.SelectConnection(from.Doc().m_connections.GetHead());
  const std::vector<BYTE> payload = from.core.CopySelection();
  ASSERT_FALSE(payload.empty());

  Rig to;
  to.Block(300, CPoint(50, 50));  // B0 is taken: the pasted blocks get B1 and B2
  to.Doc().m_undo.SaveSnapshot(&to.Doc());
  to.core.OnLButtonDown(CPoint(600, 400), 0);  // the last click places the group
  ASSERT_TRUE(to.core.PasteSelection(payload));
  ASSERT_EQ(to.Doc().m_blocks.GetCount(), 3);
  CBlockObj* pa = to.Doc().m_blocks.GetAt(1);
  CBlockObj* pb = to.Doc().m_blocks.GetAt(2);
  EXPECT_EQ(pa->m_nNumber, 9001);
  EXPECT_EQ(pb->m_nNumber, 9002);
  EXPECT_EQ(pa->m_ptPos, CPoint(600, 400));  // the group's top-left corner at the click
  EXPECT_EQ(pb->m_ptPos, CPoint(800, 500));
  ASSERT_EQ(to.Doc().m_connections.GetCount(), 1);
  const CConnectLineObj* w = to.Doc().m_connections.GetHead();
  EXPECT_EQ(w->m_pStartBlock, pa);
  EXPECT_EQ(w->m_pEndBlock, pb);
  EXPECT_EQ(w->m_points.size(), 4u);
  EXPECT_EQ(pb->m_nSource[0], pa->m_nNumber);
  EXPECT_EQ(pb->m_nSource[kOut], 0);  // the wire to c did not come along
  EXPECT_EQ(pa->m_bSelected, 1);
  EXPECT_EQ(to.Doc().m_undo.m_nIndex, 2);
}

// The clipboard as the view gives it to the core: its payload, and the size its
// owner announces before the payload is fetched.
struct ClipboardHost : CDiagramEditorHost {
  std::vector<BYTE> held;
  long long announced = -1;
  std::optional<ClipboardPayload> given;  // else held, or announced over the limit
  mutable int fetched = 0;
  int set = 0;
  void SetClipboardPayload(const std::vector<BYTE>& bytes) override {
    held = bytes;
    ++set;
  }
  // As another program's clipboard: an announced size over the limit is refused
  // before a byte comes.
  ClipboardPayload GetClipboardPayload(size_t limit) const override {
    if (given) return *given;
    if (announced > static_cast<long long>(limit))
      return {ClipboardPayload::Outcome::kTooLarge, {}, announced};
    ++fetched;
    return {ClipboardPayload::Outcome::kData, held, -1};
  }
  bool HasClipboardPayload() const override { return true; }
};

// A payload larger than any selection is refused with a message that says so: when
// the clipboard announces the size, before a byte is fetched; else before the bytes
// are read. A copy that large is refused too, so no copy makes a payload a paste refuses.
TEST(Clipboard, APayloadOverTheLimitIsRefusedAsTooLarge) {
  const CString limit = FormatString(u"more than the %d MB a diagram selection may take.",
                                     static_cast<int>(kMaxClipboardPayloadBytes >> 20));
  Rig to;
  ClipboardHost host;
  to.core.SetHost(&host);
  CBlockObj* kept = to.Block(300, CPoint(100, 100));
  to.core.SelectBlock(kept);

  // Announced: 100 MB, then 20 MB; nothing is fetched.
  for (long long mb : {100, 20}) {
    to.sink.Clear();
    host.announced = mb << 20;
    to.core.OnCmdMsg(ID_EDIT_PASTE);
    EXPECT_EQ(host.fetched, 0);
    ASSERT_EQ(to.sink.messages().size(), 1u) << mb;
    EXPECT_EQ(to.sink.messages()[0].text,
              FormatString(u"The clipboard content is too large to paste: %d.0 MB, ", static_cast<int>(mb)) +
                  limit);
  }
  // Not announced, and more than the limit came before the fetch stopped; an owner that
  // sent nothing, and one that stopped sending part way: none is called damaged, nothing
  // is pasted.
  const std::pair<ClipboardPayload::Outcome, CString> unsent[] = {
      {ClipboardPayload::Outcome::kTooLarge,
       FormatString(u"The clipboard content is too large to paste: more than the %d MB a diagram selection "
                    u"may take.",
                    static_cast<int>(kMaxClipboardPayloadBytes >> 20))},
      {ClipboardPayload::Outcome::kNothingSent,
       u"The clipboard content did not arrive: the program that holds it sent nothing. Nothing was pasted."},
      {ClipboardPayload::Outcome::kCutOff,
       u"The clipboard content did not arrive whole: the program that holds it stopped sending it part way. "
       u"Nothing was pasted."}};
  for (const auto& [outcome, text] : unsent) {
    to.sink.Clear();
    host.given = ClipboardPayload{outcome, {}, -1};
    to.core.OnCmdMsg(ID_EDIT_PASTE);
    ASSERT_EQ(to.sink.messages().size(), 1u);
    EXPECT_EQ(to.sink.messages()[0].text, text);
  }
  host.given.reset();
  // Not announced (this program's own clipboard): the bytes, one more than the limit (a
  // size that does not read as the limit).
  to.sink.Clear();
  host.announced = -1;
  host.held.assign(kMaxClipboardPayloadBytes + 1, 0);
  to.core.OnCmdMsg(ID_EDIT_PASTE);
  EXPECT_EQ(host.fetched, 1);
  ASSERT_EQ(to.sink.messages().size(), 1u);
  EXPECT_EQ(to.sink.messages()[0].text,
            FormatString(u"The clipboard content is too large to paste: %d.000001 MB, ",
                         static_cast<int>(kMaxClipboardPayloadBytes >> 20)) +
                limit);
  EXPECT_EQ(to.Doc().m_blocks.GetCount(), 1);
  EXPECT_EQ(kept->m_bSelected, 1);

  // A payload at the limit's size is read as any other (here: not a selection).
  to.sink.Clear();
  host.held.assign(kMaxClipboardPayloadBytes, 0);
  to.core.OnCmdMsg(ID_EDIT_PASTE);
  ASSERT_EQ(to.sink.messages().size(), 1u);
  EXPECT_EQ(to.sink.messages()[0].text.Find(u"too large"), -1);

  // A copy of comments too long for the clipboard is refused; Cut keeps them too.
  Rig from;
  ClipboardHost source;
  from.core.SetHost(&source);
  const CString text(std::u16string(kMaxCommentChars, u'x').c_str());
  const int comments = static_cast<int>(kMaxClipboardPayloadBytes / (2 * kMaxCommentChars)) + 1;
  for (int i = 0; i < comments; ++i) {
    auto comment = std::make_unique<CBlockComment>();
    comment->m_strText = text;
    comment->m_ptPos = CPoint(10, 10 + 30 * i);
    comment->m_size = CSize(100, 20);
    from.core.SelectComment(comment.get());
    from.Doc().m_comments.AddTail(std::move(comment));
  }
  for (UINT id : {ID_EDIT_COPY, ID_EDIT_CUT}) {
    from.sink.Clear();
    from.core.OnCmdMsg(id);
    EXPECT_EQ(source.set, 0);
    EXPECT_EQ(from.Doc().m_comments.GetCount(), comments);
    ASSERT_EQ(from.sink.messages().size(), 1u);
    EXPECT_EQ(from.sink.messages()[0].text.Find(u"The selection is too large to copy: "), 0);
  }
}

// The clipboard's content as it came, said of the clipboard: data of no byte is an owner
// that sent nothing (no selection is empty); a content cut short or with a count past its
// data is damaged, and no message calls it a file, in either language. Nothing is pasted.
TEST(Clipboard, AnEmptyOrCutShortContentIsSaidOfTheClipboardNotOfAFile) {
  Rig from;
  from.core.SelectBlock(from.Block(300, CPoint(100, 100)));
  const std::vector<BYTE> payload = from.core.CopySelection();
  ASSERT_GT(payload.size(), 60u);
  Rig to;
  ClipboardHost host;
  to.core.SetHost(&host);
  CBlockObj* kept = to.Block(400, CPoint(300, 300));
  to.core.SelectBlock(kept);
  const auto head = [&](size_t n) { return std::vector<BYTE>(payload.begin(), payload.begin() + n); };
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
    const char16_t* english;  // the whole message; null: only what it may not say
    const char16_t* chinese;
  } rows[] = {
      {"no byte",
       {},
       u"The clipboard content did not arrive: the program that holds it sent nothing. Nothing was pasted.",
       u"剪贴板内容未能传来：持有它的程序没有发送任何内容。未粘贴任何内容。"},
      // The magic number and two bytes of the version.
      {"six bytes", head(6),
       u"The clipboard content is damaged and cannot be pasted.\nIt ends unexpectedly; the program that "
       u"copied it may have sent it cut short. (needed 4 bytes at offset 4, 2 left)",
       u"剪贴板内容已损坏，无法粘贴。\n内容意外结束；复制它的程序可能只发送了其中一部分。"
       u"（偏移 4 处需要 4 字节，剩余 2 字节）"},
      // The header and a count of one block, without the block.
      {"a count past the data", head(30),
       u"The clipboard content is damaged and cannot be pasted.\nIt gives a count larger than the data that "
       u"follows. (count 1 at offset 28, 0 bytes left)",
       u"剪贴板内容已损坏，无法粘贴。\n内容给出的数量大于其后的数据。（偏移 28 处的数量为 1，剩余 0 字节）"},
      {"half of it", head(payload.size() / 2), nullptr, nullptr},
      {"all but its last byte", head(payload.size() - 1), nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    host.given = ClipboardPayload{ClipboardPayload::Outcome::kData, row.bytes, -1};
    for (const bool chinese : {false, true}) {
      to.sink.Clear();
      g_LanguageIsChinese = chinese ? 1 : 0;
      to.core.OnCmdMsg(ID_EDIT_PASTE);
      g_LanguageIsChinese = 0;
      ASSERT_EQ(to.sink.messages().size(), 1u);
      const CString& text = to.sink.messages()[0].text;
      if (row.english) {
        EXPECT_EQ(text.ToUtf8(), CString(chinese ? row.chinese : row.english).ToUtf8());
      }
      EXPECT_EQ(text.Find(u"file"), -1) << text.ToUtf8();
      EXPECT_EQ(text.Find(u"File"), -1) << text.ToUtf8();
      EXPECT_EQ(text.Find(u"文件"), -1) << text.ToUtf8();
      EXPECT_EQ(to.Doc().m_blocks.GetCount(), 1);
      EXPECT_EQ(kept->m_bSelected, 1);
    }
  }
}

// The clipboard of another program, as the view gives it: the answer comes later.
struct LaterHost : CDiagramEditorHost {
  std::vector<BYTE> held;
  std::function<void(const ClipboardPayload&)> answer;
  int asked = 0;
  int cancelled = 0;
  void RequestClipboardPayload(size_t, std::function<void(const ClipboardPayload&)> a) override {
    answer = std::move(a);
    ++asked;
  }
  void CancelClipboardRequest() override { ++cancelled; }
  // What the view does when the payload came: the answer runs once.
  void Answer(const ClipboardPayload& payload) {
    auto a = std::move(answer);
    answer = nullptr;
    a(payload);
  }
};

// While a paste waits for its payload, the diagram takes no edit: presses and their
// releases, keys and a second Paste do nothing, and the commands are as before. The
// payload pastes when it comes. Escape (the key or the command) gives the paste up:
// the request is dropped, nothing is pasted. A payload that comes to a locked
// diagram pastes nothing.
TEST(Clipboard, APasteThatWaitsTakesNoEditUntilItsPayloadComes) {
  Rig from;
  from.core.SelectBlock(from.Block(300, CPoint(100, 100)));
  LaterHost host;
  host.held = from.core.CopySelection();
  Rig to;
  to.core.SetHost(&host);
  CBlockObj* kept = to.Block(400, CPoint(300, 300));
  to.core.SelectBlock(kept);
  const ClipboardPayload data{ClipboardPayload::Outcome::kData, host.held, -1};

  to.core.OnCmdMsg(ID_EDIT_PASTE);
  ASSERT_TRUE(to.core.IsPasteWaiting());
  to.core.OnCmdMsg(ID_EDIT_PASTE);
  EXPECT_EQ(host.asked, 1);
  to.core.OnLButtonDown(CPoint(50, 50), MK_LBUTTON);  // on nothing: would clear the selection
  to.core.OnLButtonUp(CPoint(50, 50), 0);
  to.core.OnRButtonDown(CPoint(300, 300), MK_RBUTTON);
  to.core.OnLButtonDblClk(CPoint(305, 305), MK_LBUTTON);
  EXPECT_TRUE(to.core.OnKeyDown(VK_RIGHT, false));
  EXPECT_EQ(kept->m_ptPos, CPoint(300, 300));
  EXPECT_EQ(kept->m_bSelected, 1);
  EXPECT_EQ(to.core.GetSelectedBlocks().size(), 1u);
  EXPECT_TRUE(to.sink.messages().empty());

  host.Answer(data);
  EXPECT_FALSE(to.core.IsPasteWaiting());
  EXPECT_EQ(to.Doc().m_blocks.GetCount(), 2);
  EXPECT_EQ(kept->m_bSelected, 0);  // the pasted block is the selection
  // The right release of the press made while it waited does nothing either.
  EXPECT_TRUE(to.core.IgnoresRelease(MK_RBUTTON));
  to.core.OnRButtonUp(CPoint(300, 300), 0);
  EXPECT_FALSE(to.core.IgnoresRelease(MK_RBUTTON));

  // Escape, the key and the command.
  for (const bool key : {true, false}) {
    to.core.OnCmdMsg(ID_EDIT_PASTE);
    ASSERT_TRUE(to.core.IsPasteWaiting());
    auto late = host.answer;
    if (key) {
      EXPECT_TRUE(to.core.OnKeyDown(VK_ESCAPE, false));
    } else {
      to.core.OnCmdMsg(ID_ESCAPE);
    }
    EXPECT_FALSE(to.core.IsPasteWaiting());
    late(data);  // a host that answered anyway
    EXPECT_EQ(to.Doc().m_blocks.GetCount(), 2);
  }
  EXPECT_EQ(host.cancelled, 2);

  to.core.OnCmdMsg(ID_EDIT_PASTE);
  to.Doc().m_bLocked = 1;
  host.Answer(data);
  EXPECT_FALSE(to.core.IsPasteWaiting());
  EXPECT_EQ(to.Doc().m_blocks.GetCount(), 2);
  EXPECT_TRUE(to.sink.messages().empty());
}

TEST(Clipboard, RefusedOrDamagedPastesChangeNothing) {
  Rig from;
  CBlockObj* gate = from.Block(300, CPoint(100, 100));
  from.core.SelectBlock(gate);
  const std::vector<BYTE> andGate = from.core.CopySelection();

  // An AND gate into a ladder diagram: not available there.
  Rig ladder(kDocLadder);
  CBlockObj* kept = ladder.Block(700, CPoint(200, 200));
  ladder.core.SelectBlock(kept);
  EXPECT_FALSE(ladder.core.PasteSelection(andGate));
  ASSERT_EQ(ladder.sink.messages().size(), 1u);
  EXPECT_NE(ladder.sink.messages()[0].text.Find(u"Insertion is not allowed."), -1);
  EXPECT_EQ(ladder.Doc().m_blocks.GetCount(), 1);
  EXPECT_EQ(kept->m_bSelected, 1);

  // A damaged payload.
  std::vector<BYTE> damaged = andGate;
  damaged.resize(damaged.size() / 2);
  Rig target;
  EXPECT_FALSE(target.core.PasteSelection(damaged));
  EXPECT_EQ(target.Doc().m_blocks.GetCount(), 0);
  EXPECT_FALSE(target.core.PasteSelection({1, 2, 3}));
  EXPECT_EQ(target.sink.messages().size(), 2u);

  // Too many function blocks.
  Rig full;
  for (int i = 0; i < 1024; ++i) full.d.Add(300);
  EXPECT_FALSE(full.core.PasteSelection(andGate));
  EXPECT_EQ(full.Doc().m_blocks.GetCount(), 1024);
  EXPECT_NE(full.sink.messages().back().text.Find(u"1024"), -1);
}

// A block of a kind the target's model does not run is refused whatever document it was
// copied from: a file made elsewhere may hold one in a document of the target's own model.
// A message text of the newer form does not go into an older document; of the older form it does.
// The Chinese interface names the kind as its palette does.
TEST(Clipboard, AKindTheTargetsModelDoesNotRunIsRefusedWhateverItsSource) {
  struct Case {
    WORD from, to;
    int type;
    const char16_t* refused;  // the line naming it; null: pasted
    const char16_t* chinese;  // the line in the Chinese interface
  };
  const Case cases[] = {
      {0x1188, 0x1188, kTypeAMUX, u"-B0[Analog Multiplexer]", u"-B0[模拟量多路开关]"},
      {0x2188, 0x1188, kTypeDataLog, u"-L0[Data Log]", u"-L0[数据记录]"},
      {0x5188, 0x2188, kTypePI, u"-B0[PI controller]", u"-B0[PI 控制器]"},
      {0x5188, 0x5188, kTypeWifiIn, u"-B0[WiFi Digital Read]", u"-B0[WiFi 数字量读]"},
      {0x5188, 0x6188, kTypeWifiAQ, u"-B0[WiFi Analog Write]", u"-B0[WiFi 模拟量写]"},
      {0x5288, 0x5288, kTypeWifiIn, nullptr, nullptr},
      {0x1188, 0x5188, kTypeAMUX, nullptr, nullptr},
      {0x1188, 0x2188, kTypeMessageText, nullptr, nullptr},
      {0x5188, 0x1188, kTypeMessageText, u"-B0[Message texts]", u"-B0[文本信息]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.from << " to " << c.to << std::dec << " type "
                                    << c.type);
    Rig from(kDocFbd, c.from);
    CBlockObj* block = from.Block(c.type, CPoint(100, 100));
    from.core.SelectBlock(block);
    const std::vector<BYTE> payload = from.core.CopySelection();
    Rig to(kDocFbd, c.to);
    EXPECT_EQ(to.core.PasteSelection(payload), c.refused == nullptr);
    if (c.refused == nullptr) {
      EXPECT_EQ(to.Doc().m_blocks.GetCount(), 1);
      EXPECT_TRUE(to.sink.messages().empty());
      continue;
    }
    EXPECT_EQ(to.Doc().m_blocks.GetCount(), 0);
    ASSERT_EQ(to.sink.messages().size(), 1u);
    EXPECT_EQ(to.sink.messages()[0].text.ToUtf8(),
              (CString(u"Insertion is not allowed.\nThe following Blocks are not available in the current "
                       u"programming language:\n\n") +
               c.refused)
                  .ToUtf8());
    g_LanguageIsChinese = 1;
    EXPECT_FALSE(to.core.PasteSelection(payload));
    g_LanguageIsChinese = 0;
    ASSERT_EQ(to.sink.messages().size(), 2u);
    const CString chinese = to.sink.messages()[1].text;
    const CString line = CString(u"\n") + c.chinese;
    EXPECT_EQ(chinese.Right(line.GetLength()).ToUtf8(), line.ToUtf8()) << chinese.ToUtf8();
  }
}

TEST(Clipboard, PastedTimerLosesItsReferenceAndPairsTravelWhole) {
  Rig from;
  CBlockObj* timer = from.Block(400, CPoint(100, 100));
  CBlockObj* other = from.Block(400, CPoint(100, 300));
  timer->m_bUseRef[0] = 1;
  timer->m_pRef[0] = other;
  timer->m_nRefNumber[0] = other->m_nNumber;
  timer->m_nParam11 = 3;
  CBlockObj* dst = from.Block(300, CPoint(500, 100));
  CConnectLineObj* w = from.Link(timer, kOut, dst, 0);
  ASSERT_NE(w, nullptr);
  from.core.SetCurrentConnection(w);
  ASSERT_TRUE(from.core.SeparateConnection());
  from.core.ClearSelection();
  from.core.SelectBlock(timer);
  from.core.SelectBlock(dst);
  CBlockObj* male = nullptr;
  for (CBlockObj* b : from.Doc().m_blocks)
    if (b->m_nType == kTypeMaleConnector) male = b;
  ASSERT_NE(male, nullptr);
  from.core.SelectBlock(male);  // the copy adds the female and both wires
  const std::vector<BYTE> payload = from.core.CopySelection();
  Rig to;
  to.Block(901, CPoint(900, 900))->m_nNumber = 7000;  // an orphan female holds 7000
  ASSERT_TRUE(to.core.PasteSelection(payload));
  int males = 0, females = 0;
  int maleNumber = 0, femaleNumber = 0;
  for (CBlockObj* b : to.Doc().m_blocks) {
    if (b->m_nType == kTypeMaleConnector) maleNumber = b->m_nNumber;
    if (b->m_nType == kTypeFemaleConnector && b->m_nNumber != 7000) femaleNumber = b->m_nNumber;
  }
  EXPECT_EQ(femaleNumber, maleNumber + 2000);
  EXPECT_NE(maleNumber, 5000);
  CBlockObj* pastedTimer = nullptr;
  for (CBlockObj* b : to.Doc().m_blocks) {
    males += b->m_nType == kTypeMaleConnector;
    females += b->m_nType == kTypeFemaleConnector;
    if (b->m_nType == 400) pastedTimer = b;
  }
  EXPECT_EQ(males, 1);
  EXPECT_EQ(females, 2);
  EXPECT_EQ(to.Doc().m_connections.GetCount(), 2);
  ASSERT_NE(pastedTimer, nullptr);
  EXPECT_EQ(pastedTimer->m_bUseRef[0], 0);
  EXPECT_EQ(pastedTimer->m_pRef[0], nullptr);
  EXPECT_EQ(pastedTimer->m_nParam11, 2);  // word 10 = 2
}

// A ladder element alone on the clipboard of a ladder document.
std::vector<BYTE> CopyLadderElements(Rig& from, std::initializer_list<CBlockObj*> blocks) {
  for (CBlockObj* b : blocks) from.core.SelectBlock(b);
  return from.core.CopySelection();
}

TEST(Clipboard, CoilsAndLadderAnalogOutputsCountByTheRangeTheyDrive) {
  struct Row {
    const char* what;
    int type;     // the element already in the target, `count` times
    int operand;  // ... all driving this operand range
    int count;
    int pastedOperand;
    bool accepted;
  };
  const Row rows[] = {
      {"129th coil on Q", 703, 600, 128, 600, false},
      {"coil on M next to 128 on Q", 703, 600, 128, 1316, true},
      {"inverted output on X after 128 on X", 704, 4800, 128, 4801, false},
      {"33rd ladder analog output on AQ", 705, 4230, 32, 4230, false},
      {"ladder analog output on AM next to 32 on AQ", 705, 4230, 32, 4288, true},
  };
  for (const Row& r : rows) {
    Rig from(kDocLadder);
    CBlockObj* element = from.Block(r.type, CPoint(300, 100));
    element->m_nOperand = r.pastedOperand;
    const std::vector<BYTE> payload = CopyLadderElements(from, {element});
    Rig to(kDocLadder);
    for (int i = 0; i < r.count; ++i)
      to.d.Add(r.type)->m_nOperand = r.operand + (r.type == 705 ? i % 32 : i % 128);
    EXPECT_EQ(to.core.PasteSelection(payload), r.accepted) << r.what;
    EXPECT_EQ(to.Doc().m_blocks.GetCount(), r.count + (r.accepted ? 1 : 0)) << r.what;
    if (!r.accepted) {
      ASSERT_EQ(to.sink.messages().size(), 1u) << r.what;
      const CString expected = LoadString(r.type == 705 ? 599 : 600);
      EXPECT_EQ(to.sink.messages()[0].text, expected) << r.what;
    }
  }
}

TEST(Clipboard, AContactNeedsTheCoilItReads) {
  Rig from(kDocLadder);
  CBlockObj* coil = from.Block(703, CPoint(400, 100));
  coil->m_nOperand = 600;
  CBlockObj* contact = from.Block(700, CPoint(200, 100));
  contact->m_nOperand = coil->m_nNumber;  // a contact of the coil
  const std::vector<BYTE> alone = CopyLadderElements(from, {contact});
  from.core.ClearSelection();
  const std::vector<BYTE> both = CopyLadderElements(from, {contact, coil});

  // Without the coil, in a diagram that has no element of that number: refused.
  Rig empty(kDocLadder);
  EXPECT_FALSE(empty.core.PasteSelection(alone));
  ASSERT_EQ(empty.sink.messages().size(), 1u);
  EXPECT_NE(empty.sink.messages()[0].text.Find(u"Insertion is not allowed."), -1);
  EXPECT_EQ(empty.Doc().m_blocks.GetCount(), 0);

  // With the coil the contact follows the coil's new number.
  Rig target(kDocLadder);
  target.d.Add(703)->m_nOperand = 601;  // takes the first coil number
  ASSERT_TRUE(target.core.PasteSelection(both));
  CBlockObj* pastedCoil = nullptr;
  CBlockObj* pastedContact = nullptr;
  for (CBlockObj* b : target.Doc().m_blocks) {
    if (b->m_nType == 703 && b->m_nOperand == 600) pastedCoil = b;
    if (b->m_nType == 700) pastedContact = b;
  }
  ASSERT_NE(pastedCoil, nullptr);
  ASSERT_NE(pastedContact, nullptr);
  EXPECT_NE(pastedCoil->m_nNumber, coil->m_nNumber);
  EXPECT_EQ(pastedContact->m_nOperand, pastedCoil->m_nNumber);
}

TEST(Clipboard, MessageTextsLoseTheCharactersOfAChangedCharacterSet) {
  Rig from;
  from.Doc().m_nCharSet1 = 1;
  auto* text = dynamic_cast<CBlockMSGTEXT*>(from.Block(810, CPoint(100, 100)));
  ASSERT_NE(text, nullptr);
  const CString high(u"\u00e9t\u00e9"), plain(u"ete");
  for (int r = 0; r < CBlockMSGTEXT::kRows; ++r)
    for (int c = 0; c < CBlockMSGTEXT::kCols; ++c) {
      text->m_strTextSet1[r][c] = high;
      text->m_strTextSet2[r][c] = high;
    }
  text->m_strTextSet1[2][5] = plain;
  from.core.SelectBlock(text);
  const std::vector<BYTE> payload = from.core.CopySelection();
  Rig to;  // character set 1 differs, set 2 is the same
  to.Doc().m_nCharSet1 = 2;
  to.Doc().m_nCharSet2 = from.Doc().m_nCharSet2;
  ASSERT_TRUE(to.core.PasteSelection(payload));
  auto* pasted = dynamic_cast<CBlockMSGTEXT*>(to.Doc().m_blocks.GetHead());
  ASSERT_NE(pasted, nullptr);
  // Rows 1 to 4, columns 0 to 23 of set 1 are emptied; the header row, the
  // last column, plain texts and the unchanged set 2 stay.
  EXPECT_TRUE(pasted->m_strTextSet1[1][0].IsEmpty());
  EXPECT_TRUE(pasted->m_strTextSet1[4][23].IsEmpty());
  EXPECT_EQ(pasted->m_strTextSet1[0][3], high);
  EXPECT_EQ(pasted->m_strTextSet1[1][24], high);
  EXPECT_EQ(pasted->m_strTextSet1[2][5], plain);
  EXPECT_EQ(pasted->m_strTextSet2[1][0], high);
}

TEST(Clipboard, PagesGrowForPastedContentAndTheScrollRangeFollowsTheZoom) {
  Rig from;
  from.core.SelectBlock(from.Block(300, CPoint(100, 100)));
  const std::vector<BYTE> payload = from.core.CopySelection();
  Rig to;
  to.core.SetZoom(2.0f);
  to.core.OnLButtonDown(CPoint(1990, 1390), 0);
  to.core.OnLButtonUp(CPoint(1990, 1390), 0);
  ASSERT_TRUE(to.core.PasteSelection(payload));
  EXPECT_EQ(to.Doc().m_nPagesAcross, 2);
  EXPECT_EQ(to.Doc().m_nPagesDown, 2);
  EXPECT_EQ(to.Doc().m_rcDiagram.right, 4000);
  EXPECT_EQ(to.Doc().m_rcDiagram.bottom, 2800);
  EXPECT_EQ(to.core.GetTotalSize(), CSize(8000, 5600));  // the whole grown diagram can be scrolled to
}

TEST(Clipboard, EachLimitRefusesWithItsMessageAndKeepsTheSelection) {
  struct Row {
    const char* what;
    int type;                           // the block on the clipboard
    std::function<void(Rig&)> prepare;  // fills the target up to its limit
    UINT message;                       // string id of the refusal
  };
  const Row rows[] = {
      {"more than 256 named blocks", 300,
       [](Rig& r) {
         for (int i = 0; i < 256; ++i) r.d.Add(300)->m_strName = u"N";
       },
       612},
      {"program memory reaches 0x6000", 300, [](Rig& r) { r.d.Add(300)->m_wMemSize = 24570; }, 612},
      {"a 17th message text", 810,
       [](Rig& r) {
         for (int i = 0; i < 16; ++i) r.d.Add(810);
       },
       592},
  };
  for (const Row& row : rows) {
    Rig from;
    CBlockObj* b = from.Block(row.type, CPoint(100, 100));
    b->m_strName = u"N";
    from.core.SelectBlock(b);
    const std::vector<BYTE> payload = from.core.CopySelection();
    Rig to;
    row.prepare(to);
    CBlockObj* kept = to.Doc().m_blocks.GetHead();
    to.core.SelectBlock(kept);
    const int before = to.Doc().m_blocks.GetCount();
    EXPECT_FALSE(to.core.PasteSelection(payload)) << row.what;
    EXPECT_EQ(to.Doc().m_blocks.GetCount(), before) << row.what;
    ASSERT_EQ(to.sink.messages().size(), 1u) << row.what;
    EXPECT_EQ(to.sink.messages()[0].text, LoadString(row.message)) << row.what;
    EXPECT_EQ(to.core.GetSelectedBlocks(), std::vector<CBlockObj*>{kept}) << row.what;
    EXPECT_EQ(kept->m_bSelected, 1) << row.what;
  }
}

TEST(Clipboard, WiresFromAnFbdIntoALadderAskFirstAndBusWiresStayBehind) {
  Rig from;
  CBlockObj* a = from.Block(301, CPoint(100, 100));
  CBlockObj* b = from.Block(301, CPoint(300, 100));
  ASSERT_NE(from.Link(a, kOut, b, 0), nullptr);
  from.core.SelectBlock(a);
  from.core.SelectBlock(b);
  from.core.SelectConnection(from.Doc().m_connections.GetHead());
  const std::vector<BYTE> payload = from.core.CopySelection();
  Rig no(kDocLadder);
  no.sink.QueueAnswer(IDNO);
  EXPECT_FALSE(no.core.PasteSelection(payload));
  EXPECT_EQ(no.Doc().m_blocks.GetCount(), 0);
  EXPECT_EQ(no.sink.messages().size(), 1u);  // the question only
  Rig yes(kDocLadder);
  yes.sink.QueueAnswer(IDYES);
  ASSERT_TRUE(yes.core.PasteSelection(payload));
  EXPECT_EQ(yes.Doc().m_blocks.GetCount(), 2);
  EXPECT_EQ(yes.Doc().m_connections.GetCount(), 0);

  // A ladder wire from the power bus cannot be copied into an FBD.
  Rig ladder(kDocLadder);
  ladder.Doc().MakePowerBus();
  CBlockObj* contact = ladder.Block(700, CPoint(200, 100));
  contact->m_nOperand = 100;
  ASSERT_NE(ladder.Link(ladder.Doc().m_powerBus.GetHead(), kOut, contact, 0), nullptr);
  ladder.core.SelectBlock(contact);
  ladder.core.SelectConnection(ladder.Doc().m_connections.GetHead());
  const std::vector<BYTE> rung = ladder.core.CopySelection();
  Rig fbd;
  EXPECT_FALSE(fbd.core.PasteSelection(rung));
  ASSERT_EQ(fbd.sink.messages().size(), 1u);
  EXPECT_EQ(fbd.sink.messages()[0].text, CString(u"Only texts can be copied"));
}

// Nothing a paste accepts may make a file that does not open again: what the file
// loader refuses, the paste refuses, and values far out are bounded first.
TEST(Clipboard, APasteNeverMakesAFileThatDoesNotOpen) {
  struct Row {
    const char* what;
    std::function<void(CBlockObj*)> damage;  // what another program made of the copied input
  };
  const Row refused[] = {
      {"an input block carrying an output's code", [](CBlockObj* b) { b->m_nType = 605; }},
      {"a code no block kind has", [](CBlockObj* b) { b->m_nType = 599; }},
      {"the power bus's code", [](CBlockObj* b) { b->m_nType = kTypePowerBus; }},
      {"a name longer than a block holds",
       [](CBlockObj* b) { b->m_strName = CString(u'n', kMaxBlockNameChars + 1); }},
  };
  for (const Row& row : refused) {
    Rig from;
    CBlockObj* input = from.Block(600, CPoint(100, 100));
    from.core.SelectBlock(input);
    row.damage(input);
    const std::vector<BYTE> payload = from.core.CopySelection();
    Rig to;
    to.Doc().m_undo.SaveSnapshot(&to.Doc());
    EXPECT_FALSE(to.core.PasteSelection(payload)) << row.what;
    EXPECT_EQ(to.Doc().m_blocks.GetCount(), 0) << row.what;
    ASSERT_EQ(to.sink.messages().size(), 1u) << row.what;
    EXPECT_NE(to.sink.messages()[0].text.Find(u"damaged"), -1) << row.what;
  }

  // Positions at the ends of the int range are bounded as the clipboard is read: a
  // group wider than the largest diagram is refused, a far block lands at the click.
  Rig from;
  CBlockObj* far = from.Block(300, CPoint(INT_MAX, INT_MIN));
  CBlockObj* other = from.Block(300, CPoint(INT_MIN, INT_MAX));
  from.core.SelectBlock(far);
  from.core.SelectBlock(other);
  Rig to;
  EXPECT_FALSE(to.core.PasteSelection(from.core.CopySelection()));
  EXPECT_EQ(to.Doc().m_blocks.GetCount(), 0);
  from.core.ClearSelection(SEL_ALL);
  from.core.SelectBlock(far);
  to.core.OnLButtonDown(CPoint(600, 400), 0);
  to.core.OnLButtonUp(CPoint(600, 400), 0);
  ASSERT_TRUE(to.core.PasteSelection(from.core.CopySelection()));
  EXPECT_EQ(to.Doc().m_blocks.GetHead()->m_ptPos, CPoint(600, 400));
  EXPECT_EQ(to.Doc().m_nPagesAcross, 1);
  CZaradDoc reopened;
  CString error;
  EXPECT_TRUE(reopened.LoadFromBytes(to.Doc().SaveToBytes(), "pasted.bfb", &error)) << error.ToUtf8();
  EXPECT_EQ(reopened.m_blocks.GetCount(), 1);
  ASSERT_TRUE(to.Doc().m_undo.Undo());
  ASSERT_TRUE(to.Doc().m_undo.Redo());
  EXPECT_EQ(to.Doc().m_blocks.GetCount(), 1);
}

// A wire whose end names no pasted block (another program's selection) is left out,
// and the paste says how many were.
TEST(Clipboard, WiresWithoutTheirBlocksAreLeftOutAndSaid) {
  Rig from;
  CBlockObj* a = from.Block(300, CPoint(100, 100));
  CBlockObj* b = from.Block(400, CPoint(300, 200));
  CBlockObj* c = from.Block(300, CPoint(500, 300));
  ASSERT_NE(from.Link(a, kOut, b, 0), nullptr);
  ASSERT_NE(from.Link(b, kOut, c, 1), nullptr);
  from.core.SelectBlock(a);
  from.core.SelectBlock(b);
  for (CConnectLineObj* w : from.Doc().m_connections) from.core.SelectConnection(w);
  Rig to;
  ASSERT_TRUE(to.core.PasteSelection(from.core.CopySelection()));
  EXPECT_EQ(to.Doc().m_blocks.GetCount(), 2);
  EXPECT_EQ(to.Doc().m_connections.GetCount(), 1);
  ASSERT_EQ(to.sink.messages().size(), 1u);
  EXPECT_NE(to.sink.messages()[0].text.Find(u"1 connection of the clipboard content was not pasted"), -1)
      << to.sink.messages()[0].text.ToUtf8();
}

}  // namespace
