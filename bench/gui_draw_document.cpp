// Full repaints of a large function-block diagram (1024 function blocks, 512
// operands, 2000 wires) into a 1920 x 1080 image at zoom 1.0: the view's
// repaint (elements outside the window are skipped), the same as the view
// paints its bitmap (a context of its own with the clip of the area to
// repaint), and a repaint that draws every element of the document.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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
// wires) on a base of 3 x 5 full-HD pages.
std::unique_ptr<CZaradDoc> BuildLargeDocument() {
  auto doc = std::make_unique<CZaradDoc>();
  doc->m_nKind = kDocFbd;
  doc->m_wModelCode = 0x5188;
  doc->m_sizePage = CSize(1920, 1080);
  doc->m_nPagesAcross = 3;
  doc->m_nPagesDown = 5;
  BuildSampleDocument(*doc);
  return doc;
}

void Repaint(benchmark::State& state, bool cull) {
  auto doc = BuildLargeDocument();
  CDocumentViewContext view(doc.get());
  QImage image(1920, 1080, QImage::Format_RGB32);
  DiagramDrawOptions options;
  options.cullToClip = cull;
  for (auto _ : state) {
    QPainter painter(&image);
    RenderDiagram(&painter, *doc, 1.0f, QPoint(0, 0), &view, options);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["blocks"] = doc->m_blocks.GetCount();
  state.counters["wires"] = doc->m_connections.GetCount();
}

// The view's repaint while it scrolls a unit to the right each time (no
// window drawn before: nothing the drawing kept from earlier repaints fits).
void BM_RepaintWindowScrolling(benchmark::State& state) {
  auto doc = BuildLargeDocument();
  CDocumentViewContext view(doc.get());
  QImage image(1920, 1080, QImage::Format_RGB32);
  int step = 0;
  for (auto _ : state) {
    QPainter painter(&image);
    RenderDiagram(&painter, *doc, 1.0f, QPoint(step++ % 3840, 0), &view, DiagramDrawOptions());
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_RepaintWindow(benchmark::State& state) {
  Repaint(state, true);
}
void BM_RepaintEveryElement(benchmark::State& state) {
  Repaint(state, false);
}
void BM_RepaintWindowAsTheView(benchmark::State& state) {
  auto doc = BuildLargeDocument();
  CDocumentViewContext view(doc.get());
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    CQtDC dc(&image);
    ApplyDiagramZoomMapping(&dc, 1.0f, CPoint(0, 0));
    // The whole window, a unit wider on each side (CZaradView::paintEvent).
    CRect clip(0, 0, image.width(), image.height());
    dc.DPtoLP(&clip);
    clip.NormalizeRect();
    clip.InflateRect(1, 1);
    dc.IntersectClipRect(clip);
    DrawDocument(&dc, *doc, &view, DiagramDrawOptions());
  }
  benchmark::DoNotOptimize(image.constBits());
}
// One 25 ms tick of a simulating window: the clock advanced, one scan of
// every block, the repaint of the 1920 x 1080 window as the simulation shows
// it (state colours, value boxes with the values of the scan); target: under
// 5 ms, so that the tick holds with room to spare. The EveryValueBox form
// repaints the whole document, every block with its value box.
void SimulationTick(benchmark::State& state, bool cull) {
  auto doc = BuildLargeDocument();
  CScanDriver driver(doc.get());
  driver.EnterSimulation(SYSTEMTIME{2026, 12, 4, 10, 12, 0, 0, 0});
  QImage image(1920, 1080, QImage::Format_RGB32);
  DiagramDrawOptions options;
  options.cullToClip = cull;
  options.simulating = true;
  for (auto _ : state) {
    driver.Tick();
    driver.Scan();
    QPainter painter(&image);
    RenderDiagram(&painter, *doc, 1.0f, QPoint(0, 0), &driver, options);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  driver.LeaveSimulation();
  state.counters["blocks"] = doc->m_blocks.GetCount();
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
  driver.EnterSimulation(SYSTEMTIME{2026, 12, 4, 10, 12, 0, 0, 0});
  for (auto _ : state) {
    driver.Tick();
    driver.Scan();
  }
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
