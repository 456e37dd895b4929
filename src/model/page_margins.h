// How far the objects of a diagram stay from the edges of its pages (diagram
// units). A move that would take a block, a comment or a point of a selected
// wire's path closer is taken back; what the program places itself (a layout,
// a connector half) keeps a step more, so that a selection of everything moves
// one step any way.
#pragma once

#include <algorithm>

#include "model/diagram_limits.h"
#include "platform/types.h"

constexpr int kPageMarginLeft = 4;  // a block with input pins keeps one more
constexpr int kPageMarginTop = 12;
constexpr int kPageMarginRight = 4;  // a block with output pins keeps one more
constexpr int kPageMarginBottom = 4;
constexpr int kPathMargin = 2;  // a point of a wire's path, on every side

// The room a place the program chooses keeps beyond the margins.
constexpr int kPlacedRoom = 1;

// The block-body margins of one block on a page of width w and height h: the
// least x and y its position may take and the largest right and bottom edges
// its body may reach, with room units to spare on every side (the limits are
// inclusive).
struct BodyLimits {
  int left, top, right, bottom;
};
inline BodyLimits BodyLimitsOf(bool hasInputs, bool hasOutputs, int w, int h, int room = 0) {
  return {kPageMarginLeft + (hasInputs ? 1 : 0) + 1 + room, kPageMarginTop + 1 + room,
          w - kPageMarginRight - (hasOutputs ? 1 : 0) - 1 - room, h - kPageMarginBottom - 1 - room};
}

// Whether a body at pos of the size lies inside the margins of a page of
// width w and height h, with room units to spare on every side.
inline bool BodyInsidePage(CPoint pos, CSize size, bool hasInputs, bool hasOutputs, int w, int h,
                           int room = 0) {
  const BodyLimits l = BodyLimitsOf(hasInputs, hasOutputs, w, h, room);
  return pos.x >= l.left && pos.y >= l.top && pos.x + size.cx <= l.right && pos.y + size.cy <= l.bottom;
}

// Whether a point of a wire's path lies inside the margins.
inline bool PathPointInsidePage(CPoint p, int w, int h, int room = 0) {
  return p.x > kPathMargin + room && p.y > kPathMargin + room && p.x + kPathMargin + room < w &&
         p.y + kPathMargin + room < h;
}

// The least page counts (each at most kMaxDiagramPages) whose pages of size
// page hold, inside the margins and with the room a place the program chooses
// keeps, any body whose right and bottom edges reach to reach: across by the
// right margin (a body's output pins keep one more), down by the bottom margin.
inline CSize PagesToHold(CSize reach, CSize page) {
  // The least right and bottom edges a page of no size would leave a body.
  const BodyLimits none = BodyLimitsOf(true, true, 0, 0, kPlacedRoom);
  const auto count = [](long long needed, int extent) {
    if (extent <= 0) return 1;
    return static_cast<int>(std::clamp<long long>((needed + extent - 1) / extent, 1, kMaxDiagramPages));
  };
  return CSize(count(static_cast<long long>(reach.cx) - none.right, page.cx),
               count(static_cast<long long>(reach.cy) - none.bottom, page.cy));
}
