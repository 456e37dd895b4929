/*
 * Keeps one element placed on a message screen: its rectangle, grid position, parameter, label and
 * status texts. Loading restores the fields in stored order and then finds the shown block by its
 * number, so the blocks must be in the document first. FitToOlderDisplay adjusts a loaded
 * element's width and place. The string helpers at the end are shared with the message block's own
 * cells.
 */
#include "msgtext/widget.h"

#include <cstdint>
#include <string>

#include "model/zarad_doc.h"
#include "msgtext/msg_text_rules.h"
#include "platform/archive.h"
#include "platform/composed_text.h"

IMPLEMENT_SERIAL(CWidget, CObject, VERSIONABLE_SCHEMA | 1)

CWidget::CWidget() {
  InitCells();
}

CWidget::CWidget(int x, int y, int cx, int cy, COLORREF color)
    : m_rect(x, y, x + cx, y + cy), m_color(color) {
  InitCells();
}

CWidget::~CWidget() = default;

// The inner cells start as one space, not as empty strings like the message block's text cells.
void CWidget::InitCells() {
  for (int r = 0; r < kCellRows; ++r) {
    for (int c = 0; c < kCellCols; ++c) m_strCell[r][c] = (r == 0 || c == 0) ? CString(u"W") : CString(u" ");
  }
}

int CWidget::GetLineCount() const {
  switch (m_nKind) {
    case MSGELEM_SCOPE:
    case MSGELEM_POINTER:
      return 3;
    case MSGELEM_GRAPH:
      return 4;
    default:
      return 1;
  }
}

// The block pointer is shared, not cloned, and the selection is copied too. The document pointer
// m_pDoc is not carried over.
void CWidget::CopyTo(CWidget* target) const {
  if (target == nullptr || target == this) return;
  target->m_color = m_color;
  target->m_nWidth = m_nWidth;
  target->m_nNumber = m_nNumber;
  target->m_pBlock = m_pBlock;
  target->m_nKind = m_nKind;
  target->m_nParam = m_nParam;
  target->m_nRow = m_nRow;
  target->m_nCol = m_nCol;
  target->m_rect = m_rect;
  target->m_strLabel = m_strLabel;
  target->m_bSelected = m_bSelected;
  for (int r = 0; r < kCellRows; ++r) {
    for (int c = 0; c < kCellCols; ++c) target->m_strCell[r][c] = m_strCell[r][c];
  }
  target->m_nValueIndex = m_nValueIndex;
  target->m_nMin = m_nMin;
  target->m_nMax = m_nMax;
  target->m_nOption = m_nOption;
}

// Rectangle and width are left out of the comparison, and so is the selection, which is not
// stored. The column does count, so an element that FitToOlderDisplay moved to the left compares
// as different.
bool SameRecordButSize(const CWidget& a, const CWidget& b) {
  for (int r = 0; r < CWidget::kCellRows; ++r)
    for (int c = 0; c < CWidget::kCellCols; ++c)
      if (a.m_strCell[r][c] != b.m_strCell[r][c]) return false;
  return a.m_color == b.m_color && a.m_nRow == b.m_nRow && a.m_nCol == b.m_nCol && a.m_pBlock == b.m_pBlock &&
         a.m_nNumber == b.m_nNumber && a.m_nParam == b.m_nParam && a.m_strLabel == b.m_strLabel &&
         a.m_nKind == b.m_nKind && a.m_nValueIndex == b.m_nValueIndex && a.m_nMin == b.m_nMin &&
         a.m_nMax == b.m_nMax && a.m_nOption == b.m_nOption;
}

// An element at column 8, 4 wide, with a rectangle from 70 to 110 has cells of 10. If it needs 7
// columns, t is 7 + 8 - 13 = 2: the column becomes 6, left becomes 50 and right 120, and it ends
// in column 12. Returns true just when something was changed.
bool CWidget::FitToOlderDisplay() {
  // The width PC->Device holds the element to (its parameter's, for a block's value).
  const int width = MsgDeviceWidth(*this, false);
  // Width 0 means there is nothing to fit to, and a stored width of 0 or less could not serve as
  // the divisor below.
  if (width == 0 || m_nWidth <= 0 || width == m_nWidth) return false;
  // 64-bit arithmetic: a damaged record's coordinates must not overflow.
  const std::int64_t cell = (static_cast<std::int64_t>(m_rect.right) - m_rect.left) / m_nWidth;
  const std::int64_t t = static_cast<std::int64_t>(width) + m_nCol - kOlderDisplayColumns;
  std::int64_t left = m_rect.left;
  if (t > 0) {
    m_nCol = static_cast<int>(m_nCol - t);
    left -= t * cell;
  }
  m_rect.left = static_cast<int>(left);
  m_rect.right = static_cast<int>(left + width * cell);
  // Assigned last, because the cell size above is computed from the old width.
  m_nWidth = width;
  return true;
}

void CWidget::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_rect.left << m_rect.top << m_rect.right << m_rect.bottom;
    ar << static_cast<int>(m_color) << m_nRow << m_nCol << m_nNumber << m_nParam << m_strLabel << m_nKind
       << m_nWidth;
    for (auto& row : m_strCell) {
      for (const CString& cell : row) ar << cell;
    }
    ar << m_nValueIndex << m_nMin << m_nMax << m_nOption;
    return;
  }

  m_pDoc = dynamic_cast<CZaradDoc*>(ar.m_pDocument);
  // As the block's text cells (CBlockMSGTEXT::LoadCell): only files of the oldest form
  // may hold 8-bit strings.
  const bool tagged = m_pDoc == nullptr || m_pDoc->m_markers[kMarkerModelRecord] == kMarkerSet;
  int color = 0;
  ar >> m_rect.left >> m_rect.top >> m_rect.right >> m_rect.bottom;
  ar >> color >> m_nRow >> m_nCol >> m_nNumber >> m_nParam;
  if (!LoadMessageString(ar, tagged, m_strLabel))
    ar.ThrowException(CArchiveException::genericException, DamagedStringAt(ar, TableText(u"its label")));
  ar >> m_nKind >> m_nWidth;
  m_color = static_cast<COLORREF>(color);
  // The file holds the block's number, not a pointer. Without a document the pointer is null.
  m_pBlock = m_pDoc ? m_pDoc->FindBlockByNumber(m_nNumber) : nullptr;

  const UINT schema = ar.GetObjectSchema();
  if (schema > 1) ar.ThrowException(CArchiveException::badSchema, AsIs(u"CWidget"));
  // The oldest record ends after the width; the status texts and the four values after them keep
  // what they had.
  if (schema == 0) return;
  for (int r = 0; r < kCellRows; ++r) {
    for (int c = 0; c < kCellCols; ++c) {
      if (!LoadMessageString(ar, tagged, m_strCell[r][c]))
        ar.ThrowException(CArchiveException::genericException,
                          DamagedStringAt(ar, TableText(u"its status text of line %d, column %d", r, c)));
    }
  }
  ar >> m_nValueIndex >> m_nMin >> m_nMax >> m_nOption;
}

// False means that a tagged string could not be read; the caller then throws, as it knows which
// string it was. The untagged form has no such check and returns true.
bool LoadMessageString(CArchive& ar, bool tagged, CString& text) {
  if (!tagged) {
    ar >> text;
    return true;
  }
  return ar.ReadUnicodeString(text);
}

// The offset is where the archive stands at the time of the call, after the read has failed.
CComposedText DamagedStringAt(const CArchive& ar, const CComposedText& what) {
  return TableText(u"%s at offset %d is damaged", what, ar.GetPosition());
}

// Drawing: widget_draw.cpp.
