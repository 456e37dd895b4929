// CMsgGridElement: a message-text element (CWidget) as the grid control holds
// it. The grid moves, sizes and selects the grid-side fields (rectangle,
// line, column, width, selection); Export gives a CWidget with them.
//
// An element taken from a block's list remembers the element as the block held
// it. While the user changes nothing of it (its place, its width, its settings)
// Export gives that element back as it was, rectangle and width included: the
// editor's own rectangle for the cells is its window's pixels, and a file made
// elsewhere keeps other ones, which an OK that changed nothing must not rewrite.
#pragma once

#include <memory>

#include "controls/grid_host.h"
#include "msgtext/widget.h"

class CMsgGridElement : public CGridElement {
 public:
  // Takes the element; the grid-side fields come from it.
  explicit CMsgGridElement(std::unique_ptr<CWidget> widget);
  // A clone of an element.
  static std::unique_ptr<CMsgGridElement> CloneOf(const CWidget& widget);
  // A clone of an element of a block's list, shown shownWidth columns wide (as the
  // device shows it, which may be other than the width the element keeps), that
  // remembers the element as it was.
  static std::unique_ptr<CMsgGridElement> KeptCloneOf(const CWidget& widget, int shownWidth);

  // A copy of the element of the same class, with what it remembers.
  std::unique_ptr<CGridElement> Clone() const override;

  // The element with the grid-side fields written into it.
  CWidget& Widget();
  const CWidget& Widget() const { return const_cast<CMsgGridElement*>(this)->Widget(); }
  // A copy of the element for a block's list, unselected: the element as the block held
  // it while nothing of it changed, else with the grid-side fields.
  std::unique_ptr<CWidget> Export() const;
  // Whether the element is still as a block's list held it (a kept clone, unchanged).
  bool IsAsKept() const;

 private:
  std::unique_ptr<CWidget> m_widget;
  // The element as the block's list held it (none for an element the editor made), and
  // the width the editor first showed it.
  std::shared_ptr<const CWidget> m_kept;
  int m_nShownWidth = 0;
};
