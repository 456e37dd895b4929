/*
 * Maps the tiles of a diagram's page grid onto a printing device and checks new page counts
 * against the limits and the document's content. MakePrintJobLayout fixes the grid, margins and
 * scale once per job; for each page DrawPrintPage then takes the tile from GetPageTile, has
 * PlaceTile choose its visible part and device rectangle, and lets the context's mapping do the
 * scaling. An empty rectangle is the signal for nothing to draw, passed from step to step. The
 * page count rules are separate from printing and only return verdicts or replacement text,
 * leaving the document unchanged.
 */
#include "editor/print_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "model/block_comment.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/diagram_draw.h"
#include "model/zarad_doc.h"
#include "platform/cdc.h"
#include "platform/composed_text.h"

namespace {

constexpr COLORREF kPaperColour = RGB(255, 255, 255);

const char16_t kNoRoom[] = u"There are not enough pages to contain all Block(s),so size update fail!!!";
// Differs from kNoRoom only in its single closing exclamation mark; CheckPageLayout uses it for
// wire points that are too low.
const char16_t kNoRoomDown[] = u"There are not enough pages to contain all Block(s),so size update fail!";
const char16_t kPageSizeCaption[] = u"Page Size";

// A margin in device pixels (truncated toward zero, as the arithmetic of the
// print offsets has always been).
int MarginPixels(int dpi, int margin) {
  // Multiplied as long long because dpi times margin can pass the int range. At 600 dpi a margin
  // of 12700 gives 600 x 12700 / 25400 = 300 pixels.
  const long long px = static_cast<long long>(dpi) * std::max(margin, 0) / kMarginUnitsPerInch;
  return static_cast<int>(std::min<long long>(px, INT_MAX));
}

// The signed whole number of a field: optional blanks, an optional sign,
// digits; 0 for anything else, the nearest int when it overflows.
long long ReadSignedCount(const CString& text) {
  const std::u16string& s = text.str();
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  const size_t first = i;
  long long value = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
    // The cap keeps the next multiplication by ten inside long long however many digits follow,
    // and is still far above kMaxPageTotal.
    value = std::min<long long>(value * 10 + (s[i] - u'0'), 1LL << 40);
    ++i;
  }
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  // A lone sign has no digits, and "5a" or "1 2" leaves characters over, so all of these read as
  // 0.
  if (i == first || i != s.size()) return 0;
  return negative ? -value : value;
}

// caption: a text of the caption table (none: the application's name).
PageLayoutVerdict Refuse(PageLayoutOutcome outcome, const CComposedText& text, UINT icon,
                         const char16_t* caption) {
  PageLayoutVerdict v;
  v.outcome = outcome;
  v.hasMessage = true;
  v.message = MakeMessage(text, icon, caption ? TableText(caption) : CComposedText());
  return v;
}

}  // namespace

// ---- Tiles and the printable area -----------------------------------------------------

CRect GetPageTile(const CRect& extent, int across, int down, int page) {
  if (across < 1 || down < 1 || page < 1 || page > across * down) return CRect();
  const int w = extent.Width() / across;
  const int h = extent.Height() / down;
  // Pages count from 1, hence the subtraction. In a grid 3 across and 2 down, page 5 gives column
  // 4 % 3 = 1 and row 4 / 3 = 1; with an extent 1000 wide the tiles are 333 wide, so it starts 333
  // units from the left.
  const int column = (page - 1) % across;
  const int row = (page - 1) / across;
  const int left = extent.left + w * column;
  const int top = extent.top + h * row;
  return CRect(left, top, left + w, top + h);
}

CRect GetPrintableArea(int horzRes, int vertRes, int dpiX, int dpiY, const CRect& margins) {
  horzRes = std::max(horzRes, 1);
  vertRes = std::max(vertRes, 1);
  const int left = std::min(MarginPixels(dpiX, margins.left), horzRes - 1);
  const int top = std::min(MarginPixels(dpiY, margins.top), vertRes - 1);
  // Left was held to horzRes - 1, so left + 1 still lies on the sheet. With 100 pixels and margins
  // of 80 on both sides, left is 80 and right becomes max(20, 81) = 81, never less than one pixel
  // wide.
  const int right = std::max(horzRes - MarginPixels(dpiX, margins.right), left + 1);
  const int bottom = std::max(vertRes - MarginPixels(dpiY, margins.bottom), top + 1);
  return CRect(left, top, right, bottom);
}

PrintJobLayout MakePrintJobLayout(const CZaradDoc& doc, const CRect& margins, int scaleMode, double scale) {
  PrintJobLayout job;
  job.extent = GetDiagramPageRect(doc);
  job.across = std::clamp(DiagramPagesAcross(doc), 1, kMaxPageTotal);
  job.down = std::clamp(DiagramPagesDown(doc), 1, kMaxPageTotal);
  job.margins = margins;
  job.scaleMode = scaleMode == kScaleToPaper || scaleMode == kScaleByFactor ? scaleMode : kScaleToPage;
  // Tested for finiteness first because clamp would let a NaN through; an infinite factor also
  // becomes 1.0, not the maximum.
  job.scale = std::isfinite(scale) ? std::clamp(scale, 0.0, kMaxPrintScale) : 1.0;
  return job;
}

TilePlacement PlaceTile(const PrintJobLayout& job, const CRect& tile, int horzRes, int vertRes, int dpiX,
                        int dpiY) {
  TilePlacement p;
  if (tile.Width() <= 0 || tile.Height() <= 0) return p;
  if (job.scaleMode == kScaleToPaper) {
    p.shown = tile;
    p.destination = CRect(0, 0, std::max(horzRes, 1), std::max(vertRes, 1));
    return p;
  }
  const CRect area = GetPrintableArea(horzRes, vertRes, dpiX, dpiY, job.margins);
  if (job.scaleMode != kScaleByFactor) {
    p.shown = tile;
    p.destination = area;
    return p;
  }
  // Device pixels per diagram unit; the part of the tile that fits the area.
  const double perUnitX = std::max(dpiX, 1) * job.scale / kDiagramUnitsPerInch;
  const double perUnitY = std::max(dpiY, 1) * job.scale / kDiagramUnitsPerInch;
  // Guards the divisions below against a factor of 0; written with negation so that a NaN is
  // turned away too.
  if (!(perUnitX > 0) || !(perUnitY > 0)) return p;
  // Rounded up so that a last unit that fits only partly is still drawn. At 600 dpi and factor 1 a
  // unit is 6.25 pixels, so an area 4800 wide shows at most 768 units of the tile.
  const int shownW = std::min(tile.Width(), static_cast<int>(std::ceil(area.Width() / perUnitX)));
  const int shownH = std::min(tile.Height(), static_cast<int>(std::ceil(area.Height() / perUnitY)));
  if (shownW <= 0 || shownH <= 0) return p;
  p.shown = CRect(tile.left, tile.top, tile.left + shownW, tile.top + shownH);
  // Computed from the shown part, not the area, so a small tile keeps its scale instead of being
  // stretched. At least one pixel keeps the destination from being empty.
  const int w = std::max(1, static_cast<int>(std::lround(shownW * perUnitX)));
  const int h = std::max(1, static_cast<int>(std::lround(shownH * perUnitY)));
  p.destination = CRect(area.left, area.top, area.left + w, area.top + h);
  return p;
}

void DrawPrintPage(CDC* dc, CZaradDoc& doc, CViewContext* view, DiagramDrawOptions options,
                   const PrintJobLayout& job, int page) {
  if (dc == nullptr) return;
  const CRect tile = GetPageTile(job.extent, job.across, job.down, page);
  if (tile.Width() <= 0 || tile.Height() <= 0) return;
  const TilePlacement place = PlaceTile(job, tile, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES),
                                        dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
  if (place.shown.Width() <= 0 || place.shown.Height() <= 0) return;
  const CRect& shown = place.shown;
  const CRect& area = place.destination;
  const int saved = dc->SaveDC();
  // Must be set before the extents, which GDI ignores in its fixed mapping modes; this mode also
  // lets the two axes scale differently.
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowOrg(shown.left, shown.top);
  dc->SetWindowExt(shown.Width(), shown.Height());
  dc->SetViewportOrg(area.left, area.top);
  dc->SetViewportExt(area.Width(), area.Height());
  // Given in diagram units, so it has to follow the mapping calls. It keeps elements that cross
  // the tile's edge from spilling outside it.
  dc->IntersectClipRect(shown);
  dc->FillSolidRect(shown, kPaperColour);
  if (doc.IsLadder() && !doc.m_powerBus.IsEmpty()) doc.m_powerBus.GetHead()->Draw(view, dc, 0, kDrawBlack);
  options.printing = true;
  options.currentBlock = nullptr;
  DrawDiagramElements(dc, doc, view, options);
  dc->RestoreDC(saved);
}

// ---- Page Layout rules -----------------------------------------------------------------

bool ClampPageCountText(const CString& text, CString* replacement) {
  const long long value = ReadSignedCount(text);
  if (value <= 0) {
    if (replacement) *replacement = CString(u"1");
    return true;
  }
  if (value > kMaxPageTotal) {
    // The literal has to be changed together with kMaxPageTotal.
    if (replacement) *replacement = CString(u"100");
    return true;
  }
  return false;
}

PageLayoutVerdict CheckPageLayout(const CZaradDoc* doc, int across, int down) {
  const char16_t* caption = kPageSizeCaption;
  // Each count is tested alone because two negative ones have a positive product. The product is
  // taken as long long, since 65536 x 65536 would not fit an int.
  if (across < 1 || down < 1 || static_cast<long long>(across) * down > kMaxPageTotal) {
    return Refuse(
        PageLayoutOutcome::kKeepOpen,
        TableText(u"For the total number of pages(horizontal x vertical) only values between %d and %d  "
                  u"are valid.",
                  1, kMaxPageTotal),
        MB_ICONEXCLAMATION, nullptr);
  }
  PageLayoutVerdict accept;
  if (doc == nullptr) return accept;
  // Growing the grid (or keeping it) needs no check.
  if (across >= DiagramPagesAcross(*doc) && down >= DiagramPagesDown(*doc)) return accept;
  const CSize page = doc->m_sizePage;
  if (page.cx <= 0 || page.cy <= 0) return accept;
  // With pages 800 wide and 2 across, right is 1600: a block at 1500 that is 100 wide reaches 1600
  // and is refused, one 99 wide passes.
  const long long right = static_cast<long long>(page.cx) * across;
  const long long bottom = static_cast<long long>(page.cy) * down;

  for (const CBlockObj* b : doc->m_blocks) {
    if (static_cast<long long>(b->m_ptPos.y) + b->m_nHeight >= bottom ||
        static_cast<long long>(b->m_ptPos.x) + b->m_nWidth >= right) {
      return Refuse(PageLayoutOutcome::kCancel, TableText(kNoRoom), MB_ICONHAND, caption);
    }
  }
  for (const CConnectLineObj* w : doc->m_connections) {
    for (const CPoint& p : w->m_points) {
      if (p.y >= bottom)
        return Refuse(PageLayoutOutcome::kCancel, TableText(kNoRoomDown), MB_ICONHAND, caption);
    }
    for (const CPoint& p : w->m_points) {
      if (p.x >= right) return Refuse(PageLayoutOutcome::kCancel, TableText(kNoRoom), MB_ICONHAND, caption);
    }
  }
  // Comments too: one left outside the smaller area could neither be reached
  // nor printed.
  for (const CBlockComment* c : doc->m_comments) {
    if (static_cast<long long>(c->m_ptPos.y) + c->m_size.cy >= bottom ||
        static_cast<long long>(c->m_ptPos.x) + c->m_size.cx >= right) {
      return Refuse(PageLayoutOutcome::kCancel, TableText(kNoRoom), MB_ICONHAND, caption);
    }
  }
  return accept;
}
