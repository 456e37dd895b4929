// Repaints into a 1920 x 1080 image at zoom 1.0. Of a large function-block
// diagram (1024 function blocks, 512 operands, 2000 wires): the view's
// repaint (elements outside the window are skipped), the same as the view
// paints its bitmap (a context of its own with the clip of the area to
// repaint), a repaint that draws every element of the document, and the ticks
// of its simulation. Of a simulating ladder of 640 rungs: the window and a
// part of it (BM_Ladder..., below). Each benchmark checks that it did its
// work: its last image differs from the same repaint of the base without the
// elements (shows the wires' power, for the ladder), and a simulation's scans
// ran; a benchmark that did not is reported as an error and the program ends
// with status 1.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

#include "editor/gui/diagram_render.h"
#include "editor/scan_driver.h"
#include "editor/view_geometry.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/document_view_context.h"
#include "model/zarad_doc.h"
#include "platform/gui/qt_dc.h"
#include "support/checked_run.h"
#include "support/sample_document.h"
#include "support/scans_ran.h"
#include "support/simulating_ladder.h"

namespace {

// The valid maximal sample diagram (1024 function blocks, 512 operands, 2000
// wires) on a base of 3 x 5 full-HD pages; without its elements, the base alone.
std::unique_ptr<CZaradDoc> BuildLargeDocument(bool elements = true) {
  auto doc = std::make_unique<CZaradDoc>();
  doc->m_nKind = kDocFbd;
  doc->m_wModelCode = 0x5188;
  doc->m_sizePage = CSize(1920, 1080);
  doc->m_nPagesAcross = 3;
  doc->m_nPagesDown = 5;
  if (elements) BuildSampleDocument(*doc);
  return doc;
}

// A 1920 x 1080 window of a colour no repaint uses: what a repaint leaves
// untouched keeps it.
constexpr QRgb kUntouched = 0xFF01FE03;
QImage Window() {
  QImage image(1920, 1080, QImage::Format_RGB32);
  image.fill(kUntouched);
  return image;
}

// Marks a benchmark whose repaints drew nothing of the diagram: its last image
// covers the whole window and differs from the same repaint of the base
// without the elements in more pixels than a few stray ones (blocks, wires,
// texts).
void CheckDrawn(benchmark::State& state, const QImage& drawn,
                const std::function<void(CZaradDoc& doc, CViewContext* view, QImage* image)>& repaint) {
  auto base = BuildLargeDocument(false);
  CDocumentViewContext view(base.get());
  QImage alone = Window();
  repaint(*base, &view, &alone);
  long long differing = 0, untouched = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
    for (int x = 0; x < drawn.width(); ++x) {
      differing += a[x] != b[x] ? 1 : 0;
      untouched += a[x] == kUntouched ? 1 : 0;
    }
  }
  state.counters["drawn_pixels"] = static_cast<double>(differing);
  if (untouched > 0)
    state.SkipWithError("the repaint left part of the window undrawn");
  else if (differing < 10000)
    state.SkipWithError("the repaint drew nothing of the diagram");
}

// The view's repaint at a scroll position into the image.
void RenderAt(CZaradDoc& doc, CViewContext* view, QImage* image, QPoint scroll,
              const DiagramDrawOptions& options) {
  QPainter painter(image);
  RenderDiagram(&painter, doc, 1.0f, scroll, view, options);
  painter.end();
}

void Repaint(benchmark::State& state, bool cull) {
  auto doc = BuildLargeDocument();
  CDocumentViewContext view(doc.get());
  QImage image = Window();
  DiagramDrawOptions options;
  options.cullToClip = cull;
  for (auto _ : state) {
    RenderAt(*doc, &view, &image, QPoint(0, 0), options);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["blocks"] = doc->m_blocks.GetCount();
  state.counters["wires"] = doc->m_connections.GetCount();
  CheckDrawn(state, image, [&](CZaradDoc& base, CViewContext* baseView, QImage* alone) {
    RenderAt(base, baseView, alone, QPoint(0, 0), options);
  });
}

// The view's repaint while it scrolls a unit to the right each time (no
// window drawn before: nothing the drawing kept from earlier repaints fits).
void BM_RepaintWindowScrolling(benchmark::State& state) {
  auto doc = BuildLargeDocument();
  CDocumentViewContext view(doc.get());
  QImage image = Window();
  int step = 0;
  QPoint last;
  for (auto _ : state) {
    last = QPoint(step++ % 3840, 0);
    RenderAt(*doc, &view, &image, last, DiagramDrawOptions());
    benchmark::DoNotOptimize(image.constBits());
  }
  CheckDrawn(state, image, [&](CZaradDoc& base, CViewContext* baseView, QImage* alone) {
    RenderAt(base, baseView, alone, last, DiagramDrawOptions());
  });
}

void BM_RepaintWindow(benchmark::State& state) {
  Repaint(state, true);
}
void BM_RepaintEveryElement(benchmark::State& state) {
  Repaint(state, false);
}
// The view's bitmap: a context of its own with the clip of the whole window,
// a unit wider on each side (CZaradView::paintEvent).
// The clip of an area of the window (device pixels) as the view sets it: in
// diagram units, a unit wider on each side.
void ClipToArea(CDC* dc, const QRect& area) {
  CRect clip(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  dc->DPtoLP(&clip);
  clip.NormalizeRect();
  clip.InflateRect(1, 1);
  dc->IntersectClipRect(clip);
}

void DrawAsTheView(CZaradDoc& doc, CViewContext* view, QImage* image) {
  CQtDC dc(image);
  ApplyDiagramZoomMapping(&dc, 1.0f, CPoint(0, 0));
  ClipToArea(&dc, image->rect());
  DrawDocument(&dc, doc, view, DiagramDrawOptions());
}

void BM_RepaintWindowAsTheView(benchmark::State& state) {
  auto doc = BuildLargeDocument();
  CDocumentViewContext view(doc.get());
  QImage image = Window();
  for (auto _ : state) DrawAsTheView(*doc, &view, &image);
  benchmark::DoNotOptimize(image.constBits());
  CheckDrawn(state, image, DrawAsTheView);
}
// One 25 ms tick of a simulating window: the clock advanced, one scan of
// every block, the repaint of the 1920 x 1080 window as the simulation shows
// it (state colours, value boxes with the values of the scan); target: under
// 5 ms, so that the tick holds with room to spare. The EveryValueBox form
// repaints the whole document, every block with its value box.
const SYSTEMTIME kSimulationStart{2026, 12, 4, 10, 12, 0, 0, 0};

// Marks a benchmark whose scans did not run (ScansFailed).
void CheckScanned(benchmark::State& state, const CScanDriver& driver) {
  if (const char* failed = ScansFailed(driver, kSimulationStart)) state.SkipWithError(failed);
}

void SimulationTick(benchmark::State& state, bool cull) {
  auto doc = BuildLargeDocument();
  CScanDriver driver(doc.get());
  driver.EnterSimulation(kSimulationStart);
  QImage image = Window();
  DiagramDrawOptions options;
  options.cullToClip = cull;
  options.simulating = true;
  for (auto _ : state) {
    driver.Tick();
    driver.Scan();
    RenderAt(*doc, &driver, &image, QPoint(0, 0), options);
    benchmark::DoNotOptimize(image.constBits());
  }
  CheckScanned(state, driver);
  driver.LeaveSimulation();
  state.counters["blocks"] = doc->m_blocks.GetCount();
  CheckDrawn(state, image, [&](CZaradDoc& base, CViewContext* baseView, QImage* alone) {
    RenderAt(base, baseView, alone, QPoint(0, 0), options);
  });
}

void BM_SimulationTick(benchmark::State& state) {
  SimulationTick(state, true);
}
void BM_SimulationTickEveryValueBox(benchmark::State& state) {
  SimulationTick(state, false);
}

// The scan of that tick alone: clock, run states and every block evaluated.
void BM_SimulationScanOnly(benchmark::State& state) {
  auto doc = BuildLargeDocument();
  CScanDriver driver(doc.get());
  driver.EnterSimulation(kSimulationStart);
  for (auto _ : state) {
    driver.Tick();
    driver.Scan();
  }
  CheckScanned(state, driver);
  driver.LeaveSimulation();
}

// A simulating ladder of 640 rungs (support/simulating_ladder.h) as the view
// paints it at zoom 1.0 (a context of its own with the clip of the area):
//   LadderSimulationTick      after each scan that switched an input, the
//                             1920 x 1080 window (the scan counted too)
//   LadderRepaintBetweenScans the window painted again before the next scan
//   LadderRepaintSmallArea    a 200 x 100 area of it (as a value box's change
//                             or a cursor asks for) after each scan
// Each checks that the simulation ran and that its last image shows wires with
// power and without (pixels of either state's colour in the area). Under
// valgrind's callgrind, --toggle-collect='*PaintMeasured*' with
// --benchmark_min_time=0 counts the instructions of one repaint (after one
// that warmed the caches).
void PaintAsTheView(CDiagramEditor& core, QImage* image, const QRect& area) {
  CQtDC dc(image);
  core.ApplyZoomMapping(&dc);
  ClipToArea(&dc, area);
  core.Draw(&dc);
}

[[gnu::noinline]] void PaintMeasured(CDiagramEditor& core, QImage* image, const QRect& area) {
  PaintAsTheView(core, image, area);
}

void CheckLadderDrawn(benchmark::State& state, const SimulatingLadder& l, const QImage& image,
                      const QRect& area) {
  if (const char* failed = l.Failed()) {
    state.SkipWithError(failed);
    return;
  }
  const QRgb on = qRgb(GetRValue(kDrawStateOn), GetGValue(kDrawStateOn), GetBValue(kDrawStateOn));
  const QRgb off = qRgb(GetRValue(kDrawStateOff), GetGValue(kDrawStateOff), GetBValue(kDrawStateOff));
  long long onPixels = 0, offPixels = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      onPixels += line[x] == on ? 1 : 0;
      offPixels += line[x] == off ? 1 : 0;
    }
  }
  state.counters["powered_pixels"] = static_cast<double>(onPixels);
  if (onPixels < 20 || offPixels < 20) state.SkipWithError("the repaint did not show the wires' power");
}

void LadderRepaint(benchmark::State& state, const QRect& area, bool scan) {
  SimulatingLadder l;
  QImage image = Window();
  PaintAsTheView(l.core, &image, area);  // warms the fonts and the drawing's caches
  for (auto _ : state) {
    if (scan) l.SwitchAndScan();
    PaintMeasured(l.core, &image, area);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["wires"] = static_cast<double>(l.wires.size());
  CheckLadderDrawn(state, l, image, area);
}

void BM_LadderSimulationTick(benchmark::State& state) {
  LadderRepaint(state, QRect(0, 0, 1920, 1080), true);
}
void BM_LadderRepaintBetweenScans(benchmark::State& state) {
  LadderRepaint(state, QRect(0, 0, 1920, 1080), false);
}
void BM_LadderRepaintSmallArea(benchmark::State& state) {
  LadderRepaint(state, QRect(60, 40, 200, 100), true);
}

BENCHMARK(BM_RepaintWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWindowAsTheView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWindowScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationScanOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationTickEveryValueBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintEveryElement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LadderSimulationTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LadderRepaintBetweenScans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LadderRepaintSmallArea)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return RunCheckedBenchmarks(argc, argv);
}
