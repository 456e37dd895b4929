// CWireStretches: the wires of a diagram in simulation as stretches of one
// colour each. Wires run over one another: wires into one pin share their
// last legs, wires into two pins of one block may share a vertical. A
// stretch that several wires cover shows power when any of them carries it,
// so the picture does not depend on the order the wires are drawn in; each
// stretch is drawn once, as wide as the widest wire over it.
//
// Built for one paint from the wires' paths: time n log n in their segments.
#pragma once

#include <vector>

#include "platform/types.h"

class CDC;

class CWireStretches {
 public:
  struct Stretch {
    CPoint from, to;
    int width = 1;         // the widest pen of the wires over it
    bool powered = false;  // a wire over it carries power
    friend bool operator==(const Stretch&, const Stretch&) = default;
  };

  // Adds the segments of a wire's path (a polyline), drawn width wide.
  void AddPath(const std::vector<CPoint>& path, int width, bool powered);
  // The stretches of the paths added: maximal straight pieces of one
  // colour and width, no two of them over one another.
  const std::vector<Stretch>& Stretches();
  // Draws every stretch (red where power reaches it, blue elsewhere); with a
  // clip only those that may reach into it.
  void Draw(CDC* dc, const CRect* clip);

 private:
  // A segment on its line: the line's reduced direction (dx > 0, or dx 0 and
  // dy > 0) and offset, its place along the line from t0 to t1 (x, or y on a
  // vertical) and the points there.
  struct Segment {
    int dx = 0, dy = 0;
    long long offset = 0;
    int t0 = 0, t1 = 0;
    CPoint p0, p1;
    int width = 1;
    bool powered = false;
  };
  void Build();

  std::vector<Segment> m_segments;
  std::vector<Stretch> m_stretches;
  bool m_bBuilt = false;
};
