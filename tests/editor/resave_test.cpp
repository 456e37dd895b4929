// Opening and saving a diagram with no edit gives the bytes it was opened from:
// a diagram drawn with the mouse, a Convert to FBD result, an upload and the
// realistic fixtures, each saved into a file, opened from it and saved again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor_rig.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "platform/paths.h"
#include "support/fixture_files.h"

using namespace editor_test;

namespace {

namespace fs = std::filesystem;

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

size_t FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i == a.size() && i == b.size() ? std::string::npos : i;
}

class ResaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CString folder = MakeUniqueFolder(GetTempFolder(), CString(u"resave_"));
    ASSERT_FALSE(folder.IsEmpty());
    m_dir = fs::path(folder.ToUtf8());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  // Saves the document into NAME, opens that file in a new document and saves
  // it again beside: the two files hold the same bytes. Returns the first save's bytes.
  std::vector<BYTE> ExpectResaveKeepsBytes(CZaradDoc& doc, const std::string& name) {
    const CString first = CString::FromUtf8((m_dir / name).string());
    const CString second = CString::FromUtf8((m_dir / ("again-" + name)).string());
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(first, &error)) << error.ToUtf8();
    CZaradDoc reopened;
    EXPECT_TRUE(reopened.OnOpenDocument(first, &error)) << error.ToUtf8();
    EXPECT_TRUE(reopened.OnSaveDocument(second, &error)) << error.ToUtf8();
    const std::vector<BYTE> a = ReadFileBytes(first);
    const std::vector<BYTE> b = ReadFileBytes(second);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a.size(), b.size()) << name;
    EXPECT_EQ(FirstDifference(a, b), std::string::npos) << name;
    return a;
  }
  // Opens a copy of the fixture as the user opens a file.
  void OpenFixture(const char* name, CZaradDoc& doc) {
    const std::vector<BYTE> bytes = ReadFixtureBytes(name);
    {
      std::ofstream out((m_dir / name).string(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      ASSERT_TRUE(out.good());
    }
    CString error;
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8((m_dir / name).string()), &error)) << error.ToUtf8();
  }
  static std::vector<BYTE> ReadFileBytes(const CString& path) {
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    EXPECT_TRUE(in.good()) << path.ToUtf8();
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path m_dir;
};

// Places a block of the type where the user clicks with the palette's pick.
CBlockObj* Place(Rig& r, int type, CPoint at) {
  r.core.OnPalettePick(MODE_PLACE_BLOCK, type);
  r.core.OnLButtonDown(at, MK_LBUTTON);
  r.core.OnLButtonUp(at, 0);
  return r.Doc().m_blocks.GetTail();
}

// Draws a wire with the mouse in connect mode, from one pin to another.
void Draw(Rig& r, CBlockObj* from, int fromPin, CBlockObj* to, int toPin) {
  r.core.SetEditMode(MODE_CONNECT);
  r.core.OnLButtonDown(r.Pin(from, fromPin), 0);
  r.core.OnMouseMove(r.Pin(to, toPin), MK_LBUTTON);
  r.core.OnLButtonUp(r.Pin(to, toPin), 0);
}

TEST_F(ResaveTest, ADrawnDiagram) {
  Rig r;
  CBlockObj* i1 = Place(r, kTypeInput, CPoint(60, 80));
  CBlockObj* i2 = Place(r, kTypeInput, CPoint(60, 200));
  CBlockObj* gate = Place(r, kTypeAnd, CPoint(220, 100));
  CBlockObj* delay = Place(r, kTypeDPR, CPoint(220, 260));
  CBlockObj* q1 = Place(r, kTypeOutput, CPoint(400, 100));
  CBlockObj* q2 = Place(r, kTypeOutput, CPoint(400, 260));
  ASSERT_EQ(r.Doc().m_blocks.GetCount(), 6);
  Draw(r, i1, kOut, gate, 0);
  Draw(r, i2, kOut, gate, 1);
  Draw(r, i1, kOut, delay, 0);  // a second wire from i1's output: a junction
  Draw(r, gate, kOut, q1, 0);
  Draw(r, delay, kOut, q2, 0);
  ASSERT_EQ(r.Doc().m_connections.GetCount(), 5);
  ExpectResaveKeepsBytes(r.Doc(), "drawn.bfb");
}

TEST_F(ResaveTest, AConversionAndAnUpload) {
  for (const char* name : kFixtureDiagrams) {
    SCOPED_TRACE(name);
    CZaradDoc doc;
    OpenFixture(name, doc);
    if (HasFatalFailure()) return;
    const std::string base = fs::path(name).stem().string();
    CZaradDoc* fbd = &doc;
    Rig converted(kDocFbd, doc.m_wModelCode);
    if (doc.IsLadder()) {
      converted.core.ConvertLadderToFbd(doc);
      ASSERT_GT(converted.Doc().m_connections.GetCount(), 0);
      ExpectResaveKeepsBytes(converted.Doc(), base + "-converted.bfb");
      fbd = &converted.Doc();
    }
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    DownloadImage image;
    ASSERT_TRUE(PrepareDownload(*fbd, &image, Stamp()));
    CZaradDoc uploaded(NewDocumentSettings{kDocFbd, fbd->m_wModelCode});
    CString error;
    ASSERT_TRUE(DecodeProgramImage(image.image, fbd->m_wModelCode, uploaded, error)) << error.ToUtf8();
    ASSERT_GT(uploaded.m_connections.GetCount(), 0);
    ExpectResaveKeepsBytes(uploaded, base + "-uploaded.bfb");
  }
}

// The fixtures were written apart from this program from the file format alone,
// some wires with fewer junction slots than a new wire has. Read and stored again
// they give their own bytes back, but where the format leaves a choice: the
// ladder's operand names come in the order this program keeps them (by operand;
// a file may hold them in any order). Opened and saved, the model's name is the
// one the model table gives (opening takes it afresh); saved again, nothing moves.
TEST_F(ResaveTest, TheFixtures) {
  for (const char* name : kFixtureDiagrams) {
    SCOPED_TRACE(name);
    const std::vector<BYTE> original = ReadFixtureBytes(name);
    CZaradDoc read;
    CString error;
    ASSERT_TRUE(read.LoadFromBytes(original, name, &error)) << error.ToUtf8();
    const std::vector<BYTE> stored = read.SaveToBytes();
    EXPECT_EQ(stored.size(), original.size());
    if (!read.IsLadder()) {
      EXPECT_EQ(FirstDifference(stored, original), std::string::npos);
    }

    CZaradDoc doc;
    OpenFixture(name, doc);
    if (HasFatalFailure()) return;
    ExpectResaveKeepsBytes(doc, std::string("saved-") + name);
  }
}

}  // namespace
