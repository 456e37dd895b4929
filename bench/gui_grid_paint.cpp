// Full repaints of grid controls into an image through the Qt drawing
// context: a message-text screen (a heading row and column, 4 lines of 25
// characters, wide characters and 4 elements over the cells) and a value
// table of 1000 rows and 10 columns in an 800 x 600 window. Each benchmark
// checks that its repaints drew the grid's contents: its last image covers the
// window and differs from the repaint of the same grid without texts and
// elements, or it is reported as an error.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "controls/grid_ctrl.h"
#include "platform/gui/qt_dc.h"
#include "support/checked_run.h"

namespace {

// A colour no repaint uses.
constexpr QRgb kUntouched = 0xFF01FE03;

// A window of a fixed size around an image.
class ImageWindow : public CGridWindow {
 public:
  // The image starts in a colour no repaint uses: what a repaint leaves untouched keeps it.
  explicit ImageWindow(QSize size)
      : m_image(size, QImage::Format_RGB32), m_measure(1, 1, QImage::Format_RGB32) {
    m_image.fill(kUntouched);
  }
  CRect GetClientRect() const override { return CRect(0, 0, m_image.width(), m_image.height()); }
  void Invalidate(const CRect*) override {}
  CDC* GetMeasureDC() override {
    if (!m_dc) m_dc = std::make_unique<CQtDC>(&m_measure);
    return m_dc.get();
  }
  void ShowScrollBar(int, bool) override {}
  void SetScrollRange(int, int, int) override {}
  int GetScrollPos(int) const override { return 0; }
  void SetScrollPos(int, int) override {}
  void SetClipboard(const CGridDataObject&) override {}
  CGridDataObject GetClipboard() const override { return {}; }
  int DoDragDrop(const CGridDataObject&, int) override { return DROPEFFECT_NONE; }

  QImage m_image;

 private:
  QImage m_measure;
  std::unique_ptr<CQtDC> m_dc;
};

void Draw(CGridCtrl& grid, ImageWindow& window) {
  QPainter painter(&window.m_image);
  {
    CQtDC dc(&painter);
    grid.OnDraw(&dc);
  }
  painter.end();
}

// A grid's window and the grid, filled or left empty (its shape alone).
struct Sheet {
  Sheet(QSize size, int rows, int cols) : window(size), grid(rows, cols, 1, 1) { grid.AttachWindow(&window); }
  ImageWindow window;
  CGridCtrl grid;
};

// Repaints the filled grid, then checks its last image against the empty one's.
void Repaint(benchmark::State& state, const std::function<void(Sheet&, bool filled)>& build, QSize size,
             int rows, int cols) {
  Sheet sheet(size, rows, cols);
  build(sheet, true);
  for (auto _ : state) {
    Draw(sheet.grid, sheet.window);
    benchmark::DoNotOptimize(sheet.window.m_image.constBits());
  }
  Sheet empty(size, rows, cols);
  build(empty, false);
  Draw(empty.grid, empty.window);
  const QImage& a = sheet.window.m_image;
  const QImage& b = empty.window.m_image;
  long long differing = 0, untouched = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      differing += pa[x] != pb[x] ? 1 : 0;
      untouched += pa[x] == kUntouched ? 1 : 0;
    }
  }
  state.counters["drawn_pixels"] = static_cast<double>(differing);
  if (untouched > 0)
    state.SkipWithError("the repaint left part of the window undrawn");
  else if (differing < 1000)
    state.SkipWithError("the repaint drew nothing of the grid's contents");
}

void MessageScreen(Sheet& s, bool filled) {
  CGridCtrl& grid = s.grid;
  for (int c = 0; c < 26; ++c) grid.SetColumnWidth(c, 16);
  for (int r = 0; r < 5; ++r) grid.SetRowHeight(r, 26);
  grid.SetFocusCell(2, 3);
  if (!filled) return;
  for (int r = 1; r < 5; ++r)
    for (int c = 1; c < 26; c += 1)
      grid.SetItemText(r, c, CString(static_cast<char16_t>(u'A' + (r * 7 + c) % 26)));
  for (int c = 10; c < 18; c += 2) {
    grid.SetItemText(3, c, CString(u'\u4E2D'));
    grid.SetItemState(3, c, grid.GetItemState(3, c) | GVIS_WIDELEFT);
    grid.SetItemText(3, c + 1, CString());
    grid.SetItemState(3, c + 1, grid.GetItemState(3, c + 1) | GVIS_WIDERIGHT);
  }
  for (int line = 1; line <= 4; ++line) {
    auto e = std::make_unique<CGridElement>();
    e->m_nRow = line;
    e->m_nCol = 20;
    e->m_nWidth = 5;
    e->m_color = RGB(255, 230, 160);
    grid.AddElement(std::move(e));
  }
}

void ValueTable(Sheet& s, bool filled) {
  CGridCtrl& grid = s.grid;
  if (filled) {
    for (int r = 0; r < 1000; ++r)
      for (int c = 0; c < 10; ++c) {
        CString text;
        text.Format(u"%d", r * 10 + c);
        grid.SetItemText(r, c, text);
      }
  }
  for (int c = 0; c < 10; ++c) grid.SetColumnWidth(c, 80);
  for (int r = 0; r < 1000; ++r) grid.SetRowHeight(r, 20);
}

void BM_MessageScreen(benchmark::State& state) {
  Repaint(state, MessageScreen, QSize(26 * 16, 5 * 26), 5, 26);
}

void BM_ValueTable(benchmark::State& state) {
  Repaint(state, ValueTable, QSize(800, 600), 1000, 10);
}

BENCHMARK(BM_MessageScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return RunCheckedBenchmarks(argc, argv);
}
