// Full repaints of a large function-block diagram (1024 function blocks, 512
// operands, 2000 wires) into a 1920 x 1080 image at zoom 1.0: the view's
// repaint (elements outside the window are skipped), the same as the view
// paints its bitmap (a context of its own with the clip of the area to
// repaint), and a repaint that draws every element of the document. Each
// benchmark checks that it did its work: its last image differs from the same
// repaint of the base without the elements, and a simulation's scans ran; a
// benchmark that did not is reported as an error.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstring>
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
#include "support/sample_document.h"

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
void DrawAsTheView(CZaradDoc& doc, CViewContext* view, QImage* image) {
  CQtDC dc(image);
  ApplyDiagramZoomMapping(&dc, 1.0f, CPoint(0, 0));
  CRect clip(0, 0, image->width(), image->height());
  dc.DPtoLP(&clip);
  clip.NormalizeRect();
  clip.InflateRect(1, 1);
  dc.IntersectClipRect(clip);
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

// Marks a benchmark whose scans did not run: the simulation was not entered,
// or a scan did not take the clock the ticks moved (a scan outside simulation
// leaves its time behind).
void CheckScanned(benchmark::State& state, const CScanDriver& driver) {
  const SYSTEMTIME scanned = driver.GetScanTime(), clock = driver.GetSimulatedTime();
  if (!driver.IsSimulating())
    state.SkipWithError("the simulation was not entered");
  else if (std::memcmp(&scanned, &clock, sizeof clock) != 0 ||
           std::memcmp(&scanned, &kSimulationStart, sizeof scanned) == 0)
    state.SkipWithError("the scans did not take the clock");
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

BENCHMARK(BM_RepaintWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWindowAsTheView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWindowScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationScanOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationTickEveryValueBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintEveryElement)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
