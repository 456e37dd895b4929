// The realistic diagrams of tests/data/fixtures (written apart from this code)
// on every path a user's work takes:
//   - opened, they hold every block, wire, comment and setting that
//     NAME.expect.json lists;
//   - a ladder is converted to FBD, then each is compiled with the download's
//     time stamp fixed: the image is the one NAME.image.json gives, area by area,
//     with its checksums, and the first frame of each section on the wire;
//   - saved and opened again: the same file and the same image;
//   - downloaded into the simulated device, uploaded again, decoded and compiled
//     once more: the same bytes throughout.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/logic_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "device/download_prep.h"
#include "editor/diagram_editor.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "link_fixture.h"
#include "model/block_comment.h"
#include "model/connect_line_obj.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "support/fixture_files.h"
#include "support/json_value.h"

namespace {

// Value-initialisation leaves the members not set here, such as wDayOfWeek and wMilliseconds, at
// zero, so two calls give equal stamps and two compiles with them can be compared byte for byte.
SYSTEMTIME FixtureStamp() {  // the ID time stamp the image files were made with
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30, t.wSecond = 0;
  return t;
}

// A failed open is reported with EXPECT, because gtest's ASSERT macros need a function that
// returns void. The caller therefore gets a document even then, and its own assertions have to
// cope with what it holds.
std::unique_ptr<CZaradDoc> Open(const std::string& name) {
  auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{});
  CString error;
  EXPECT_TRUE(doc->OnOpenDocument(CString::FromUtf8(FixturePath(name)), &error)) << error.ToUtf8();
  return doc;
}

// A ladder's conversion into a new FBD document, as Convert to FBD makes it.
std::unique_ptr<CZaradDoc> Converted(const CZaradDoc& ladder) {
  auto fbd = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
  // The editor is handed a plain pointer while fbd keeps ownership. The editor ends with this
  // function and the document goes on to the caller.
  CDiagramEditor core(fbd.get());
  // There is no window to take a size from, so one is set by hand before the initial update and
  // the conversion.
  core.SetClientSize(CSize(800, 600));
  core.OnInitialUpdate();
  core.ConvertLadderToFbd(ladder);
  return fbd;
}

// What the program sends for a diagram: a ladder goes as its conversion.
std::unique_ptr<CZaradDoc> Downloadable(const std::string& name) {
  std::unique_ptr<CZaradDoc> doc = Open(name);
  // std::move is needed because a conditional expression would otherwise try to copy the
  // unique_ptr. In the ladder case the opened document is destroyed on return, so the caller holds
  // the conversion alone.
  return doc->IsLadder() ? Converted(*doc) : std::move(doc);
}

CString Utf16(const JsonValue& v) {
  return CString::FromUtf8(v.AsString());
}

// ---- Opening ------------------------------------------------------------------------

void ExpectInts(const JsonValue& list, const int* values, size_t count, const std::string& what) {
  // The size check keeps the loop from indexing past the shorter list. A failed ASSERT leaves just
  // this helper: the calling test goes on with its next comparison.
  ASSERT_EQ(list.size(), count) << what;
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(values[i], list[i].AsInt()) << what << "[" << i << "]";
}

// The JSON point is an array with x at index 0 and y at index 1.
void ExpectPoint(const JsonValue& p, const CPoint& pt, const std::string& what) {
  EXPECT_EQ(pt.x, p[0].AsInt()) << what;
  EXPECT_EQ(pt.y, p[1].AsInt()) << what;
}

// n counts from 1, as the member names do, and must lie in 1 to 28, since the index is not
// checked. Param(b, 3) reads kWords[2], which is m_nParam3.
int Param(const CBlockObj& b, int n) {
  // A table of pointers to members lets a loop reach separately named fields. The order of the
  // entries is what ties n to a name, so a new parameter goes at the end, and the loop limit in
  // ExpectBlock has to grow with it.
  static constexpr int CBlockObj::*kWords[] = {
      &CBlockObj::m_nParam1,  &CBlockObj::m_nParam2,  &CBlockObj::m_nParam3,  &CBlockObj::m_nParam4,
      &CBlockObj::m_nParam5,  &CBlockObj::m_nParam6,  &CBlockObj::m_nParam7,  &CBlockObj::m_nParam8,
      &CBlockObj::m_nParam9,  &CBlockObj::m_nParam10, &CBlockObj::m_nParam11, &CBlockObj::m_nParam12,
      &CBlockObj::m_nParam13, &CBlockObj::m_nParam14, &CBlockObj::m_nParam15, &CBlockObj::m_nParam16,
      &CBlockObj::m_nParam17, &CBlockObj::m_nParam18, &CBlockObj::m_nParam19, &CBlockObj::m_nParam20,
      &CBlockObj::m_nParam21, &CBlockObj::m_nParam22, &CBlockObj::m_nParam23, &CBlockObj::m_nParam24,
      &CBlockObj::m_nParam25, &CBlockObj::m_nParam26, &CBlockObj::m_nParam27, &CBlockObj::m_nParam28};
  return b.*kWords[n - 1];
}

// The fields of a family's own that the files list (the tail of its record).
void ExpectTail(const CBlockObj& b, const JsonValue& tail, const std::string& what) {
  // The casts are separate ifs rather than a chain, so a block is checked for each listed family
  // it derives from, and a block of none of them passes without a look at its tail.
  if (const auto* in = dynamic_cast<const CBlockIn*>(&b)) {
    EXPECT_EQ(in->m_bHighSpeed, tail["m_bHighSpeed"].AsInt()) << what;
  }
  if (const auto* logic = dynamic_cast<const CBlockLogic*>(&b)) {
    EXPECT_EQ(logic->m_nLogicFlag, tail["m_nLogicFlag"].AsInt()) << what;
  }
  if (const auto* a = dynamic_cast<const CBlockAnalog*>(&b)) {
    const std::pair<const char*, int> ints[] = {
        {"m_nSensor", a->m_nSensor},         {"m_nRangeMin", a->m_nRangeMin},
        {"m_nRangeMax", a->m_nRangeMax},     {"m_nOffset", a->m_nOffset},
        {"m_nThreshold1", a->m_nThreshold1}, {"m_nThreshold2", a->m_nThreshold2},
        {"m_nPoint", a->m_nPoint},           {"m_nOption1", a->m_nOption1},
        {"m_nOption2", a->m_nOption2},       {"m_nOption3", a->m_nOption3},
        {"m_nOption4", a->m_nOption4},       {"m_nTiMinutes", a->m_nTiMinutes},
        {"m_nTiSeconds", a->m_nTiSeconds},   {"m_nSelect", a->m_nSelect}};
    // The key is added to the message because the values share one EXPECT line, which alone would
    // not tell which field differs.
    for (const auto& [key, value] : ints) EXPECT_EQ(value, tail[key].AsInt()) << what << " " << key;
    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so a value that went
    // through decimal text in the JSON file still matches.
    EXPECT_DOUBLE_EQ(a->m_dGain, tail["m_dGain"].AsNumber()) << what;
    EXPECT_DOUBLE_EQ(a->m_dKc, tail["m_dKc"].AsNumber()) << what;
  }
  if (const auto* t = dynamic_cast<const CBlockTime*>(&b)) {
    // Each cam has one list of week days and a pair each for on and off. ExpectInts also requires
    // the file's lists to have exactly these lengths.
    for (int cam = 0; cam < CBlockTime::kCams; ++cam) {
      ExpectInts(tail["m_nCamDays"][cam], t->m_nCamDays[cam], CBlockTime::kWeekDays, what + " days");
      ExpectInts(tail["m_nCamOn"][cam], t->m_nCamOn[cam], 2, what + " on");
      ExpectInts(tail["m_nCamOff"][cam], t->m_nCamOff[cam], 2, what + " off");
    }
    ExpectInts(tail["m_bCamOnUnset"], t->m_bCamOnUnset, CBlockTime::kCams, what);
    ExpectInts(tail["m_bCamOffUnset"], t->m_bCamOffUnset, CBlockTime::kCams, what);
  }
  if (const auto* text = dynamic_cast<const CBlockMSGTEXT*>(&b)) {
    for (int r = 0; r < CBlockMSGTEXT::kRows; ++r)
      for (int c = 0; c < CBlockMSGTEXT::kCols; ++c) {
        EXPECT_EQ(text->m_strTextSet1[r][c], Utf16(tail["m_strTextSet1"][r][c]))
            << what << " " << r << "," << c;
        EXPECT_EQ(text->m_strTextSet2[r][c], Utf16(tail["m_strTextSet2"][r][c]))
            << what << " " << r << "," << c;
      }
  }
}

// The comparisons here do not stop at a failure, so one run shows all the fields in which a block
// differs. The label uses the number the block itself holds, which is among the values compared
// below.
void ExpectBlock(const CBlockObj& b, const JsonValue& e) {
  const std::string what = "block " + std::to_string(b.m_nNumber);
  // The runtime class gives the name of the object's actual class, so a block loaded as a base or
  // sibling class fails here even if its fields agree. EXPECT_STREQ compares the characters, not
  // the pointers.
  EXPECT_STREQ(b.GetRuntimeClass()->m_lpszClassName, e["class"].AsString().c_str()) << what;
  const std::pair<const char*, int> ints[] = {
      {"m_nType", b.m_nType},           {"m_nNumber", b.m_nNumber},
      {"m_nInputs", b.m_nInputs},       {"m_nOutputs", b.m_nOutputs},
      {"m_nOperand", b.m_nOperand},     {"m_nLinkSlots", b.m_nLinkSlots},
      {"m_nWidth", b.m_nWidth},         {"m_nHeight", b.m_nHeight},
      {"m_wMemSize", b.m_wMemSize},     {"m_nMinValue", b.m_nMinValue},
      {"m_nMaxValue", b.m_nMaxValue},   {"m_bShowLabel", b.m_bShowLabel},
      {"m_bAutoRange", b.m_bAutoRange}, {"m_nContactState", b.m_nContactState},
      {"m_nSimValue", b.m_nSimValue},   {"m_nReserved1", b.m_nReserved1},
      {"m_nReserved2", b.m_nReserved2}};
  for (const auto& [key, value] : ints) EXPECT_EQ(value, e[key].AsInt()) << what << " " << key;
  ExpectInts(e["m_nSource"], b.m_nSource, kPinCount, what + " m_nSource");
  ExpectInts(e["m_bInvert"], b.m_bInvert, kPinCount, what + " m_bInvert");
  ExpectInts(e["m_nPinType"], b.m_nPinType, kPinCount, what + " m_nPinType");
  ExpectInts(e["m_bUseRef"], b.m_bUseRef, kRefCount, what + " m_bUseRef");
  ExpectPoint(e["m_ptPos"], b.m_ptPos, what);
  ExpectPoint(e["m_ptDragStart"], b.m_ptDragStart, what);
  EXPECT_EQ(b.m_strName, Utf16(e["m_strName"])) << what;
  EXPECT_EQ(b.m_strLabel, Utf16(e["m_strLabel"])) << what;
  EXPECT_EQ(b.m_strMask, Utf16(e["m_strMask"])) << what;
  EXPECT_EQ(b.m_strReserved, Utf16(e["m_strReserved"])) << what;
  EXPECT_DOUBLE_EQ(b.m_dParam, e["m_dParam"].AsNumber()) << what;
  // A parameter the file does not list is passed over. The limit matches the 28 entries of the
  // table in Param.
  for (int n = 1; n <= 28; ++n) {
    const std::string key = "m_nParam" + std::to_string(n);
    if (e["params"].Has(key)) {
      EXPECT_EQ(Param(b, n), e["params"][key].AsInt()) << what << " " << key;
    }
  }
  // After loading: the references in use and the blocks they name.
  const JsonValue& post = e["post_load"];
  for (int k = 0; k < kRefCount; ++k) {
    const JsonValue& ref = post["ref_blocks"][static_cast<size_t>(k)];
    // An unset reference is a null pointer on our side and a JSON null in the file; both become -1
    // so that they compare equal. If the file names block 5 and the pointer is null, the failure
    // reads -1 against 5.
    EXPECT_EQ(b.m_pRef[k] ? b.m_pRef[k]->m_nNumber : -1, ref.IsNull() ? -1 : ref.AsInt())
        << what << " ref " << k;
  }
  // This is the same array that was compared with the block's own m_bUseRef list above, so a block
  // passes where both lists of the file agree with it.
  ExpectInts(post["m_bUseRef"], b.m_bUseRef, kRefCount, what + " post-load m_bUseRef");
  ExpectTail(b, e["tail"], what);
}

// The document's lists are walked in their stored order and paired with the JSON lists by
// position, so the order of blocks, wires and comments is part of what is tested, not just their
// contents.
TEST(FixturePaths, OpenedDiagramsHoldWhatTheFilesSay) {
  RecordingMessageSink sink;
  // The sink is declared before the scope that uses it, so it is destroyed after it.
  ScopedMessageSink scope(&sink);
  for (const char* name : kFixtureDiagrams) {
    // The trace adds the diagram's name to failures in the loop body, including those raised
    // inside the helpers.
    SCOPED_TRACE(name);
    const JsonValue expect = JsonValue::ParseFile(FixturePath(std::string(name) + ".expect.json"));
    std::unique_ptr<CZaradDoc> doc = Open(name);
    const JsonValue& summary = expect["summary"];
    EXPECT_EQ(doc->m_nKind, summary["kind"].AsInt());
    EXPECT_EQ(doc->m_wModelCode, summary["model_code"].AsInt());
    EXPECT_EQ(doc->GetModelFamily(), summary["family"].AsInt());
    // The loops below step through the JSON lists by the document's counts, so unequal counts
    // would run past a list or leave entries unread. An ASSERT here ends the whole test, and the
    // diagrams after this one are not tried.
    ASSERT_EQ(doc->m_blocks.GetCount(), summary["block_count"].AsInt());
    ASSERT_EQ(doc->m_connections.GetCount(), summary["wire_count"].AsInt());
    ASSERT_EQ(doc->m_comments.GetCount(), summary["comment_count"].AsInt());
    // A null count in the file means it makes no statement about the power bus, and the comparison
    // is left out.
    if (!summary["power_bus_count"].IsNull()) {
      EXPECT_EQ(doc->m_powerBus.GetCount(), summary["power_bus_count"].AsInt());
    }

    size_t i = 0;
    for (const CBlockObj* b : doc->m_blocks) ExpectBlock(*b, expect["blocks"][i++]);
    i = 0;
    for (const CConnectLineObj* w : doc->m_connections) {
      const JsonValue& e = expect["wires"][i++];
      // The index has already been advanced, so the label counts from 1: the wire paired with
      // entry 0 is called "wire 1".
      const std::string what = "wire " + std::to_string(i);
      EXPECT_EQ(w->m_nStartNumber, e["m_nStartNumber"].AsInt()) << what;
      EXPECT_EQ(w->m_nEndNumber, e["m_nEndNumber"].AsInt()) << what;
      EXPECT_EQ(w->m_nStartPin, e["m_nStartPin"].AsInt()) << what;
      EXPECT_EQ(w->m_nEndPin, e["m_nEndPin"].AsInt()) << what;
      ExpectPoint(e["m_ptStart"], w->m_ptStart, what);
      ExpectPoint(e["m_ptEnd"], w->m_ptEnd, what);
      // The number of points must agree before they are compared one by one, as the index runs
      // over the wire's own points.
      ASSERT_EQ(w->m_points.size(), e["m_points"].size()) << what;
      for (size_t k = 0; k < w->m_points.size(); ++k) ExpectPoint(e["m_points"][k], w->m_points[k], what);
      // The junction slots the file holds; the slots a shorter record lacks are empty.
      const JsonValue& junctions = e["m_junctions"];
      // The loop runs over the wire's slots, not the file's. If the file lists two junctions,
      // slots 0 and 1 are compared with them and slots from 2 on must equal kNoJunction.
      for (size_t k = 0; k < w->m_junctions.size(); ++k) {
        if (k < junctions.size()) {
          ExpectPoint(junctions[k], w->m_junctions[k], what);
        } else {
          EXPECT_EQ(w->m_junctions[k], kNoJunction) << what;
        }
      }
    }
    i = 0;
    for (const CBlockComment* c : doc->m_comments) {
      const JsonValue& e = expect["comments"][i++];
      EXPECT_EQ(c->m_strText, Utf16(e["m_strText"]));
      ExpectPoint(e["m_ptPos"], c->m_ptPos, "comment");
    }
    const JsonValue& settings = expect["settings"];
    EXPECT_EQ(doc->m_strProgramName, Utf16(settings["m_strProgramName"]));
    EXPECT_EQ(doc->m_strCreator, Utf16(settings["m_strCreator"]));
    EXPECT_EQ(doc->m_strPassword, Utf16(settings["m_strPassword"]));
    for (size_t p = 0; p < 3; ++p) {
      const JsonValue& port = settings["m_ports"][p];
      EXPECT_EQ(doc->m_ports[p].nRole, port["role"].AsInt()) << p;
      EXPECT_EQ(doc->m_ports[p].nAddress, port["address"].AsInt()) << p;
      EXPECT_EQ(doc->m_ports[p].nBaudRate, port["baud"].AsInt()) << p;
      EXPECT_EQ(doc->m_ports[p].nTimeout, port["timeout_ms"].AsInt()) << p;
    }
    if (expect.Has("ladder_maps")) {
      const JsonValue& names = expect["ladder_maps"]["m_operandNames"];
      // Comparing the sizes as well as the listed pairs catches a name that the document holds and
      // the file does not list.
      EXPECT_EQ(doc->m_operandNames.size(), names.size());
      for (const JsonValue& pair : names.AsArray())
        EXPECT_EQ(doc->m_operandNames[static_cast<UINT>(pair[0].AsInt())], Utf16(pair[1]));
    }
  }
}

// ---- Compiling ----------------------------------------------------------------------

std::string Hex(const BYTE* p, size_t n) {
  // Two lower-case digits per byte, high half first and without separators: the bytes 0x0A 0xF3
  // give "0af3". A count of zero gives an empty string.
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// Each difference between our bytes and the file's: where, and both readings.
void Compare(const std::vector<BYTE>& ours, const std::vector<unsigned char>& theirs,
             const std::string& where, std::vector<std::string>* differences) {
  // Buffers of different length give a single entry and no byte comparison, which also keeps the
  // loop below within both. Entries are appended, so one list can collect the results of several
  // calls.
  if (ours.size() != theirs.size()) {
    differences->push_back(where + ": " + std::to_string(ours.size()) + " bytes, the file has " +
                           std::to_string(theirs.size()));
    return;
  }
  // Neighbouring differing bytes are reported as one run. With ours 01 02 03 04 and the file's 01
  // ff fe 04, the run starts at 1 and ends before 3, giving " +1: 0203 (file fffe)".
  for (size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] == theirs[i]) continue;
    size_t end = i;
    while (end < ours.size() && ours[end] != theirs[end]) ++end;
    differences->push_back(where + " +" + std::to_string(i) + ": " + Hex(&ours[i], end - i) + " (file " +
                           Hex(&theirs[i], end - i) + ")");
    // The loop's own increment then steps past end, which loses nothing: that byte is either known
    // to be equal or lies beyond the buffer.
    i = end;
  }
}

// Each image is checked in overlapping ways: named areas first, so that a difference is reported
// under the name of its area, then the program buffer and pages as a whole, then the sizes,
// checksums and counts.
TEST(FixturePaths, CompiledImagesAreTheFilesImages) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (const char* name : kFixtureDiagrams) {
    SCOPED_TRACE(name);
    const JsonValue image = JsonValue::ParseFile(FixturePath(std::string(name) + ".image.json"));
    std::unique_ptr<CZaradDoc> doc = Downloadable(name);
    // The result is compared with the file's answer rather than required to be true. The compile
    // below has to succeed whichever answer the file gives.
    EXPECT_EQ(CheckUnconnectedBlocks(*doc), image["download_checks"]["pre_download"]["ok"].AsBool());
    DownloadImage out;
    ASSERT_TRUE(PrepareDownload(*doc, &out, FixtureStamp()));

    std::vector<std::string> differences;
    // A lower bound on the number of areas keeps an image file with few or no areas from passing
    // because there was little to compare.
    EXPECT_GE(image["areas"].size(), 20u);
    for (const auto& [area, hex] : image["areas"].AsObject()) {
      // The temporary CString lives until the end of this statement, so the pointer from GetString
      // is good for the lookup but must not be kept. The row gives the area's buffer, offset and
      // size.
      const ImageAreaRow* row = FindImageAreaRow(CString::FromUtf8(area).GetString());
      ASSERT_NE(row, nullptr) << area;
      const std::vector<BYTE>& buffer =
          row->nBuffer == kImageBufferTable ? out.image.table : out.image.program;
      // This must come before the iterator arithmetic below, which would otherwise reach past the
      // buffer. An area at offset 10 with size 4 needs a buffer of at least 14 bytes.
      ASSERT_LE(static_cast<size_t>(row->nOffset + row->nSize), buffer.size()) << area;
      Compare(std::vector<BYTE>(buffer.begin() + row->nOffset, buffer.begin() + row->nOffset + row->nSize),
              HexBytes(hex.AsString()), area, &differences);
    }
    // The whole program buffer is compared too, which covers bytes that no named area includes.
    Compare(out.image.program, HexBytes(image["J"].AsString()), "J", &differences);
    std::vector<unsigned char> pages;
    // The file lists the pages one by one while the compiled image holds them in one buffer, so
    // they are joined in list order before the comparison.
    for (const JsonValue& page : image["message_pages"].AsArray()) {
      const std::vector<unsigned char> bytes = HexBytes(page.IsNull() ? "" : page["hex"].AsString());
      pages.insert(pages.end(), bytes.begin(), bytes.end());
    }
    Compare(out.image.pages, pages, "message-text pages", &differences);
    // Comparing with an empty list makes gtest print all the collected differences in one failure.
    EXPECT_EQ(differences, std::vector<std::string>{});

    EXPECT_EQ(out.imageWords, image["size_word"].AsInt());
    std::ostringstream checksum;
    // This form has upper-case digits and no leading zeros: 0x0A5F is written as "0xA5F". The
    // prefix is plain text and keeps its small x.
    checksum << "0x" << std::hex << std::uppercase << out.imageChecksum;
    EXPECT_EQ(checksum.str(), image["checksums"]["image"].AsString());
    if (!image["checksums"]["text"].IsNull()) {
      char text[16];
      // The text checksum is padded to eight digits, unlike the image checksum: 0x1A2B becomes
      // "0x00001A2B". With the ending zero that takes 11 of the 16 characters.
      std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(out.textChecksum));
      EXPECT_EQ(std::string(text), image["checksums"]["text"].AsString());
    }
    EXPECT_EQ(out.textPages, image["text_pages"].AsInt());
    // These counts are read from the document rather than from the download image, after
    // PrepareDownload has run on it.
    ExpectInts(image["download_checks"]["capability_counts"], doc->m_nCapCounts, 3, "capability counts");
    // A message shown while opening, converting or compiling fails the test. The sink is not
    // cleared between diagrams, so later ones fail here as well and the first one reported is the
    // one to look at.
    EXPECT_TRUE(sink.texts().empty());
  }
}

// Saved and opened again, each diagram is the same: the same file bytes and,
// converted where ladder, the same program image.
TEST(FixturePaths, SavedAndReopenedUnchanged) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (const char* name : kFixtureDiagrams) {
    SCOPED_TRACE(name);
    std::unique_ptr<CZaradDoc> doc = Open(name);
    const std::vector<BYTE> saved = doc->SaveToBytes();
    CZaradDoc again;
    CString error;
    ASSERT_TRUE(again.LoadFromBytes(saved, name, &error)) << error.ToUtf8();
    // Two saves are compared with each other, not with the bytes of the fixture on disk, so what
    // is tested is that loading and saving lose nothing the first save wrote.
    EXPECT_EQ(again.SaveToBytes(), saved);
    // For a diagram that is not a ladder this empties doc, so from here on it is reached through
    // first.
    std::unique_ptr<CZaradDoc> first = doc->IsLadder() ? Converted(*doc) : std::move(doc);
    // The reopened document is a local object and cannot be handed over to a unique_ptr. A null
    // second therefore stands for "no conversion needed", and the reference below picks again
    // itself.
    std::unique_ptr<CZaradDoc> second = again.IsLadder() ? Converted(again) : nullptr;
    CZaradDoc& other = second ? *second : again;
    DownloadImage a, b;
    ASSERT_TRUE(PrepareDownload(*first, &a, FixtureStamp()));
    ASSERT_TRUE(PrepareDownload(other, &b, FixtureStamp()));
    EXPECT_EQ(a.image.table, b.image.table);
    EXPECT_EQ(a.image.program, b.image.program);
    EXPECT_EQ(a.image.pages, b.image.pages);
  }
  EXPECT_TRUE(sink.texts().empty());
}

// ---- Download, upload and the image read back ---------------------------------------

class FixtureLinkTest : public LinkTest {};

// The host, simulated device and link belong to the test fixture and serve all the diagrams in
// turn, so what an earlier diagram left in them is cleared before each step that examines it.
TEST_F(FixtureLinkTest, DownloadedUploadedAndRecompiledUnchanged) {
  for (const char* name : kFixtureDiagrams) {
    SCOPED_TRACE(name);
    const JsonValue image = JsonValue::ParseFile(FixturePath(std::string(name) + ".image.json"));
    std::unique_ptr<CZaradDoc> doc = Downloadable(name);
    const SYSTEMTIME stamp = FixtureStamp();
    // The link takes what it sends from the host's image, so this has to be filled before the
    // download starts. The stamp is the one used for the reference compile further down.
    ASSERT_TRUE(CompileForDownload(*doc, &m_host.image, &stamp));
    // The model code is split into high and low byte: 0x1234 is passed as 0x12 and 0x34. The
    // identity is set again for each diagram, since the model may change from one to the next.
    m_sim.SetIdentity(static_cast<BYTE>(doc->m_wModelCode >> 8), static_cast<BYTE>(doc->m_wModelCode & 0xFF),
                      doc->m_wFirmware);
    // Without clearing the requests and the log, the searches below could find a frame or a
    // success message of the diagram before.
    m_sim.ClearRequests();
    m_host.log.clear();
    m_link.OnDeviceOperation(kOpDownload);
    ASSERT_EQ(m_sim.LastEndSuccess(), 1) << m_host.log;
    EXPECT_TRUE(Logged("DownLoad Succeeds\n")) << m_host.log;

    // The first frame of each section on the wire, as the file gives it.
    for (const JsonValue& section : image["write_order"].AsArray()) {
      const int function = static_cast<int>(section["function"].AsInt());
      // The register is given as hexadecimal text. With base 16, std::stoi accepts it with or
      // without a 0x prefix.
      const int start = std::stoi(section["start_register"].AsString(), nullptr, 16);
      const std::vector<unsigned char> payload = HexBytes(section["first_frame_wire_hex"].AsString());
      bool found = false;
      for (const std::vector<BYTE>& frame : m_sim.Requests()) {
        // Byte 1 is the function and bytes 2 and 3 the start register, high byte first: 01 23
        // means 0x0123. The minimum of 9 is the seven bytes before the data plus the two after it,
        // which keeps the range below from running backwards.
        if (frame.size() < 9 || frame[1] != function || (frame[2] << 8 | frame[3]) != start) continue;
        // Seven leading and two trailing bytes are left out, so a frame of 13 bytes yields 4 bytes
        // of data.
        const std::vector<unsigned char> data(frame.begin() + 7, frame.end() - 2);
        EXPECT_EQ(Hex(data.data(), data.size()), Hex(payload.data(), payload.size()))
            << section["what"].AsString();
        found = true;
        // The search stops at the first frame with this function and start register; later frames
        // to the same place are not compared.
        break;
      }
      EXPECT_TRUE(found) << section["what"].AsString();
    }

    // The device's memory holds the image the file gives, byte for byte: the
    // table image and program area from their registers, the message-text pages.
    DownloadImage sent;
    ASSERT_TRUE(PrepareDownload(*doc, &sent, stamp));
    // A register holds two bytes, hence the halved size. FromRegisterOrder puts the bytes read
    // back into the order the image uses.
    const std::vector<BYTE> table = FromRegisterOrder(m_sim.Registers(kRegTableImage, kTableImageSize / 2));
    const std::vector<BYTE> program =
        FromRegisterOrder(m_sim.Registers(kRegProgramArea, static_cast<int>(sent.image.program.size() / 2)));
    std::vector<std::string> held;
    for (const auto& [area, hex] : image["areas"].AsObject()) {
      const ImageAreaRow* row = FindImageAreaRow(CString::FromUtf8(area).GetString());
      ASSERT_NE(row, nullptr) << area;
      // Areas of the program buffer are passed over here because the comparison with J below
      // covers that buffer whole.
      if (row->nBuffer != kImageBufferTable) continue;
      Compare(std::vector<BYTE>(table.begin() + row->nOffset, table.begin() + row->nOffset + row->nSize),
              HexBytes(hex.AsString()), "device " + area, &held);
    }
    Compare(program, HexBytes(image["J"].AsString()), "device J", &held);
    std::vector<unsigned char> pages;
    for (const JsonValue& page : image["message_pages"].AsArray()) {
      const std::vector<unsigned char> bytes = HexBytes(page.IsNull() ? "" : page["hex"].AsString());
      pages.insert(pages.end(), bytes.begin(), bytes.end());
    }
    Compare(FromRegisterOrder(m_sim.MessageTexts(static_cast<int>(sent.image.pages.size()))), pages,
            "device message-text pages", &held);
    EXPECT_EQ(held, std::vector<std::string>{});
    // This compares the complete table with a fresh compile, including bytes that belong to none
    // of the file's areas.
    EXPECT_EQ(table, sent.image.table);

    // The list is emptied first so that a size of one proves that this upload delivered exactly
    // one program.
    m_host.uploaded.clear();
    m_link.OnDeviceOperation(kOpUpload);
    ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
    // This refers into the host's list, so the list must not change while back is in use. No
    // further device operation follows in this round.
    const UploadedProgram& back = m_host.uploaded[0];
    EXPECT_EQ(back.modelCode, doc->m_wModelCode);
    EXPECT_EQ(back.image.table, sent.image.table);
    EXPECT_EQ(back.image.program, sent.image.program);
    EXPECT_EQ(back.image.pages, sent.image.pages);

    // Decoded into a new diagram and compiled again: the same bytes.
    CZaradDoc decoded(NewDocumentSettings{kDocFbd, back.modelCode});
    CString error;
    // The new document is an FBD one even for a ladder fixture, because the image was compiled
    // from the ladder's conversion. The model code comes from the upload, not from the original
    // document.
    ASSERT_TRUE(DecodeProgramImage(back.image, back.modelCode, decoded, error)) << error.ToUtf8();
    DownloadImage again;
    // The same stamp is needed once more: the image carries it, so another time would show up as
    // differences below.
    ASSERT_TRUE(PrepareDownload(decoded, &again, stamp));
    std::vector<std::string> differences;
    // Compare is used instead of a plain equality so that a failure names the buffer, the position
    // and both readings.
    Compare(again.image.table, sent.image.table, "table image", &differences);
    Compare(again.image.program, sent.image.program, "J", &differences);
    Compare(again.image.pages, sent.image.pages, "message-text pages", &differences);
    EXPECT_EQ(differences, std::vector<std::string>{});
    EXPECT_TRUE(Messages().empty());
  }
}

}  // namespace
