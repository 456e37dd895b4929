#include "msgtext/msg_grid_element.h"

CMsgGridElement::CMsgGridElement(std::unique_ptr<CWidget> widget) : m_widget(std::move(widget)) {
  if (!m_widget) m_widget = std::make_unique<CWidget>();
  m_rect = m_widget->m_rect;
  m_color = m_widget->m_color;
  m_nRow = m_widget->m_nRow;
  m_nCol = m_widget->m_nCol;
  m_nKind = m_widget->m_nKind;
  m_nWidth = m_widget->m_nWidth;
  m_bSelected = m_widget->m_bSelected;
}

std::unique_ptr<CMsgGridElement> CMsgGridElement::CloneOf(const CWidget& widget) {
  auto copy = std::make_unique<CWidget>();
  widget.CopyTo(copy.get());
  copy->m_pDoc = widget.m_pDoc;
  return std::make_unique<CMsgGridElement>(std::move(copy));
}

std::unique_ptr<CMsgGridElement> CMsgGridElement::KeptCloneOf(const CWidget& widget, int shownWidth) {
  auto kept = std::make_shared<CWidget>();
  widget.CopyTo(kept.get());
  kept->m_pDoc = widget.m_pDoc;
  kept->m_bSelected = 0;
  auto clone = CloneOf(widget);
  clone->m_kept = std::move(kept);
  clone->m_nWidth = clone->m_nShownWidth = shownWidth;
  return clone;
}

std::unique_ptr<CGridElement> CMsgGridElement::Clone() const {
  auto copy = CloneOf(Widget());
  copy->m_kept = m_kept;
  copy->m_nShownWidth = m_nShownWidth;
  return copy;
}

CWidget& CMsgGridElement::Widget() {
  m_widget->m_rect = m_rect;
  m_widget->m_color = m_color;
  m_widget->m_nRow = m_nRow;
  m_widget->m_nCol = m_nCol;
  m_widget->m_nWidth = m_nWidth;
  m_widget->m_bSelected = m_bSelected;
  return *m_widget;
}

bool CMsgGridElement::IsAsKept() const {
  // Shown as wide as when the editor opened, and, the rectangle and width the grid gives
  // it aside, the element the block would get is the one it held.
  return m_kept && m_nWidth == m_nShownWidth && SameRecordButSize(Widget(), *m_kept);
}

std::unique_ptr<CWidget> CMsgGridElement::Export() const {
  auto copy = std::make_unique<CWidget>();
  if (IsAsKept()) {
    m_kept->CopyTo(copy.get());
  } else {
    Widget().CopyTo(copy.get());
    // Changed on the cells it stood on, as wide as it was kept: the rectangle its file gives
    // it stays (another program's window sizes it otherwise than this editor's).
    if (m_kept && m_nRow == m_kept->m_nRow && m_nCol == m_kept->m_nCol && m_nWidth == m_kept->m_nWidth)
      copy->m_rect = m_kept->m_rect;
  }
  copy->m_pDoc = m_widget->m_pDoc;
  copy->m_bSelected = 0;
  return copy;
}
