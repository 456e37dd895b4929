/*
 * Keeps a diagram comment's text, font and position, splits the text into lines and moves the
 * record to and from an archive. Line spans are cached beside the text they were worked out from.
 * Serialize reads and writes the fields in one fixed order, and the raw face-name characters kept
 * at loading let a later store reproduce them while the name is unchanged.
 */
#include "model/block_comment.h"

#include "model/diagram_limits.h"
#include "platform/archive.h"
#include "platform/composed_text.h"

IMPLEMENT_SERIAL(CBlockComment, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// The name in a record's face-name characters: up to the closing zero, all of them without one.
std::u16string NameOfFace(const std::u16string& stored) {
  // Without a zero, find gives npos, and substr then takes the whole string.
  return stored.substr(0, stored.find(u'\0'));
}

}  // namespace

CBlockComment::CBlockComment() : m_strText(u"Comment"), m_lf(DefaultFont()) {}

LOGFONT CBlockComment::DefaultFont() {
  LOGFONT lf;
  lf.lfHeight = 12;
  lf.lfWidth = lf.lfEscapement = lf.lfOrientation = lf.lfWeight = 0;
  lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
  lf.lfCharSet = lf.lfOutPrecision = lf.lfClipPrecision = lf.lfQuality = lf.lfPitchAndFamily = 0;
  lf.lfFaceName = CString(u"Arial");
  return lf;
}

// Spans index into m_strText and leave out the CR LF. "A", CR LF, "B", CR LF gives {0,1} and
// {3,1}; an empty text gives the single span {0,0}. The returned reference is to the cache, which
// the next call after a text change refills.
const std::vector<CBlockComment::LineSpan>& CBlockComment::GetLineSpans() const {
  const std::u16string& text = m_strText.str();
  // m_strText is a public field that can change without notice, so the cache is checked against
  // the text itself.
  if (m_bLaidOut && text == m_laidOutText) return m_lineSpans;
  m_lineSpans.clear();
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(u"\r\n", start);
    const size_t end = at == std::u16string::npos ? text.size() : at;
    m_lineSpans.push_back({static_cast<int>(start), static_cast<int>(end - start)});
    if (at == std::u16string::npos) break;
    start = at + 2;
  }
  // Just one empty last line goes: "A" followed by two CR LF pairs still keeps the blank line
  // {3,0}.
  if (m_lineSpans.size() > 1 && m_lineSpans.back().length == 0) m_lineSpans.pop_back();
  m_laidOutText = text;
  m_bLaidOut = true;
  return m_lineSpans;
}

// The order and width of the fields are the file format, so a change to the storing half needs the
// same change in the loading half.
void CBlockComment::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_ptPos.x << m_ptPos.y << m_ptDragStart.x << m_ptDragStart.y << m_size.cx << m_size.cy;
    ar << m_strText << m_nLines << static_cast<int>(m_crText);
    ar << static_cast<int>(m_lf.lfHeight) << static_cast<int>(m_lf.lfWidth)
       << static_cast<int>(m_lf.lfEscapement) << static_cast<int>(m_lf.lfOrientation)
       << static_cast<int>(m_lf.lfWeight);
    ar << m_lf.lfItalic << m_lf.lfUnderline << m_lf.lfStrikeOut << m_lf.lfCharSet << m_lf.lfOutPrecision
       << m_lf.lfClipPrecision << m_lf.lfQuality << m_lf.lfPitchAndFamily;
    // The face name fills 32 characters, the last one always the closing zero, unless
    // it is still the one a record held: then the record's characters go back unchanged.
    if (!m_storedFace.empty() && NameOfFace(m_storedFace) == m_lf.lfFaceName.str()) {
      for (char16_t c : m_storedFace) ar << static_cast<WORD>(c);
      return;
    }
    const std::u16string& face = m_lf.lfFaceName.str();
    for (int i = 0; i < kCommentFaceNameChars; ++i) {
      // Index 31 always gets zero, so a name of 40 characters is stored as its first 31.
      const bool inName = i < kCommentFaceNameChars - 1 && static_cast<size_t>(i) < face.size();
      ar << static_cast<WORD>(inName ? face[static_cast<size_t>(i)] : 0);
    }
    return;
  }

  ar >> m_ptPos.x >> m_ptPos.y >> m_ptDragStart.x >> m_ptDragStart.y >> m_size.cx >> m_size.cy;
  m_ptPos = ClampPoint(m_ptPos);
  m_ptDragStart = ClampPoint(m_ptDragStart);
  m_size = ClampExtent(m_size);
  int colour = 0;
  ar >> m_strText >> m_nLines >> colour;
  m_crText = static_cast<COLORREF>(colour);
  int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  ar >> height >> width >> escapement >> orientation >> weight;
  m_lf.lfHeight = height;
  m_lf.lfWidth = width;
  m_lf.lfEscapement = escapement;
  m_lf.lfOrientation = orientation;
  m_lf.lfWeight = weight;
  ar >> m_lf.lfItalic >> m_lf.lfUnderline >> m_lf.lfStrikeOut >> m_lf.lfCharSet >> m_lf.lfOutPrecision >>
      m_lf.lfClipPrecision >> m_lf.lfQuality >> m_lf.lfPitchAndFamily;

  const UINT schema = ar.GetObjectSchema();
  // The check must come before the face name, because the schema decides whether its characters
  // are read as words or bytes.
  if (schema > 1) ar.ThrowException(CArchiveException::badSchema, AsIs(u"CBlockComment"));
  std::u16string stored;
  for (int i = 0; i < kCommentFaceNameChars; ++i) {
    char16_t c = 0;
    if (schema == 1) {
      WORD w = 0;
      ar >> w;
      c = static_cast<char16_t>(w);
    } else {
      BYTE b = 0;
      ar >> b;  // the old record's 8-bit face name: each byte widened
      c = static_cast<char16_t>(b);
    }
    stored.push_back(c);
  }
  m_lf.lfFaceName = CString(NameOfFace(stored));
  m_storedFace = std::move(stored);
  // A line count below zero divides nothing sensibly; the drawing writes no lines for 0.
  if (m_nLines < 0) m_nLines = 0;
}
