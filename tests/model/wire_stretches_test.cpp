#include "model/wire_stretches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

#include "model/diagram_draw.h"
#include "platform/recording_dc.h"

// A stretch as "(0,0)-(50,0) w1 on" in a failure.
void PrintTo(const CWireStretches::Stretch& s, std::ostream* out) {
  *out << "(" << s.from.x << "," << s.from.y << ")-(" << s.to.x << "," << s.to.y << ") w" << s.width
       << (s.powered ? " on" : " off");
}

namespace {

struct Path {
  std::vector<CPoint> points;
  int width;
  bool powered;
};

std::vector<CWireStretches::Stretch> StretchesOf(const std::vector<Path>& paths) {
  CWireStretches s;
  for (const Path& p : paths) s.AddPath(p.points, p.width, p.powered);
  return s.Stretches();
}

// In the order of their first points (the order they come in is the index's own).
std::vector<CWireStretches::Stretch> Sorted(std::vector<CWireStretches::Stretch> v) {
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return std::tie(a.from.y, a.from.x, a.to.y, a.to.x) < std::tie(b.from.y, b.from.x, b.to.y, b.to.x);
  });
  return v;
}

// Two wires into one pin, one carrying power, on their last leg: the leg they
// share shows power, each wire's own part its own state, in either order.
TEST(WireStretches, ALegTwoWiresShareShowsPowerWhenEitherCarriesIt) {
  const Path live{{{0, 0}, {50, 0}, {50, 20}, {100, 20}}, 1, true};
  const Path dead{{{0, 60}, {30, 60}, {30, 20}, {100, 20}}, 1, false};
  const std::vector<CWireStretches::Stretch> want = {
      {{50, 0}, {50, 20}, 1, true},    // the live wire's vertical
      {{30, 20}, {50, 20}, 1, false},  // the dead wire alone on the shared line
      {{50, 20}, {100, 20}, 1, true},  // both: power
      {{0, 0}, {50, 0}, 1, true},      // the live wire's first leg
      {{30, 20}, {30, 60}, 1, false},  // the dead wire's vertical
      {{0, 60}, {30, 60}, 1, false},   // its first leg
  };
  EXPECT_EQ(Sorted(StretchesOf({live, dead})), Sorted(want));
  EXPECT_EQ(Sorted(StretchesOf({dead, live})), Sorted(want));
}

// Pieces of one line: overlaps, touching ends, widths, segments drawn either
// way, slanted lines, points repeated.
TEST(WireStretches, PiecesOfOneLine) {
  using S = CWireStretches::Stretch;
  struct Case {
    const char* name;
    std::vector<Path> paths;
    std::vector<S> want;
  };
  const std::vector<Case> cases = {
      {"partly over each other",
       {{{{0, 0}, {10, 0}}, 1, true}, {{{20, 0}, {5, 0}}, 1, false}},
       {{{0, 0}, {10, 0}, 1, true}, {{10, 0}, {20, 0}, 1, false}}},
      {"end to end in one state: one stretch",
       {{{{0, 5}, {10, 5}}, 1, false}, {{{10, 5}, {30, 5}}, 1, false}},
       {{{0, 5}, {30, 5}, 1, false}}},
      {"a gap between",
       {{{{0, 5}, {10, 5}}, 1, true}, {{{12, 5}, {30, 5}}, 1, true}},
       {{{0, 5}, {10, 5}, 1, true}, {{12, 5}, {30, 5}, 1, true}}},
      {"a power one inside a dead one",
       {{{{0, 0}, {0, 40}}, 1, false}, {{{0, 30}, {0, 10}}, 1, true}},
       {{{0, 0}, {0, 10}, 1, false}, {{0, 10}, {0, 30}, 1, true}, {{0, 30}, {0, 40}, 1, false}}},
      {"the widest pen over a piece",
       {{{{0, 0}, {20, 0}}, 1, false}, {{{10, 0}, {30, 0}}, 2, false}},
       {{{0, 0}, {10, 0}, 1, false}, {{10, 0}, {30, 0}, 2, false}}},
      {"slanted, drawn both ways",
       {{{{0, 0}, {20, 10}}, 1, true}, {{{30, 15}, {10, 5}}, 1, false}},
       {{{0, 0}, {20, 10}, 1, true}, {{20, 10}, {30, 15}, 1, false}}},
      {"parallel slanted lines stay apart",
       {{{{0, 0}, {20, 10}}, 1, true}, {{{0, 1}, {20, 11}}, 1, false}},
       {{{0, 0}, {20, 10}, 1, true}, {{0, 1}, {20, 11}, 1, false}}},
      {"repeated points and a path of one point",
       {{{{0, 0}, {0, 0}, {10, 0}, {10, 0}}, 1, true}, {{{40, 40}}, 1, true}},
       {{{0, 0}, {10, 0}, 1, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sorted(StretchesOf(c.paths)), Sorted(c.want));
  }
}

// Random orthogonal wires on a small grid: every unit step that some wire
// covers lies in exactly one stretch, red when a wire over it carries power.
TEST(WireStretches, RandomWiresMeetTheDefinitionStepByStep) {
  std::mt19937 random(76);
  for (int round = 0; round < 200; ++round) {
    std::vector<Path> paths;
    const int wires = 1 + static_cast<int>(random() % 8);
    for (int w = 0; w < wires; ++w) {
      Path p{{}, 1 + static_cast<int>(random() % 2), random() % 2 == 0};
      CPoint at(static_cast<int>(random() % 12), static_cast<int>(random() % 12));
      p.points.push_back(at);
      for (int k = 0; k < 4; ++k) {
        (k % 2 ? at.y : at.x) = static_cast<int>(random() % 12);
        p.points.push_back(at);
      }
      paths.push_back(p);
    }
    // Each unit step (vertical, line, place): covered, powered, widest pen.
    std::map<std::tuple<bool, int, int>, std::tuple<bool, int>> want;
    for (const Path& p : paths) {
      for (size_t i = 0; i + 1 < p.points.size(); ++i) {
        const CPoint a = p.points[i], b = p.points[i + 1];
        const bool vertical = a.x == b.x;
        for (int t = std::min(vertical ? a.y : a.x, vertical ? b.y : b.x);
             t < std::max(vertical ? a.y : a.x, vertical ? b.y : b.x); ++t) {
          auto& [powered, width] = want[{vertical, vertical ? a.x : a.y, t}];
          powered = powered || p.powered;
          width = std::max(width, p.width);
        }
      }
    }
    std::map<std::tuple<bool, int, int>, std::tuple<bool, int>> got;
    for (const CWireStretches::Stretch& s : StretchesOf(paths)) {
      ASSERT_TRUE(s.from.x == s.to.x || s.from.y == s.to.y);
      const bool vertical = s.from.x == s.to.x;
      for (int t = std::min(vertical ? s.from.y : s.from.x, vertical ? s.to.y : s.to.x);
           t < std::max(vertical ? s.from.y : s.from.x, vertical ? s.to.y : s.to.x); ++t) {
        EXPECT_TRUE(got.emplace(std::tuple{vertical, vertical ? s.from.x : s.from.y, t},
                                std::tuple{s.powered, s.width})
                        .second)
            << "two stretches over one step";
      }
    }
    ASSERT_EQ(got, want) << "round " << round;
  }
}

// Drawn in red and blue, each stretch once; with a clip only those near it.
TEST(WireStretches, DrawnInTheStateColoursWithinTheClip) {
  CWireStretches s;
  s.AddPath({{0, 0}, {100, 0}}, 1, true);
  s.AddPath({{50, 0}, {150, 0}}, 2, false);
  s.AddPath({{0, 500}, {100, 500}}, 1, false);
  CRecordingDC dc;
  s.Draw(&dc, nullptr);
  const auto lines = dc.CallsOfKind(DCCall::Kind::kPolyline);
  ASSERT_EQ(lines.size(), 4u);
  // (from.y, from.x, to.x, colour, width) of each line drawn.
  std::vector<std::tuple<int, int, int, COLORREF, int>> drawn;
  for (const DCCall* c : lines) {
    ASSERT_EQ(c->points[0].y, c->points[1].y);
    drawn.emplace_back(c->points[0].y, c->points[0].x, c->points[1].x, c->pen.GetColor(), c->pen.GetWidth());
  }
  std::sort(drawn.begin(), drawn.end());
  const std::vector<std::tuple<int, int, int, COLORREF, int>> want = {
      {0, 0, 50, kDrawStateOn, 1},
      {0, 50, 100, kDrawStateOn, 2},
      {0, 100, 150, kDrawStateOff, 2},
      {500, 0, 100, kDrawStateOff, 1},
  };
  EXPECT_EQ(drawn, want);
  dc.Clear();
  const CRect clip(120, -10, 200, 10);
  s.Draw(&dc, &clip);
  ASSERT_EQ(dc.CallsOfKind(DCCall::Kind::kPolyline).size(), 1u);
  EXPECT_EQ(dc.CallsOfKind(DCCall::Kind::kPolyline)[0]->points[0], CPoint(100, 0));
}

}  // namespace
