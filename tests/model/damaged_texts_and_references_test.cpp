// One damaged byte in the strings of a message text (its own texts, its text cells and
// each element's label and status texts, on both character sets) or in a parameter
// reference: the file is refused, or it opens saying what it was opened without, or it
// opens holding exactly what its bytes mean. What the bytes mean is written down apart
// from the reader: the diagram's build for the message texts, the fixture's
// description (tank_heater.bfb.expect.json) for the references.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "blocks/block_factory.h"
#include "model/block_codes.h"
#include "model/block_comment.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/archive.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "support/file_offsets.h"
#include "support/fixture_files.h"
#include "support/json_value.h"

namespace {

std::unique_ptr<CZaradDoc> NewDoc() {
  NewDocumentSettings settings;
  settings.nKind = kDocFbd;
  settings.wModelCode = 0x5188;
  return std::make_unique<CZaradDoc>(settings);
}

// ---- A message text whose elements carry labels and status texts on both sets ----

// One element as the diagram is built with it; `shows` names the block by its place in
// the diagram's block list.
struct ElementSpec {
  int set;   // 0: character set 1, 1: character set 2
  int line;  // 1..4
  int kind;
  int shows;
  int param;
  int col;
  int width;
  const char16_t* label;
  const char16_t* whenOff;  // status texts, one character per cell from column 1
  const char16_t* whenOn;
  int valueIndex, minimum, maximum, option;
};

constexpr int kIn1 = 0, kIn2 = 1, kAnalogIn = 2, kOnDelay = 3, kCounter = 4;
constexpr int kBlockTypes[] = {600, 600, 608, 400, 800};

const ElementSpec kElements[] = {
    {0, 1, 0, kOnDelay, 30, 1, 6, u"Current Time", u"", u"", 0, 0, 0, 0},
    {0, 1, MSGELEM_IOSTATUS, kIn2, -1, 14, 8, u"I2", u"Aus", u"Ein", 0, 0, 0, 0},
    {0, 2, MSGELEM_IOSTATUS, kIn1, -1, 3, 8, u"I1", u"Pump off", u"Pump on", 0, 0, 0, 0},
    {0, 3, MSGELEM_BARGRAPH, kAnalogIn, -1, 1, 10, u"Level", u"", u"", 0, 0, 1000, 10},
    {0, 4, MSGELEM_IOSTATUS, kIn2, -1, 13, 8, u"", u"\u5173", u"\u5f00", 0, 0, 0, 0},
    {1, 1, MSGELEM_IOSTATUS, kIn1, -1, 1, 8, u"I1", u"\u505c\u6b62", u"\u8fd0\u884c", 0, 0, 0, 0},
    {1, 2, 1, kCounter, 12, 5, 6, u"\u8ba1\u6570", u"", u"", 0, 0, 0, 0},
    {1, 3, MSGELEM_SCALETIME, kOnDelay, -1, 2, 11, u"Time", u"", u"", 1, 0, 0, 2},
    {1, 4, 0, kAnalogIn, 7, 9, 5, u"Ax \U0001F321", u"", u"", 0, 0, 0, 0},
};

// Text cells of the screen: (set, row, column, text). A cell may hold more than one
// character (a field pasted into it); the long one takes the length's longer form.
struct CellSpec {
  int set, row, col;
  std::u16string text;
};
std::vector<CellSpec> TextCells() {
  return {{0, 1, 1, u"T"},           {0, 1, 2, u"a"},
          {0, 1, 3, u"n"},           {0, 1, 4, u"k"},
          {1, 1, 1, u"\u6c34"},      {1, 1, 3, u"\u7bb1"},
          {1, 2, 24, u"\U0001F600"}, {1, 4, 24, std::u16string(300, u'x')}};
}

constexpr int kMessageSettings[CBlockMSGTEXT::kSettings] = {1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
const char16_t* const kMessageName = u"Alarm";
const char16_t* const kMessageLabel = u"Tank alarm";

// The expected status text of a cell: the header row and column hold "W", the texts the
// element was built with fill columns 1 on, blanks the rest.
CString ExpectedStatusCell(const ElementSpec& e, int row, int col) {
  if (row == 0 || col == 0) return CString(u"W");
  const std::u16string text = row == 1 ? e.whenOff : row == 2 ? e.whenOn : u"";
  return col <= static_cast<int>(text.size()) ? CString(text.substr(static_cast<size_t>(col - 1), 1).c_str())
                                              : CString(u" ");
}

struct BuiltDiagram {
  std::unique_ptr<CZaradDoc> doc;
  std::vector<int> numbers;  // of the blocks of kBlockTypes, in order
  int messageNumber = 0;
};

BuiltDiagram BuildMessageDiagram() {
  BuiltDiagram built;
  built.doc = NewDoc();
  CZaradDoc& doc = *built.doc;
  std::vector<CBlockObj*> blocks;
  int x = 40;
  for (const int type : kBlockTypes) {
    CBlockObj* block = doc.AddBlock(MakeBlockOfType(type));
    block->m_ptPos = CPoint(x, 40);
    x += 80;
    blocks.push_back(block);
    built.numbers.push_back(block->m_nNumber);
  }
  auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, doc.AddBlock(MakeBlockOfType(CBlockMSGTEXT::kTypeCode)));
  msg->m_ptPos = CPoint(x, 40);
  msg->SetPriority(0);
  msg->m_strName = kMessageName;
  msg->m_strLabel = kMessageLabel;
  built.messageNumber = msg->m_nNumber;
  for (const CellSpec& c : TextCells())
    (c.set == 0 ? msg->m_strTextSet1 : msg->m_strTextSet2)[c.row][c.col] = CString(c.text.c_str());
  for (int i = 0; i < CBlockMSGTEXT::kSettings; ++i) *msg->Setting(i) = kMessageSettings[i];
  for (const ElementSpec& e : kElements) {
    auto element = std::make_unique<CWidget>(8 + 16 * e.col, 24 * e.line, 16 * e.width, 24, 0x00C0FFC0);
    element->m_nRow = e.line;
    element->m_nCol = e.col;
    element->m_nNumber = blocks[static_cast<size_t>(e.shows)]->m_nNumber;
    element->m_pBlock = blocks[static_cast<size_t>(e.shows)];
    element->m_nParam = e.param;
    element->m_nKind = e.kind;
    element->m_nWidth = e.width;
    element->m_strLabel = e.label;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 9; ++c) element->m_strCell[r][c] = ExpectedStatusCell(e, r, c);
    element->m_nValueIndex = e.valueIndex;
    element->m_nMin = e.minimum;
    element->m_nMax = e.maximum;
    element->m_nOption = e.option;
    msg->Elements(e.set, e.line - 1)->push_back(std::move(element));
  }
  auto comment = std::make_unique<CBlockComment>();
  comment->m_ptPos = CPoint(40, 200);
  comment->m_size = CSize(160, 24);
  comment->m_strText = CString(u"Tank");
  comment->m_nLines = 1;
  doc.m_comments.AddTail(std::move(comment));
  return built;
}

CBlockMSGTEXT* MessageText(CZaradDoc& doc) {
  for (CBlockObj* block : doc.m_blocks)
    if (auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, block)) return msg;
  return nullptr;
}

// Where a loaded diagram's message text differs from the one the diagram was built
// with; empty when it holds all of it, nothing more and nothing else.
std::string MessageTextDifference(CZaradDoc& doc, const BuiltDiagram& built) {
  if (doc.m_blocks.GetCount() != static_cast<int>(std::size(kBlockTypes)) + 1)
    return std::to_string(doc.m_blocks.GetCount()) + " blocks";
  if (doc.m_comments.GetCount() != 1) return std::to_string(doc.m_comments.GetCount()) + " comments";
  CBlockMSGTEXT* msg = MessageText(doc);
  if (msg == nullptr || msg->m_nNumber != built.messageNumber) return "no message text";
  if (msg->m_strName != CString(kMessageName) || msg->m_strLabel != CString(kMessageLabel))
    return "its name or label";
  if (!msg->m_strMask.IsEmpty() || !msg->m_strReserved.IsEmpty()) return "its other texts";
  std::map<std::tuple<int, int, int>, std::u16string> cells;
  for (const CellSpec& c : TextCells()) cells[{c.set, c.row, c.col}] = c.text;
  for (int set = 0; set < 2; ++set) {
    for (int r = 0; r < CBlockMSGTEXT::kRows; ++r) {
      for (int c = 0; c < CBlockMSGTEXT::kCols; ++c) {
        const auto it = cells.find({set, r, c});
        const CString want = r == 0 || c == 0    ? CString(u"W")
                             : it != cells.end() ? CString(it->second.c_str())
                                                 : CString();
        if ((set == 0 ? msg->m_strTextSet1 : msg->m_strTextSet2)[r][c] != want)
          return "the text cell of set " + std::to_string(set + 1) + ", line " + std::to_string(r) +
                 ", column " + std::to_string(c);
      }
    }
  }
  for (int i = 0; i < CBlockMSGTEXT::kSettings; ++i)
    if (*msg->Setting(i) != kMessageSettings[i]) return "setting " + std::to_string(i + 1);
  for (int set = 0; set < 2; ++set) {
    for (int line = 1; line <= CBlockMSGTEXT::kLines; ++line) {
      const CBlockMSGTEXT::ElementList& got = *msg->Elements(set, line - 1);
      const std::string where = "set " + std::to_string(set + 1) + ", line " + std::to_string(line);
      size_t n = 0;
      for (const ElementSpec& e : kElements) {
        if (e.set != set || e.line != line) continue;
        if (n >= got.size()) return where + ": " + std::to_string(got.size()) + " elements";
        const CWidget& w = *got[n++];
        const int number = built.numbers[static_cast<size_t>(e.shows)];
        const bool same =
            w.m_nRow == line && w.m_nCol == e.col && w.m_nNumber == number && w.m_pBlock != nullptr &&
            w.m_pBlock->m_nNumber == number && w.m_nParam == e.param && w.m_nKind == e.kind &&
            w.m_nWidth == e.width && w.m_strLabel == CString(e.label) && w.m_nValueIndex == e.valueIndex &&
            w.m_nMin == e.minimum && w.m_nMax == e.maximum && w.m_nOption == e.option &&
            w.m_color == 0x00C0FFC0 &&
            w.m_rect == CRect(8 + 16 * e.col, 24 * line, 8 + 16 * e.col + 16 * e.width, 24 * line + 24);
        if (!same) return where + ", element " + std::to_string(n) + " differs";
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 9; ++c)
            if (w.m_strCell[r][c] != ExpectedStatusCell(e, r, c))
              return where + ", element " + std::to_string(n) + ": status text " + std::to_string(r) + "," +
                     std::to_string(c);
      }
      if (n != got.size()) return where + ": " + std::to_string(got.size()) + " elements";
    }
  }
  return {};
}

// The head of a string: the UTF-16 tag FF FE FF and its length (one byte, or FF and a
// word).
struct StringHead {
  size_t at;
  size_t bytes;
};

// The head of every string of the diagram, found by storing it with that string one
// character longer: first the label and the 27 status texts of each element of the
// message text (set by set, line by line), then its 250 text cells, then the texts of
// every block, comment and the document's own.
std::vector<StringHead> DiagramStrings(CZaradDoc& doc, const std::vector<BYTE>& file) {
  CBlockMSGTEXT* msg = MessageText(doc);
  std::vector<CString*> strings;
  for (int set = 0; set < 2; ++set) {
    for (int line = 0; line < CBlockMSGTEXT::kLines; ++line) {
      for (const auto& element : *msg->Elements(set, line)) {
        strings.push_back(&element->m_strLabel);
        for (auto& row : element->m_strCell)
          for (CString& cell : row) strings.push_back(&cell);
      }
    }
  }
  for (int r = 0; r < CBlockMSGTEXT::kRows; ++r) {
    for (int c = 0; c < CBlockMSGTEXT::kCols; ++c) {
      strings.push_back(&msg->m_strTextSet1[r][c]);
      strings.push_back(&msg->m_strTextSet2[r][c]);
    }
  }
  for (CBlockObj* block : doc.m_blocks)
    for (CString* s : {&block->m_strReserved, &block->m_strName, &block->m_strLabel, &block->m_strMask})
      strings.push_back(s);
  for (CBlockComment* comment : doc.m_comments) strings.push_back(&comment->m_strText);
  for (CString* s : {&doc.m_strReserved1, &doc.m_strReserved2, &doc.m_strReserved3, &doc.m_strReserved4,
                     &doc.m_strReserved5, &doc.m_strProgramName, &doc.m_strPassword, &doc.m_strCreator,
                     &doc.m_strProjectName, &doc.m_strInstallationName, &doc.m_strCustomer,
                     &doc.m_strDiagramNo, &doc.m_strChecked, &doc.m_strLogoFile, &doc.m_strVersion1,
                     &doc.m_strVersion2, &doc.m_strVersion3, &doc.m_strComment, &doc.m_strModelName})
    strings.push_back(s);
  std::vector<StringHead> heads;
  for (CString* s : strings) {
    const CString kept = *s;
    const size_t lengthAt = OffsetInFile(
        doc, file, [&] { *s += u"+"; }, [&] { *s = kept; });
    // The length byte, or the word's first byte after FF.
    const bool longer = kept.GetLength() >= 0xFF;
    const size_t at = lengthAt - (longer ? 4 : 3);
    EXPECT_EQ(
        std::vector<BYTE>(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 3),
        (std::vector<BYTE>{0xFF, 0xFE, 0xFF}))
        << "a string at " << at;
    heads.push_back({at, longer ? 6u : 4u});
  }
  // None left out: the file holds as many tags as strings (no text of the diagram holds
  // the bytes of one).
  size_t tags = 0;
  for (size_t i = 0; i + 2 < file.size(); ++i)
    tags += file[i] == 0xFF && file[i + 1] == 0xFE && file[i + 2] == 0xFF;
  EXPECT_EQ(tags, heads.size());
  return heads;
}

// ---- References: what tank_heater.bfb means ----

// The classes whose blocks take their references back when a file of the newer series
// opens (among those tank_heater.bfb holds).
const std::set<std::string> kResolvingClasses = {
    "CBlockACOMP", "CBlockATHTRG", "CBlockAWDOG", "CBlockAMUX",     "CBlockARAMP",  "CBlockPI",
    "CBlockPWM",   "CBlockMAXMIN", "CBlockAMATH", "CBlockHCOUNTER", "CBlockMATHERR"};

struct ReferenceMeaning {
  int block;   // the referring block's number
  int refers;  // the block it takes the parameter from; -1 none
  int inUse;   // its flag after opening
};

class DamagedTextsAndReferencesTest : public ::testing::Test {
 protected:
  void TearDown() override { g_CurrentModelCode = 0x5188; }
  RecordingMessageSink m_sink;
  ScopedMessageSink m_sinkScope{&m_sink};
};

// Loads bytes into a new document: 'R' refused, 'L' opened saying what it left out (with
// its warnings), 'W' opened whole.
char Load(const std::vector<BYTE>& bytes, std::unique_ptr<CZaradDoc>* out, CString* error) {
  auto doc = NewDoc();
  const bool opened = doc->LoadFromBytes(bytes, "damaged.bfb", error);
  const char how = !opened ? 'R' : doc->IsOpenedWithLosses() ? 'L' : 'W';
  if (how == 'L') {
    EXPECT_FALSE(doc->m_loadWarnings.empty());
  }
  *out = std::move(doc);
  return how;
}

// The case of the field: the first byte of the tag of an element's string set to 0 (it
// then reads as an empty 8-bit string, and everything after it out of step). Each string
// of each element, on both character sets, refuses the file naming the element and the
// string; so does a length in a shape the format does not have (the word FFFE after FF).
TEST_F(DamagedTextsAndReferencesTest, AnElementStringWithoutItsTagRefusesTheFileNamingIt) {
  BuiltDiagram built = BuildMessageDiagram();
  const std::vector<BYTE> file = built.doc->SaveToBytes();
  std::unique_ptr<CZaradDoc> doc;
  CString error;
  ASSERT_EQ(Load(file, &doc, &error), 'W') << error.ToUtf8();
  EXPECT_EQ(MessageTextDifference(*doc, built), "");

  const std::vector<StringHead> heads = DiagramStrings(*doc, file);
  // 28 strings for each element first.
  ASSERT_GT(heads.size(), std::size(kElements) * 28);
  const CString block = FormatString(u"message text B%d, ", built.messageNumber - kFirstFunctionBlockNumber);
  int opened = 0;
  size_t next = 0;
  for (const ElementSpec& e : kElements) {
    int place = 1;
    for (const ElementSpec& before : kElements)
      if (&before < &e && before.set == e.set && before.line == e.line) ++place;
    for (int s = 0; s < 28; ++s, ++next) {
      std::vector<BYTE> damaged = file;
      damaged[heads[next].at] = 0;
      if (Load(damaged, &doc, &error) != 'R') {
        ++opened;
        continue;
      }
      const CString where =
          block + FormatString(u"element %d of line %d of character set %d: ", place, e.line, e.set + 1) +
          (s == 0 ? CString(u"its label")
                  : FormatString(u"its status text of line %d, column %d", (s - 1) / 9, (s - 1) % 9));
      EXPECT_NE(error.Find(where), -1) << error.ToUtf8() << "\nwanted: " << where.ToUtf8();
    }
  }
  EXPECT_EQ(opened, 0) << "copies that opened";

  // A length word FFFE (the tag once more) where the label of set 2's first element has
  // its length: the label of 2 characters becomes FF FE FF FF FE FF.
  const size_t label = heads[5 * 28].at;
  ASSERT_EQ(file[label + 3], 2);
  std::vector<BYTE> twice(file.begin(), file.begin() + static_cast<long>(label + 3));
  for (const BYTE b : {0xFF, 0xFE, 0xFF}) twice.push_back(b);
  twice.insert(twice.end(), file.begin() + static_cast<long>(label + 4), file.end());
  EXPECT_EQ(Load(twice, &doc, &error), 'R');
  EXPECT_NE(error.Find(block + u"element 1 of line 1 of character set 2: its label"), -1) << error.ToUtf8();
}

// Every byte of the head and length of every string of the diagram (the label and the
// 27 status texts of each of the message text's nine elements on both character sets,
// its 250 text cells, the texts of every block and comment and the document's own), one
// up, one down, 0 and 0xFF: no copy opens whole with less or other than the diagram it
// was built as.
TEST_F(DamagedTextsAndReferencesTest, DamagedStringsNeverOpenWholeWithSomethingChanged) {
  BuiltDiagram built = BuildMessageDiagram();
  const std::vector<BYTE> file = built.doc->SaveToBytes();
  std::unique_ptr<CZaradDoc> doc;
  CString error;
  ASSERT_EQ(Load(file, &doc, &error), 'W') << error.ToUtf8();
  const std::vector<StringHead> heads = DiagramStrings(*doc, file);
  std::map<char, int> seen;
  for (const StringHead& head : heads) {
    for (size_t at = head.at; at < head.at + head.bytes; ++at) {
      for (const int change : {1, -1, 0, 0xFF}) {
        std::vector<BYTE> damaged = file;
        damaged[at] =
            change == 0 || change == 0xFF ? static_cast<BYTE>(change) : static_cast<BYTE>(file[at] + change);
        if (damaged[at] == file[at]) continue;
        const char how = Load(damaged, &doc, &error);
        ++seen[how];
        if (how != 'W') continue;
        const std::string difference = MessageTextDifference(*doc, built);
        EXPECT_EQ(difference, "") << "byte " << at << " set to " << int{damaged[at]} << " (was "
                                  << int{file[at]} << ") opens whole with another " << difference;
        EXPECT_TRUE(doc->SaveToBytes() == file) << "byte " << at << " set to " << int{damaged[at]};
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(seen['R'], 0);
}

// What tank_heater.bfb's references mean: for every block of a class that takes its
// references back, reference k names the block numbered m_nRefNumber[k] (9000 and
// above), or none.
std::map<std::pair<int, int>, ReferenceMeaning> FixtureReferences(const JsonValue& expect) {
  std::map<std::pair<int, int>, ReferenceMeaning> out;
  for (const JsonValue& b : expect["blocks"].AsArray()) {
    const int number = static_cast<int>(b["m_nNumber"].AsInt());
    for (int k = 0; k < kRefCount; ++k) {
      const JsonValue& ref = b["post_load"]["ref_blocks"][static_cast<size_t>(k)];
      out[{number, k}] = {number, ref.IsNull() ? -1 : static_cast<int>(ref.AsInt()),
                          static_cast<int>(b["post_load"]["m_bUseRef"][static_cast<size_t>(k)].AsInt())};
    }
  }
  return out;
}

// A damaged reference number of tank_heater.bfb (the set point of B2 comes from B0): a
// number that names no block opens the file marked as opened without it, with a message
// naming the block and its reference; the reference is gone and the parameter is the
// block's own; a number of another block of the diagram is a reference to that block.
TEST_F(DamagedTextsAndReferencesTest, AReferenceThatNamesNoBlockIsSaidAsALoss) {
  const std::vector<BYTE> file = ReadFixtureBytes("tank_heater.bfb");
  std::unique_ptr<CZaradDoc> doc;
  CString error;
  ASSERT_EQ(Load(file, &doc, &error), 'W') << error.ToUtf8();
  ASSERT_NE(doc->FindBlockByNumber(9002)->m_pRef[0], nullptr);
  ASSERT_EQ(doc->FindBlockByNumber(9002)->m_pRef[0]->m_nNumber, 9000);
  const size_t at = ReferenceNumberOffset(*doc, file, 9002, 0);
  ASSERT_EQ(std::vector<BYTE>(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4),
            (std::vector<BYTE>{0x28, 0x23, 0x00, 0x00}));
  struct Case {
    size_t byte;
    BYTE value;
    char how;
    const char16_t* says;  // empty: a reference to the block numbered `refers`
    int refers;
  };
  const Case cases[] = {
      {0, 0x00, 'L',
       u"B2 takes a parameter from block number 8960 (its reference 1), which is no function block", -1},
      {1, 0x00, 'L',
       u"B2 takes a parameter from block number 40 (its reference 1), which is no function block", -1},
      {1, 0x24, 'L', u"B2 takes a parameter from B256 (its reference 1), which is not in the diagram", -1},
      {3, 0xFF, 'L', u"B2 takes a parameter from block number -16768216 (its reference 1)", -1},
      {0, 0x29, 'W', u"", 9001},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> damaged = file;
    damaged[at + c.byte] = c.value;
    SCOPED_TRACE(std::to_string(c.byte) + " made " + std::to_string(c.value));
    ASSERT_EQ(Load(damaged, &doc, &error), c.how) << error.ToUtf8();
    const CBlockObj* pi = doc->FindBlockByNumber(9002);
    if (c.how == 'W') {
      ASSERT_NE(pi->m_pRef[0], nullptr);
      EXPECT_EQ(pi->m_pRef[0]->m_nNumber, c.refers);
      EXPECT_EQ(pi->m_bUseRef[0], 1);
      continue;
    }
    EXPECT_EQ(pi->m_pRef[0], nullptr);
    EXPECT_EQ(pi->m_bUseRef[0], 0);
    ASSERT_EQ(doc->m_loadWarnings.size(), 1u);
    const CString english = doc->m_loadWarnings[0].English();
    EXPECT_NE(english.Find(c.says), -1) << english.ToUtf8();
    // In the Chinese interface, in Chinese with the same numbers.
    g_LanguageIsChinese = 1;
    const std::string chinese = doc->m_loadWarnings[0].Shown().ToUtf8();
    g_LanguageIsChinese = 0;
    EXPECT_NE(chinese.find("B2 的一个参数取自"), std::string::npos) << chinese;
    EXPECT_NE(chinese.find("（其第 1 个引用）"), std::string::npos) << chinese;
    EXPECT_EQ(chinese.find("reference"), std::string::npos) << chinese;
    // Stored and opened again, it holds no reference and no loss: nothing is said twice.
    ASSERT_EQ(Load(doc->SaveToBytes(), &doc, &error), 'W');
    EXPECT_EQ(doc->FindBlockByNumber(9002)->m_pRef[0], nullptr);
  }
}

// Every byte of every reference number of every block of tank_heater.bfb that takes its
// references back on opening, one up, one down, 0 and 0xFF: a copy that opens whole
// holds the references its bytes mean (a number of a block of the diagram refers to that
// block; any other number refers to none and takes nothing that was in use), and every
// other reference as the fixture's description says.
TEST_F(DamagedTextsAndReferencesTest, DamagedReferencesNeverOpenWholeWithSomethingChanged) {
  const std::vector<BYTE> file = ReadFixtureBytes("tank_heater.bfb");
  const JsonValue expect = JsonValue::ParseFile(FixturePath("tank_heater.bfb.expect.json"));
  const std::map<std::pair<int, int>, ReferenceMeaning> meaning = FixtureReferences(expect);
  std::set<int> numbers;
  for (const JsonValue& b : expect["blocks"].AsArray())
    numbers.insert(static_cast<int>(b["m_nNumber"].AsInt()));
  std::unique_ptr<CZaradDoc> original;
  CString error;
  ASSERT_EQ(Load(file, &original, &error), 'W') << error.ToUtf8();

  std::map<char, int> seen;
  int swept = 0;
  for (const JsonValue& b : expect["blocks"].AsArray()) {
    if (kResolvingClasses.count(b["class"].AsString()) == 0) continue;
    const int number = static_cast<int>(b["m_nNumber"].AsInt());
    for (int k = 0; k < kRefCount; ++k) {
      const size_t at = ReferenceNumberOffset(*original, file, number, k);
      const int stored = static_cast<int>(b["m_nRefNumber"][static_cast<size_t>(k)].AsInt());
      const int flag = static_cast<int>(b["m_bUseRef"][static_cast<size_t>(k)].AsInt());
      ASSERT_EQ(static_cast<int>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                 static_cast<unsigned>(file[at + 3]) << 24),
                stored);
      ++swept;
      for (size_t byte = 0; byte < 4; ++byte) {
        for (const int change : {1, -1, 0, 0xFF}) {
          std::vector<BYTE> damaged = file;
          BYTE& v = damaged[at + byte];
          v = change == 0 || change == 0xFF ? static_cast<BYTE>(change) : static_cast<BYTE>(v + change);
          if (v == file[at + byte]) continue;
          const int now = static_cast<int>(damaged[at] | damaged[at + 1] << 8 | damaged[at + 2] << 16 |
                                           static_cast<unsigned>(damaged[at + 3]) << 24);
          // What the damaged reference means: a block of the diagram, none, or one the
          // diagram does not hold (which no whole opening can keep).
          const bool names = now >= kFirstFunctionBlockNumber || (now != -1 && flag != 0);
          const bool held = now >= kFirstFunctionBlockNumber && numbers.count(now) > 0;
          std::unique_ptr<CZaradDoc> doc;
          const char how = Load(damaged, &doc, &error);
          ++seen[how];
          const std::string what = "B" + std::to_string(number - kFirstFunctionBlockNumber) + " reference " +
                                   std::to_string(k + 1) + " made " + std::to_string(now);
          if (how != 'W') continue;
          EXPECT_TRUE(!names || held) << what << " opens whole";
          for (const auto& [key, want] : meaning) {
            const CBlockObj* block = doc->FindBlockByNumber(key.first);
            ASSERT_NE(block, nullptr) << what;
            int refers = want.refers, inUse = want.inUse;
            if (key == std::pair{number, k}) {
              refers = held ? now : -1;
              inUse = held ? flag : 0;
            }
            const int got = block->m_pRef[key.second] ? block->m_pRef[key.second]->m_nNumber : -1;
            EXPECT_TRUE(got == refers && block->m_bUseRef[key.second] == inUse)
                << what << ": B" << key.first - kFirstFunctionBlockNumber << " reference " << key.second + 1
                << " refers to " << got << " (in use " << block->m_bUseRef[key.second] << "), meant "
                << refers << " (in use " << inUse << ")";
          }
          if (HasFailure()) return;
        }
      }
    }
  }
  EXPECT_GE(swept, 40);
  EXPECT_GT(seen['L'], 0);
  EXPECT_GT(seen['W'], 0);
}

}  // namespace
