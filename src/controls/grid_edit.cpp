// CGridCtrl: cell editing, the typing rules over elements, and the editing of
// message-text elements by double click.
#include <algorithm>

#include "controls/grid_ctrl.h"
#include "platform/composed_text.h"
#include "platform/message_sink.h"

int CGridCtrl::WantedCharClass() const {
  return m_pHost != nullptr ? m_pHost->GetWantedCharClass(const_cast<CGridCtrl*>(this)) : 0;
}

CGridElement* CGridCtrl::AddElement(std::unique_ptr<CGridElement> element) {
  if (!element || element->m_nRow < 1 || element->m_nRow > 4) return nullptr;
  PlaceElement(element.get());
  ElementList& list = m_arWidgetLists[2][static_cast<size_t>(element->m_nRow - 1)];
  list.push_back(std::move(element));
  InvalidateAll();
  return list.back().get();
}

void CGridCtrl::PlaceElement(CGridElement* element) {
  // On the cells of its line and column, never on a rectangle kept from elsewhere. An
  // element kept narrower than a cell takes the cell it starts on; one running past the
  // line's end, or below the last line, or starting before them, takes the cells of the
  // screen it reaches (at least one): each is where the user can choose, move or delete it.
  const int lastRow = m_nRows - 1;
  const int lastCol = m_nCols - 1;
  if (lastRow < m_nFixedRows || lastCol < m_nFixedCols) return;
  const long long row = element->m_nRow;
  const long long col = element->m_nCol;
  const int top = static_cast<int>(std::clamp<long long>(row, m_nFixedRows, lastRow));
  const int bottom = static_cast<int>(std::clamp<long long>(row + element->GetLineCount() - 1, top, lastRow));
  if (col > lastCol) {
    // Starting past the line's end: beside the line, over none of its cells (the host leaves
    // room there, IsPastLineEnd), at least a column wide.
    CRect line;
    if (!GetCellRangeRect(CGridCellSpan(top, lastCol, bottom, lastCol), &line)) return;
    const int left = line.right + 1;
    element->m_rect =
        CRect(left, line.top, std::max(ClientRect().right - 1, left + line.Width()), line.bottom);
    return;
  }
  const int left = static_cast<int>(std::clamp<long long>(col, m_nFixedCols, lastCol));
  const int right =
      static_cast<int>(std::clamp<long long>(col + element->GetShownWidth() - 1, left, lastCol));
  CRect rect;
  if (GetCellRangeRect(CGridCellSpan(top, left, bottom, right), &rect)) element->m_rect = rect;
}

bool CGridCtrl::IsPastLineEnd(const CGridElement& element) const {
  return element.m_nCol > m_nCols - 1;
}

const CGridElement* CGridCtrl::FindElementCovering(int row, int col) const {
  for (int line = 0; line < 4 && line < row; ++line)
    for (const auto& element : m_arWidgetLists[2][static_cast<size_t>(line)])
      if (element->Covers(row, col)) return element.get();
  return nullptr;
}

void CGridCtrl::OnEditCell(int row, int col, CPoint point, UINT nChar) {
  if (!IsValid(row, col) || !IsCellEditable(row, col)) return;
  EnsureVisible(row, col);
  if (!IsCellVisible(row, col)) return;
  const int tested = nChar >= 0x80 ? col + 1 : col;
  if (FindElementCovering(row, tested) != nullptr) return;  // no typing under an element
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return;
  if (SendMessageToParent(row, col, LVN_BEGINLABELEDITW) < 0) return;
  if (CGridCellBase* cell = GetCell(row, col)) cell->Edit(row, col, rect, point, IDC_INPLACE_EDIT, nChar);
}

void CGridCtrl::OnEndEditCell(int row, int col, const CString& text) {
  const CString old = GetItemText(row, col);
  if (text != old) StoreEditedText(row, col, text, old);
  if (CGridCellBase* cell = GetCell(row, col)) cell->OnEndEdit();
}

void CGridCtrl::StoreEditedText(int row, int col, const CString& text, const CString& old) {
  SetItemText(row, col, text);
  if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, LVN_ENDLABELEDITW) >= 0) {
    SetModified(TRUE, row, col);
    RedrawCell(row, col);
  } else {
    SetItemText(row, col, old);
  }
}

BOOL CGridCtrl::ValidateEdit(int row, int col, const CString& text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell == nullptr ? TRUE : cell->ValidateEdit(text);
}

void CGridCtrl::EndEditing() {
  if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col)) cell->EndEdit();
}

void CGridCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  CGridElement* element = m_pSelectedWidget;
  if (element == nullptr || m_pHost == nullptr) return;
  if (m_bValueMode) {
    if (!m_bElementEditorOpen && m_pHost->CanEditElementValue(this, element)) {
      m_bElementEditorOpen = true;
      m_pHost->OpenElementEditor(this, element);
    }
    return;
  }
  CGridHost::ElementEdit edit;
  if (!m_pHost->EditElement(this, element, &edit)) return;
  if (edit.lastCol >= 0) CheckElementPlacement(element, edit.lastCol, edit.newWidth);
  InvalidateAll();
}

bool CGridCtrl::CheckElementPlacement(CGridElement* element, int lastCol, int newWidth) {
  const int line = element->m_nRow;
  const int first = element->m_nCol;
  bool fits = lastCol < m_nCols && line >= 1 && line <= 4;  // column 0 is the heading
  if (fits) {
    for (const auto& other : m_arWidgetLists[2][static_cast<size_t>(line - 1)]) {
      if (other.get() == element) continue;
      const int a = other->m_nCol;
      const int b = other->GetLastCol();
      if ((a >= first && a <= lastCol) || (b >= first && b <= lastCol)) fits = false;
    }
  }
  if (fits && (GetItemState(line, lastCol) & GVIS_WIDELEFT)) fits = false;
  if (!fits) {
    const int number = m_pHost ? m_pHost->GetEditedBlockNumber(this) : 9000;
    AfxMessageBox(
        TableText(u"Can't insert the selected Object at this position B%d [Message Texts]", number - 9000),
        MB_ICONEXCLAMATION);
    return false;
  }
  if (newWidth >= 0 && newWidth != element->m_nWidth) {
    element->m_nWidth = newWidth;
    CRect rect;
    if (GetCellRangeRect(CGridCellSpan(line, first, line, first + newWidth - 1), &rect))
      element->m_rect = rect;
  }
  for (int c = first; c <= element->GetLastCol(); ++c) {
    SetItemText(line, c, CString());
    const UINT state = GetItemState(line, c);
    if (state & GVIS_WIDELEFT) {
      SetItemState(line, c, state & ~GVIS_WIDELEFT);
    } else if (state & GVIS_WIDERIGHT) {
      SetItemState(line, c, state & ~GVIS_WIDERIGHT);
    }
  }
  return true;
}

void CGridCtrl::CloseElementEditor(BOOL apply) {
  if (!m_bElementEditorOpen) return;
  m_bElementEditorOpen = false;
  if (m_pHost) m_pHost->CloseElementEditor(this, apply != 0);
}
