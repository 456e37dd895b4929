// Connector pairs: a connection replaced by a male half at the source and a
// female half at the destination (female number = male number + 2000), the
// pair joined back into one connection, the placement search for the
// halves, the cut/join tool and the separation of wires that cross blocks.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "blocks/block_draw.h"
#include "blocks/connector_obj.h"
#include "editor/diagram_editor.h"
#include "editor/grid_spacing.h"
#include "editor/junction_index.h"
#include "model/block_obj.h"
#include "model/block_registry.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/diagram_draw.h"
#include "model/doc_queries.h"
#include "model/page_margins.h"
#include "model/zarad_doc.h"
#include "platform/flat_map.h"
#include "platform/message_sink.h"

namespace {

constexpr int kHalfWidth = 15, kHalfHeight = 10;
constexpr int kGrid = 20;
constexpr UINT IDS_NO_RESOURCES = 612;  // "Insufficient Resources to create/paste the blocks."
constexpr int kFirstMale = 5000, kLastMale = 6899;

bool IsHalf(const CBlockObj* b) {
  return b && (b->m_nType == kTypeMaleConnector || b->m_nType == kTypeFemaleConnector);
}

// The search order of the placement: offsets (dx, dy) in grid steps, dx 0..7
// and dy -8..8, nearest first. Round n takes (dx, -n) and (dx, n) for dx below
// n - 1, then (n - 1, -k) and (n - 1, k) for k from 1 to n, then (n, 0).
const std::vector<CPoint>& SearchOffsets() {
  static const std::vector<CPoint> offsets = [] {
    std::vector<CPoint> out = {CPoint(0, 0)};
    for (int n = 1; n <= 8; ++n) {
      for (int dx = 0; dx < n - 1; ++dx) out.insert(out.end(), {CPoint(dx, -n), CPoint(dx, n)});
      for (int k = 1; k <= n; ++k) out.insert(out.end(), {CPoint(n - 1, -k), CPoint(n - 1, k)});
      if (n < 8) out.emplace_back(n, 0);
    }
    return out;
  }();
  return offsets;
}

// The rectangle a wire segment occupies; empty for a segment that is neither
// vertical nor horizontal (it adds nothing).
CRect SegmentRect(CPoint a, CPoint b) {
  if (a.x == b.x) return CRect(a.x - 2, std::min(a.y, b.y), a.x + 2, std::max(a.y, b.y));
  if (a.y == b.y) return CRect(std::min(a.x, b.x), a.y - 2, std::max(a.x, b.x), a.y + 2);
  return CRect();
}

bool Intersects(const CRect& a, const CRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

CRect BodyRect(const CBlockObj* b, int sideReach) {
  return CRect(b->m_ptPos.x - sideReach, b->m_ptPos.y - 5, b->m_ptPos.x + b->m_nWidth + sideReach,
               b->m_ptPos.y + b->m_nHeight);
}

// Where a half's label stands: centred over its body, one line high, wide
// enough for the longest label ("B123/15").
CRect HalfLabelRect(CPoint pos, int width) {
  constexpr int kWidth = 7 * kLabelCharWidth;
  const int left = pos.x + (width - kWidth) / 2 - 1;
  return CRect(left, pos.y - kLabelLineHeight, left + kWidth * 6 / 5 + 3, pos.y);
}

// Where a half may stand on a page of width W and height H: inside the
// margins a move keeps, with a step to spare, so that it moves with the rest.
BodyLimits HalfLimits(const CBlockObj* half, int W, int H) {
  return BodyLimitsOf(half->InputPinCount() > 0, half->OutputPinCount() > 0, W, H, kPlacedRoom);
}

// The wires at one pin, in the order they joined. Most pins hold one or two:
// those stay in place; a pin with more keeps them all on the heap.
class PinWires {
 public:
  std::span<CConnectLineObj* const> View() const {
    return {m_heap.empty() ? m_inPlace.data() : m_heap.data(), m_count};
  }
  void PushBack(CConnectLineObj* w) {
    if (m_heap.empty() && m_count < m_inPlace.size()) {
      m_inPlace[m_count++] = w;
      return;
    }
    if (m_heap.empty()) {
      m_heap.reserve(2 * m_inPlace.size());
      m_heap.assign(m_inPlace.begin(), m_inPlace.end());
    }
    m_heap.push_back(w);
    ++m_count;
  }
  // Takes w out; where it stood, or -1 when it is not here.
  long Erase(const CConnectLineObj* w) {
    if (m_heap.empty()) {
      const auto end = m_inPlace.begin() + static_cast<std::ptrdiff_t>(m_count);
      const auto at = std::find(m_inPlace.begin(), end, w);
      if (at == end) return -1;
      std::copy(at + 1, end, at);
      --m_count;
      return at - m_inPlace.begin();
    }
    const auto at = std::find(m_heap.begin(), m_heap.end(), w);
    if (at == m_heap.end()) return -1;
    const long pos = at - m_heap.begin();
    m_heap.erase(at);
    --m_count;
    return pos;
  }

 private:
  // Invariant: the wires are in place while the heap is empty, else all on the heap.
  std::array<CConnectLineObj*, 2> m_inPlace{};
  size_t m_count = 0;
  std::vector<CConnectLineObj*> m_heap;
};

// Objects by id in chunks of 1 << kShift: an object stays where it is as more
// are added, and adding allocates once per chunk.
template <typename T, int kShift>
class ChunkedStore {
 public:
  size_t size() const { return m_size; }
  T& operator[](size_t i) { return m_chunks[i >> kShift][i & kMask]; }
  const T& operator[](size_t i) const { return m_chunks[i >> kShift][i & kMask]; }
  T& EmplaceBack() {
    if (m_size == m_chunks.size() << kShift) m_chunks.push_back(std::make_unique<T[]>(kMask + 1));
    return (*this)[m_size++];
  }
  void Clear() {
    m_chunks.clear();
    m_size = 0;
  }

 private:
  static constexpr size_t kMask = (size_t{1} << kShift) - 1;
  std::vector<std::unique_ptr<T[]>> m_chunks;
  size_t m_size = 0;
};

// The offsets (dx, dy) of a half's placement search ruled out, dx 0..kReach
// and dy -kReach..kReach, twice: by dy a bit for each dx, and by dx a bit for
// each dy >= 0 (bit dy) and each dy < 0 (bit -dy).
struct RuledOut {
  static constexpr int kReach = 40;
  static_assert(kReach < 63);
  std::array<std::uint64_t, 2 * kReach + 1> rows{};
  std::array<std::uint64_t, kReach + 1> downward{}, upward{};

  static std::uint64_t Bits(int from, int to) {  // bits from..to, none when to < from
    return to < from ? 0 : ((std::uint64_t{2} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
  }
  std::uint64_t& Row(int dy) { return rows[static_cast<size_t>(dy + kReach)]; }
  // Marks the offsets (dx0..dx1, dy0..dy1).
  void Mark(int dx0, int dx1, int dy0, int dy1) {
    dx0 = std::max(dx0, 0);
    dx1 = std::min(dx1, kReach);
    dy0 = std::max(dy0, -kReach);
    dy1 = std::min(dy1, kReach);
    if (dx0 > dx1 || dy0 > dy1) return;
    const std::uint64_t across = Bits(dx0, dx1);
    std::uint64_t* at = &Row(dy0);
    for (int n = 0; n <= dy1 - dy0; ++n) at[n] |= across;
    const std::uint64_t down = Bits(std::max(dy0, 0), dy1), up = Bits(std::max(-dy1, 1), -dy0);
    for (int dx = dx0; dx <= dx1; ++dx) {
      downward[static_cast<size_t>(dx)] |= down;
      upward[static_cast<size_t>(dx)] |= up;
    }
  }
};

// A rectangle that no other rectangle intersects (no width or no height).
bool IsFlat(const CRect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

// What a batch separation keeps of the document so that each pair costs
// only its own neighbourhood: the blocks and the wire segments in grid cells
// over the diagram (the crossing test, the placement search), the wires at each
// pin (junctions, released links), the live blocks, and the numbers and
// counts of the connector halves (the pair number, the limits). Blocks do not
// move while it lives; wires and halves come and go only through the batch,
// and anything else (a delete that took more than the wire, a failed link)
// builds it anew.
struct CDiagramEditor::SeparationIndex {
  // The grid: cells of cell units from origin, nx by ny; what lies outside
  // falls into the border cells (the tests are exact, the cells only narrow).
  CPoint origin;
  int cell = 64, nx = 1, ny = 1;
  int cellShift = 6;  // cell == 1 << cellShift
  // The cells' lists are chains through one array of entries each (next: the
  // following entry of the same cell or stretch, -1 at the end): entering a
  // thing allocates nothing per cell, and a query reads the entries themselves,
  // not the blocks they stand for.
  struct Segment {
    CRect rect;
    int wire;
    int next;
  };
  // A block's rectangle (body without its reach) and whether it is a half.
  struct BlockEntry {
    CRect box;
    const CBlockObj* block;
    int next;
    bool half;
  };
  struct TextEntry {
    CRect rect;
    const CBlockObj* block;
    int next;
  };
  struct PinHash {
    size_t operator()(const std::pair<const CBlockObj*, int>& k) const {
      return MixPointer(k.first) ^ (static_cast<size_t>(k.second) * 0x9E3779B97F4A7C15ull);
    }
  };
  using PinKey = std::pair<const CBlockObj*, int>;

  std::vector<int> blockHead;  // by cell
  std::vector<BlockEntry> blockEntries;
  // By cell: kHoldsBlocks, kHoldsTexts (a small array that queries along a long
  // wire read before the cells' lists).
  static constexpr unsigned char kHoldsBlocks = 1, kHoldsTexts = 2;
  std::vector<unsigned char> holds;
  // A bit for each cell that holds anything, by grid row and by grid column.
  std::vector<std::uint64_t> heldInRow, heldInColumn;
  // The live blocks (the id: the order they came in).
  FlatIdMap<const CBlockObj*, PointerHash> liveBlocks;
  int liveBlockCount = 0;
  // By id: each block as it was entered.
  struct IndexedBlock {
    const CBlockObj* block;
    CRect box;
    int number;
  };
  std::vector<IndexedBlock> blockById;
  // Wire segments wider than tall by band (kBands to a grid row), the others by
  // band of a grid column, each band cut into stretches of kRowStretch or
  // kColumnStretch cells: a segment takes one entry per stretch it crosses, not
  // one per cell, and a query looks only at the stretches it meets (the bands
  // are narrow: the wires that run side by side between two columns fall into
  // different bands). A dead wire's entries stay until a query meets them:
  // it drops them then.
  // The segments of the wires are entered when a query first needs them: the
  // wires of a batch that only links blocks are never entered. Those entered
  // together in bulk lie side by side, stretch after stretch (a table); the
  // few entered after the table was made go into chains by stretch, and when
  // the chains grow as long as the table, the table is made again.
  static constexpr int kRowStretch = 16, kColumnStretch = 16;
  static constexpr int kBandShift = 3, kBands = 1 << kBandShift;
  int rowStretches = 1, columnStretches = 1;
  struct Table {
    std::vector<int> start;  // by stretch, and one past the last
    std::vector<int> end;    // by stretch: one past its entries still kept
    std::vector<Segment> entries;
  };
  mutable Table rowTable, columnTable;
  mutable std::vector<int> rowHead, columnHead;          // the chains, by stretch
  mutable std::vector<Segment> segments;                 // the chains' entries
  mutable size_t segmentsUpTo = 0;                       // the wires (by id) whose segments are entered
  FlatIdMap<const CConnectLineObj*, PointerHash> wires;  // wire -> id (live while !deadWire[id])
  std::vector<CConnectLineObj*> wireById;
  std::vector<char> deadWire;  // by id
  struct WireEnds {
    std::pair<const CBlockObj*, int> start, end;
    int startId, endId;  // of the pins
  };
  std::vector<WireEnds> wireEnds;  // by id: the pins each wire was entered at
  // By pin: its wires, and the junction index of a pin a new wire joined (its
  // wires' paths do not change while the batch lives; a wire that leaves the pin
  // leaves the index too).
  struct Pin {
    PinWires wires;
    int junctions = -1;  // in junctionIndices
  };
  FlatIdMap<PinKey, PinHash> pinIds;
  ChunkedStore<Pin, 10> pins;  // by id (a pin's wires stay where they are as pins are added)
  std::deque<CJunctionIndex> junctionIndices;
  // The last pins looked up, by their keys: a new wire's two pins are asked
  // for again and again while it joins.
  mutable std::array<PinKey, 4> recentPins{};
  mutable std::array<int, 4> recentIds = {-1, -1, -1, -1};
  mutable size_t recentNext = 0;
  // Pair numbers in use (m or m + 2000 taken), from kFirstMale.
  std::vector<char> pairTaken;
  // Per half type (male, female): the count and the numbers of its range taken.
  int halfCount[2] = {};
  int rangeFirst[2] = {};
  std::vector<char> rangeTaken[2];
  // Nothing is taken before these (a number once taken stays taken until the
  // index is built again): the searches for a free number start there.
  mutable size_t pairFrom = 0;
  mutable size_t rangeFrom[2] = {};
  // The direct delete applies: nothing else is selected and no separation
  // was refused (a refused wire stays selected).
  bool direct = true;
  bool deleted = false;
  // Set for a diagram laid out by the program: the blocks' texts by grid cell
  // (a half's label where it will stand), drawn in this context.
  CViewContext* textView = nullptr;
  bool textsTaken = false;    // whether any block's texts are in
  std::vector<int> textHead;  // by cell
  std::vector<TextEntry> textEntries;
  // The texts measured already: a block they hold is not drawn again.
  const CDrawnTextBoxes* keptTexts = nullptr;
  // What the placement searches found around one starting spot of a half
  // (many halves start from one spot: those of the wires at one pin): the
  // offsets found occupied. The blocks and texts stay while the index lives
  // and only come on top, so what they occupy stays occupied (kept); what a
  // wire occupies is free again when the wire goes: those offsets are kept
  // by wire, and the wire's death makes the spot's marks anew (stale). Most
  // spots are searched from once: a spot's findings are kept from its second
  // search on (the first one only notes the spot).
  struct WireMark {
    int wire;
    int dx0, dx1, dy0, dy1;
  };
  struct Placement {
    RuledOut kept, marked;  // marked: kept and the live wires' marks
    std::vector<WireMark> wireMarks;
    bool stale = false;
  };
  // By (type, x, y, width, height, page width, page height, texts kept clear).
  using PlacementKey = std::array<int, 8>;
  static constexpr size_t kSearchedOnce = SIZE_MAX;
  std::map<PlacementKey, size_t> placementAt;  // the slot, or kSearchedOnce
  std::deque<Placement> placements;
  std::vector<std::vector<size_t>> placementsByWire;  // by wire id: the findings a wire is in

  static int HalfSlot(int type) {
    return type == kTypeMaleConnector ? 0 : type == kTypeFemaleConnector ? 1 : -1;
  }
  static int Clamp(long long v, int n) { return static_cast<int>(std::clamp<long long>(v, 0, n - 1)); }
  // (Shifting floors where dividing truncates: both clamp a point left of or
  // above the origin to the first cell.)
  int CellX(int x) const { return Clamp((static_cast<long long>(x) - origin.x) >> cellShift, nx); }
  int CellY(int y) const { return Clamp((static_cast<long long>(y) - origin.y) >> cellShift, ny); }
  // Calls f(k, cx, cy) for every cell (cx, cy) of r, k its index.
  template <typename F>
  void EachCell(const CRect& r, F f) const {
    const int x0 = CellX(std::min(r.left, r.right)), x1 = CellX(std::max(r.left, r.right));
    const int y0 = CellY(std::min(r.top, r.bottom)), y1 = CellY(std::max(r.top, r.bottom));
    for (int cy = y0; cy <= y1; ++cy)
      for (int cx = x0; cx <= x1; ++cx)
        f(static_cast<size_t>(cy) * static_cast<size_t>(nx) + static_cast<size_t>(cx), cx, cy);
  }
  // f(k) for the cells of r that hold something, until it is true: along the
  // longer side of r, the empty cells are passed over a word of the held bits at a time.
  static int Words(int n) { return (n + 63) / 64; }
  template <typename F>
  static bool AnyBit(const std::uint64_t* bits, int from, int to, F f) {
    for (int w = from >> 6; w <= to >> 6; ++w) {
      std::uint64_t word = bits[w];
      if (w == from >> 6) word &= ~std::uint64_t{0} << (from & 63);
      if (w == to >> 6 && (to & 63) != 63) word &= (std::uint64_t{2} << (to & 63)) - 1;
      for (; word != 0; word &= word - 1)
        if (f((w << 6) + std::countr_zero(word))) return true;
    }
    return false;
  }
  template <typename F>
  bool AnyHeldCell(const CRect& r, F f) const {
    const int x0 = CellX(std::min(r.left, r.right)), x1 = CellX(std::max(r.left, r.right));
    const int y0 = CellY(std::min(r.top, r.bottom)), y1 = CellY(std::max(r.top, r.bottom));
    const auto cell = [this](int cx, int cy) {
      return static_cast<size_t>(cy) * static_cast<size_t>(nx) + static_cast<size_t>(cx);
    };
    if (x1 - x0 >= y1 - y0) {
      for (int cy = y0; cy <= y1; ++cy)
        if (AnyBit(&heldInRow[static_cast<size_t>(cy) * static_cast<size_t>(Words(nx))], x0, x1,
                   [&](int cx) { return f(cell(cx, cy)); }))
          return true;
      return false;
    }
    for (int cx = x0; cx <= x1; ++cx)
      if (AnyBit(&heldInColumn[static_cast<size_t>(cx) * static_cast<size_t>(Words(ny))], y0, y1,
                 [&](int cy) { return f(cell(cx, cy)); }))
        return true;
    return false;
  }
  void Hold(size_t k, int cx, int cy, unsigned char what) {
    holds[k] |= what;
    heldInRow[static_cast<size_t>(cy) * static_cast<size_t>(Words(nx)) + static_cast<size_t>(cx >> 6)] |=
        std::uint64_t{1} << (cx & 63);
    heldInColumn[static_cast<size_t>(cx) * static_cast<size_t>(Words(ny)) + static_cast<size_t>(cy >> 6)] |=
        std::uint64_t{1} << (cy & 63);
  }
  // The grid over the page and everything on it, at most 64K cells.
  void Span(const CZaradDoc& doc) {
    CRect area = GetDiagramPageRect(doc);
    auto take = [&area](int x, int y) {
      area.left = std::min(area.left, x);
      area.top = std::min(area.top, y);
      area.right = std::max(area.right, x);
      area.bottom = std::max(area.bottom, y);
    };
    for (const CBlockObj* b : doc.m_blocks) {
      const CRect r = BodyRect(b, 5);
      take(r.left, r.top);
      take(r.right, r.bottom);
    }
    for (const CConnectLineObj* w : doc.m_connections)
      for (const CPoint& p : w->m_points) take(p.x, p.y);
    const long long width = static_cast<long long>(area.right) - area.left + 1;
    const long long height = static_cast<long long>(area.bottom) - area.top + 1;
    cell = 64;
    cellShift = 6;
    while ((width / cell + 1) * (height / cell + 1) > 65536) {
      cell *= 2;
      ++cellShift;
    }
    origin = area.TopLeft();
    nx = static_cast<int>(width / cell + 1);
    ny = static_cast<int>(height / cell + 1);
    blockHead.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), -1);
    textHead.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), -1);
    holds.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0);
    heldInRow.assign(static_cast<size_t>(ny) * static_cast<size_t>(Words(nx)), 0);
    heldInColumn.assign(static_cast<size_t>(nx) * static_cast<size_t>(Words(ny)), 0);
    rowStretches = (nx + kRowStretch - 1) / kRowStretch;
    columnStretches = (ny + kColumnStretch - 1) / kColumnStretch;
    rowHead.assign(static_cast<size_t>(ny) * kBands * static_cast<size_t>(rowStretches), -1);
    columnHead.assign(static_cast<size_t>(nx) * kBands * static_cast<size_t>(columnStretches), -1);
  }

  void Build(const CZaradDoc& doc) {
    Span(doc);
    ForgetPlacements();
    // (The halves a batch adds come on top of the blocks.)
    liveBlocks.ClearFor(3 * static_cast<size_t>(doc.m_blocks.GetCount()));
    liveBlockCount = 0;
    blockById.clear();
    blockEntries.clear();
    textEntries.clear();
    textsTaken = false;
    ForgetSegments();
    wires.Clear();
    wireById.clear();
    wireEnds.clear();
    deadWire.clear();
    pinIds.Clear();
    pins.Clear();
    junctionIndices.clear();
    recentIds.fill(-1);
    pairTaken.assign(static_cast<size_t>(kLastMale - kFirstMale + 1), 0);
    pairFrom = 0;
    for (int slot : {0, 1}) {
      const OperandRange range =
          GetOperandRange(slot == 0 ? kTypeMaleConnector : kTypeFemaleConnector, doc.GetModelFamily());
      halfCount[slot] = 0;
      rangeFirst[slot] = range.nFirst;
      rangeTaken[slot].assign(static_cast<size_t>(std::max(range.nSize, 0)), 0);
      rangeFrom[slot] = 0;
    }
    // (A body covers up to four cells, a block's texts about as many; the
    // halves a batch adds come on top, a few cells each.)
    const size_t blocks = static_cast<size_t>(doc.m_blocks.GetCount());
    blockById.reserve(3 * blocks);
    blockEntries.reserve(8 * blocks);
    if (textView) textEntries.reserve(8 * blocks);
    for (const CBlockObj* b : doc.m_blocks) AddBlock(b);
    for (CConnectLineObj* w : doc.m_connections) AddWire(w);
  }
  void AddBlock(const CBlockObj* b) {
    // The widest body rectangle any query tests.
    const CRect box(b->m_ptPos.x, b->m_ptPos.y, b->m_ptPos.x + b->m_nWidth, b->m_ptPos.y + b->m_nHeight);
    if (liveBlocks.Find(b) < 0) {
      liveBlocks.Set(b, liveBlockCount++);
      blockById.push_back({b, box, b->m_nNumber});
    }
    const bool half = IsHalf(b);
    EachCell(BodyRect(b, 5), [&](size_t k, int cx, int cy) {
      blockEntries.push_back({box, b, blockHead[k], half});
      blockHead[k] = static_cast<int>(blockEntries.size()) - 1;
      Hold(k, cx, cy, kHoldsBlocks);
    });
    for (int m : {b->m_nNumber, b->m_nNumber - kFemaleNumberOffset}) {
      if (m >= kFirstMale && m <= kLastMale) pairTaken[static_cast<size_t>(m - kFirstMale)] = 1;
    }
    if (textView) AddTexts(b);
    const int slot = HalfSlot(b->m_nType);
    if (slot < 0) return;
    ++halfCount[slot];
    const long long i = static_cast<long long>(b->m_nNumber) - rangeFirst[slot];
    if (i >= 0 && i < static_cast<long long>(rangeTaken[slot].size()))
      rangeTaken[slot][static_cast<size_t>(i)] = 1;
  }
  void AddTexts(const CBlockObj* b) {
    textsTaken = true;
    const auto add = [&](const CRect& r) {
      EachCell(r, [&](size_t k, int cx, int cy) {
        textEntries.push_back({r, b, textHead[k]});
        textHead[k] = static_cast<int>(textEntries.size()) - 1;
        Hold(k, cx, cy, kHoldsTexts);
      });
    };
    if (IsHalf(b)) return add(HalfLabelRect(b->m_ptPos, b->m_nWidth));
    std::span<const CRect> kept;
    CSize moved;
    if (keptTexts && keptTexts->Find(*b, &kept, &moved)) {
      for (CRect r : kept) {
        r.OffsetRect(moved.cx, moved.cy);
        add(r);
      }
      return;
    }
    for (const CRect& r : DrawnTexts(*const_cast<CBlockObj*>(b), textView)) add(r);
  }
  // Whether the index holds the document as it is: its blocks where they stand
  // and with their numbers, and its wires, in order, between the same pins.
  bool Matches(const CZaradDoc& doc) const {
    if (doc.m_blocks.GetCount() != liveBlockCount) return false;
    for (const CBlockObj* b : doc.m_blocks) {
      const int id = liveBlocks.Find(b);
      if (id < 0) return false;
      const IndexedBlock& at = blockById[static_cast<size_t>(id)];
      const CRect box(b->m_ptPos.x, b->m_ptPos.y, b->m_ptPos.x + b->m_nWidth, b->m_ptPos.y + b->m_nHeight);
      if (at.box != box || at.number != b->m_nNumber) return false;
    }
    size_t n = 0;
    for (const CConnectLineObj* w : doc.m_connections) {
      while (n < wireById.size() && !wireById[n]) ++n;
      if (n == wireById.size() || wireById[n] != w) return false;
      const WireEnds& ends = wireEnds[n++];
      if (ends.start != PinKey(w->m_pStartBlock, w->m_nStartPin) ||
          ends.end != PinKey(w->m_pEndBlock, w->m_nEndPin))
        return false;
    }
    while (n < wireById.size() && !wireById[n]) ++n;
    return n == wireById.size();
  }
  // Build, unless the index holds the document as it is and no texts yet: then
  // only the texts (when they are kept) are added.
  void Refresh(const CZaradDoc& doc) {
    if (textsTaken || !Matches(doc)) return Build(doc);
    ForgetSegments();
    ForgetPlacements();
    if (!textView) return;
    textEntries.reserve(textEntries.size() + 8 * static_cast<size_t>(doc.m_blocks.GetCount()));
    for (const CBlockObj* b : doc.m_blocks) AddTexts(b);
  }
  void ForgetPlacements() {
    placementAt.clear();
    placements.clear();
    placementsByWire.clear();
  }
  // The findings of the searches from a starting spot, made anew without the
  // wires gone since; null the first time the spot is searched from.
  Placement* PlacementFrom(const PlacementKey& key, size_t* slot) {
    const auto [at, made] = placementAt.try_emplace(key, kSearchedOnce);
    if (made) return nullptr;
    if (at->second == kSearchedOnce) {
      at->second = placements.size();
      placements.emplace_back();
    }
    *slot = at->second;
    Placement& p = placements[*slot];
    if (p.stale) {
      p.marked = p.kept;
      std::erase_if(p.wireMarks, [this](const WireMark& m) { return deadWire[static_cast<size_t>(m.wire)]; });
      for (const WireMark& m : p.wireMarks) p.marked.Mark(m.dx0, m.dx1, m.dy0, m.dy1);
      p.stale = false;
    }
    return &p;
  }
  // Rules out the offsets (dx0..dx1, dy0..dy1) of slot, found occupied by
  // wire (-1: by a block or a text).
  void PlacementMet(size_t slot, int wire, int dx0, int dx1, int dy0, int dy1) {
    Placement& p = placements[slot];
    p.marked.Mark(dx0, dx1, dy0, dy1);
    if (wire < 0) return p.kept.Mark(dx0, dx1, dy0, dy1);
    p.wireMarks.push_back({wire, dx0, dx1, dy0, dy1});
    if (placementsByWire.size() <= static_cast<size_t>(wire)) placementsByWire.resize(wireById.size());
    std::vector<size_t>& of = placementsByWire[static_cast<size_t>(wire)];
    if (of.empty() || of.back() != slot) of.push_back(slot);
  }
  void ForgetSegments() {
    segments.clear();
    segmentsUpTo = 0;
    for (Table* t : {&rowTable, &columnTable}) {
      t->start.clear();
      t->end.clear();
      t->entries.clear();
    }
  }
  void AddWire(CConnectLineObj* w) {
    if (!w) return;
    const int id = static_cast<int>(deadWire.size());
    deadWire.push_back(0);
    wireById.push_back(w);
    wires.Set(w, id);
    const PinKey start(w->m_pStartBlock, w->m_nStartPin), end(w->m_pEndBlock, w->m_nEndPin);
    const int startId = PinIdOf(start);
    pins[static_cast<size_t>(startId)].wires.PushBack(w);
    const int endId = end != start ? PinIdOf(end) : startId;
    if (end != start) pins[static_cast<size_t>(endId)].wires.PushBack(w);
    wireEnds.push_back({start, end, startId, endId});
  }
  // The live id of a wire, or -1.
  int LiveWire(const CConnectLineObj* w) const {
    const int id = wires.Find(w);
    return id >= 0 && !deadWire[static_cast<size_t>(id)] ? id : -1;
  }
  // The id of a pin that has one, or -1 (a pin once made keeps its id).
  int PinId(const PinKey& k) const {
    for (size_t i = 0; i < recentPins.size(); ++i)
      if (recentIds[i] >= 0 && recentPins[i] == k) return recentIds[i];
    const int id = pinIds.Find(k);
    if (id >= 0) Recent(k, id);
    return id;
  }
  void Recent(const PinKey& k, int id) const {
    recentPins[recentNext] = k;
    recentIds[recentNext] = id;
    recentNext = (recentNext + 1) % recentPins.size();
  }
  // The id of a pin, made when it has none.
  int PinIdOf(const PinKey& k) {
    for (size_t i = 0; i < recentPins.size(); ++i)
      if (recentIds[i] >= 0 && recentPins[i] == k) return recentIds[i];
    const int id = pinIds.FindOrAdd(k, static_cast<int>(pins.size()));
    if (static_cast<size_t>(id) == pins.size()) pins.EmplaceBack();
    Recent(k, id);
    return id;
  }
  Pin& PinOf(const PinKey& k) { return pins[static_cast<size_t>(PinIdOf(k))]; }
  const Pin* FindPin(const PinKey& k) const {
    const int id = PinId(k);
    return id < 0 ? nullptr : &pins[static_cast<size_t>(id)];
  }
  // The pin's junction index; one is made when make is set and there is none.
  CJunctionIndex* JunctionsOf(const PinKey& k, bool make) {
    Pin& p = PinOf(k);
    if (p.junctions < 0) {
      if (!make) return nullptr;
      p.junctions = static_cast<int>(junctionIndices.size());
      junctionIndices.emplace_back(k.second);
    }
    return &junctionIndices[static_cast<size_t>(p.junctions)];
  }
  void RemoveWire(CConnectLineObj* w) {
    const int id = LiveWire(w);
    if (id < 0) return;
    deadWire[static_cast<size_t>(id)] = 1;
    wireById[static_cast<size_t>(id)] = nullptr;
    if (static_cast<size_t>(id) < placementsByWire.size()) {
      for (size_t slot : placementsByWire[static_cast<size_t>(id)]) placements[slot].stale = true;
      placementsByWire[static_cast<size_t>(id)].clear();
    }
    const WireEnds& ends = wireEnds[static_cast<size_t>(id)];
    for (const PinKey& k : {PinKey(w->m_pStartBlock, w->m_nStartPin), PinKey(w->m_pEndBlock, w->m_nEndPin)}) {
      // The pins the wire was entered at are known by their ids.
      const int pinId = k == ends.start ? ends.startId : k == ends.end ? ends.endId : PinId(k);
      if (pinId < 0) continue;
      Recent(k, pinId);
      Pin* p = &pins[static_cast<size_t>(pinId)];
      // The pin's junction index goes on without the wire (it holds no other).
      const long pos = p->wires.Erase(w);
      if (pos < 0) continue;
      if (p->junctions >= 0)
        junctionIndices[static_cast<size_t>(p->junctions)].Remove(w, static_cast<size_t>(pos),
                                                                  p->wires.View());
    }
  }
  // The wires at a pin (none for a pin the index does not know).
  std::span<CConnectLineObj* const> AtPin(const CBlockObj* b, int pin) const {
    const Pin* p = FindPin(PinKey(b, pin));
    return p ? p->wires.View() : std::span<CConnectLineObj* const>();
  }
  // Whether take(box, half) returns true for a block (other than skip) entered in
  // a cell that r meets (a block may come more than once).
  template <typename Take>
  bool AnyBlockIn(const CRect& r, const CBlockObj* skip, Take take) const {
    return AnyHeldCell(r, [&](size_t k) {
      if (!(holds[k] & kHoldsBlocks)) return false;
      for (int e = blockHead[k]; e >= 0;) {
        const BlockEntry& b = blockEntries[static_cast<size_t>(e)];
        e = b.next;
        if (b.block != skip && take(b.box, b.half)) return true;
      }
      return false;
    });
  }
  // Whether take(rect) returns true for a text of a block other than skip1 and
  // skip2 that meets r.
  template <typename Take>
  bool AnyTextIn(const CRect& r, const CBlockObj* skip1, const CBlockObj* skip2, Take take) const {
    if (!textView) return false;
    return AnyHeldCell(r, [&](size_t k) {
      if (!(holds[k] & kHoldsTexts)) return false;
      for (int e = textHead[k]; e >= 0;) {
        const TextEntry& t = textEntries[static_cast<size_t>(e)];
        e = t.next;
        if (t.block != skip1 && t.block != skip2 && Intersects(r, t.rect) && liveBlocks.Find(t.block) >= 0 &&
            take(t.rect))
          return true;
      }
      return false;
    });
  }
  // Whether r meets a block (sides reaching out 2) or a text of a block other
  // than skip1 and skip2, in one pass over the cells.
  bool Crosses(const CRect& r, const CBlockObj* skip1, const CBlockObj* skip2) const {
    return AnyHeldCell(r, [&](size_t k) {
      if (holds[k] & kHoldsBlocks) {
        for (int e = blockHead[k]; e >= 0;) {
          const BlockEntry& b = blockEntries[static_cast<size_t>(e)];
          e = b.next;
          if (Intersects(r, CRect(b.box.left - 2, b.box.top - 5, b.box.right + 2, b.box.bottom))) return true;
        }
      }
      if (!textView || !(holds[k] & kHoldsTexts)) return false;
      for (int e = textHead[k]; e >= 0;) {
        const TextEntry& t = textEntries[static_cast<size_t>(e)];
        e = t.next;
        if (t.block != skip1 && t.block != skip2 && Intersects(r, t.rect) && liveBlocks.Find(t.block) >= 0)
          return true;
      }
      return false;
    });
  }
  // The band of a coordinate (within the band of its cell, as CellX and CellY clamp).
  int BandX(int x) const {
    return Clamp((static_cast<long long>(x) - origin.x) >> (cellShift - kBandShift), nx * kBands);
  }
  int BandY(int y) const {
    return Clamp((static_cast<long long>(y) - origin.y) >> (cellShift - kBandShift), ny * kBands);
  }
  // Stretch k of every band lies side by side (a query over neighbouring bands
  // reads one run of the table).
  size_t StretchOfRow(int by, int k) const {
    return static_cast<size_t>(k) * static_cast<size_t>(ny) * kBands + static_cast<size_t>(by);
  }
  size_t StretchOfColumn(int bx, int k) const {
    return static_cast<size_t>(k) * static_cast<size_t>(nx) * kBands + static_cast<size_t>(bx);
  }
  // Calls enter(row, stretch, rect, id) for every stretch that a segment of the
  // live wires of ids [from, to) crosses.
  template <typename F>
  void ForEachStretch(size_t from, size_t to, F enter) const {
    for (size_t n = from; n < to; ++n) {
      const CConnectLineObj* w = wireById[n];
      if (!w) continue;
      const int id = static_cast<int>(n);
      for (size_t i = 1; i < w->m_points.size(); ++i) {
        const CRect r = SegmentRect(w->m_points[i - 1], w->m_points[i]);
        if (IsFlat(r)) continue;
        // (The bounds are taken first: enter writes memory the compiler
        // cannot tell from the grid's own.)
        if (r.Width() > r.Height()) {
          const int by0 = BandY(r.top), by1 = BandY(r.bottom);
          const int k0 = CellX(r.left) / kRowStretch, k1 = CellX(r.right) / kRowStretch;
          const size_t across = static_cast<size_t>(ny) * kBands;
          for (int by = by0; by <= by1; ++by)
            for (size_t k = static_cast<size_t>(k0), at = StretchOfRow(by, k0); k <= static_cast<size_t>(k1);
                 ++k, at += across)
              enter(true, at, r, id);
        } else {
          const int bx0 = BandX(r.left), bx1 = BandX(r.right);
          const int k0 = CellY(r.top) / kColumnStretch, k1 = CellY(r.bottom) / kColumnStretch;
          const size_t across = static_cast<size_t>(nx) * kBands;
          for (int bx = bx0; bx <= bx1; ++bx)
            for (size_t k = static_cast<size_t>(k0), at = StretchOfColumn(bx, k0);
                 k <= static_cast<size_t>(k1); ++k, at += across)
              enter(false, at, r, id);
        }
      }
    }
  }
  // Enters the segments of the live wires added since the last call.
  void EnterSegments() const {
    const size_t to = wireById.size();
    if (segmentsUpTo == to) return;
    if (rowTable.start.empty() || segments.size() > rowTable.entries.size() + columnTable.entries.size()) {
      // The table of every live wire, counted first, then filled.
      rowTable.start.assign(rowHead.size() + 1, 0);
      columnTable.start.assign(columnHead.size() + 1, 0);
      ForEachStretch(0, to, [this](bool row, size_t k, const CRect&, int) {
        ++(row ? rowTable : columnTable).start[k + 1];
      });
      // Each stretch is filled from its start on: where it ends then is the end of its entries.
      for (Table* t : {&rowTable, &columnTable}) {
        for (size_t k = 1; k < t->start.size(); ++k) t->start[k] += t->start[k - 1];
        t->entries.resize(static_cast<size_t>(t->start.back()));
        t->end.assign(t->start.begin(), t->start.end() - 1);
      }
      ForEachStretch(0, to, [this](bool row, size_t k, const CRect& r, int id) {
        Table& t = row ? rowTable : columnTable;
        t.entries[static_cast<size_t>(t.end[k]++)] = Segment{r, id, -1};
      });
      std::fill(rowHead.begin(), rowHead.end(), -1);
      std::fill(columnHead.begin(), columnHead.end(), -1);
      segments.clear();
    } else {
      ForEachStretch(segmentsUpTo, to, [this](bool row, size_t k, const CRect& r, int id) {
        int& head = (row ? rowHead : columnHead)[k];
        segments.push_back({r, id, head});
        head = static_cast<int>(segments.size()) - 1;
      });
    }
    segmentsUpTo = to;
  }
  // Whether take(rect, wire id) returns true for a live segment that meets r.
  template <typename Take>
  bool AnySegmentIn(const CRect& r, Take take) const {
    EnterSegments();
    // The stretches first to last, side by side: the table's entries of each,
    // then their chains. A dead wire's entry met on the way is dropped: the
    // stretch's last kept entry takes its place, a chain goes round it (the
    // order of the others does not matter: any live segment will do).
    auto any = [&](Table& table, std::vector<int>& heads, size_t first, size_t last) {
      for (size_t k = first; k <= last; ++k) {
        int& end = table.end[k];
        for (int n = table.start[k]; n < end;) {
          Segment& s = table.entries[static_cast<size_t>(n)];
          if (deadWire[static_cast<size_t>(s.wire)]) {
            s = table.entries[static_cast<size_t>(--end)];
            continue;
          }
          if (Intersects(r, s.rect) && take(s.rect, s.wire)) return true;
          ++n;
        }
      }
      for (size_t k = first; k <= last; ++k) {
        for (int* link = &heads[k]; *link >= 0;) {
          Segment& s = segments[static_cast<size_t>(*link)];
          if (deadWire[static_cast<size_t>(s.wire)]) {
            *link = s.next;
            continue;
          }
          if (Intersects(r, s.rect) && take(s.rect, s.wire)) return true;
          link = &s.next;
        }
      }
      return false;
    };
    const int x0 = CellX(std::min(r.left, r.right)), x1 = CellX(std::max(r.left, r.right));
    const int y0 = CellY(std::min(r.top, r.bottom)), y1 = CellY(std::max(r.top, r.bottom));
    const int bx0 = BandX(std::min(r.left, r.right)), bx1 = BandX(std::max(r.left, r.right));
    const int by0 = BandY(std::min(r.top, r.bottom)), by1 = BandY(std::max(r.top, r.bottom));
    // The upright segments first: the wires that run between the columns meet
    // a half's spot more often than the level ones.
    for (int k = y0 / kColumnStretch; k <= y1 / kColumnStretch; ++k)
      if (any(columnTable, columnHead, StretchOfColumn(bx0, k), StretchOfColumn(bx1, k))) return true;
    for (int k = x0 / kRowStretch; k <= x1 / kRowStretch; ++k)
      if (any(rowTable, rowHead, StretchOfRow(by0, k), StretchOfRow(by1, k))) return true;
    return false;
  }
  // IsSpotOccupied, from the index, of a half whose top left corner would be
  // (x, y) on the page. When it is, blocked takes the open rectangle of corners
  // whose spot the same thing meets: a spot, or the label above it, meets a
  // rectangle exactly when its corner lies strictly inside that rectangle
  // moved back by the spot's (or label's) own extent; wire, if given, takes
  // the id of the wire met, or -1 when a block or a text was met.
  bool SpotOccupied(const CBlockObj* half, int x, int y, CRect* blocked, int* wire = nullptr) const {
    const int w = half->m_nWidth, h = half->m_nHeight;
    const CRect spot0(0, 0, w, h), label0 = HalfLabelRect(CPoint(0, 0), w);
    auto rule = [blocked](const CRect& met, const CRect& at0) {
      *blocked =
          CRect(met.left - at0.right, met.top - at0.bottom, met.right - at0.left, met.bottom - at0.top);
      return true;
    };
    const CRect spot(x, y, x + w, y + h);
    const auto spotReach = [](bool half) { return half ? 2 : 5; };
    // Neither the half nor its label over a block's texts, nor its label over
    // a block or wire (the label counts only for a diagram laid out by the program).
    const CRect label = textView ? HalfLabelRect(CPoint(x, y), w) : CRect();
    const CRect both = !textView
                           ? spot
                           : CRect(std::min(spot.left, label.left), std::min(spot.top, label.top),
                                   std::max(spot.right, label.right), std::max(spot.bottom, label.bottom));
    CRect met;
    const CRect* metAt0 = nullptr;
    // What is met, in met and metAt0.
    const auto meets = [&](const CRect& r, const CRect& labelled) {
      metAt0 = Intersects(spot, r) ? &spot0 : textView && Intersects(label, labelled) ? &label0 : nullptr;
      met = metAt0 == &spot0 ? r : labelled;
      return metAt0 != nullptr;
    };
    // A wire (its id into wire, when given).
    const auto wireMet = [&] {
      return AnySegmentIn(both, [&](const CRect& segment, int id) {
        if (!meets(segment, segment)) return false;
        if (wire) *wire = id;
        return true;
      });
    };
    // A block (the spot keeps its distance from their sides, the label only stays off them) or a text.
    const auto blockMet = [&] {
      return AnyBlockIn(both, half,
                        [&](const CRect& box, bool isHalf) {
                          const int side = spotReach(isHalf);
                          return meets(CRect(box.left - side, box.top - 5, box.right + side, box.bottom),
                                       CRect(box.left, box.top - 5, box.right, box.bottom));
                        }) ||
             AnyTextIn(both, half, nullptr, [&](const CRect& text) { return meets(text, text); });
    };
    if (wire) *wire = -1;
    // The blocks and texts first: fewer of them lie near a spot than wire
    // segments, and what they occupy stays occupied for a search that keeps
    // what it found.
    const bool found = blockMet() || wireMet();
    return found && rule(met, *metAt0);
  }

  // The first pair number free on both sides, or -1.
  int FirstFreeMale() const {
    while (pairFrom < pairTaken.size() && pairTaken[pairFrom]) ++pairFrom;
    return pairFrom < pairTaken.size() ? kFirstMale + static_cast<int>(pairFrom) : -1;
  }
  // CZaradDoc::CheckTypeLimit of a half type, from the count kept here.
  bool UnderLimit(const CZaradDoc& doc, int type) const {
    const int limit = doc.GetTypeLimit(type);
    return limit != 0 && halfCount[HalfSlot(type)] < limit;
  }
  // The number and operand CZaradDoc::AddBlock gives a new half: the first
  // number of its range that no half of its type holds.
  void NumberHalf(CBlockObj* half) const {
    const int slot = HalfSlot(half->m_nType);
    const std::vector<char>& taken = rangeTaken[slot];
    size_t& i = rangeFrom[slot];
    while (i < taken.size() && taken[i]) ++i;
    if (i == taken.size()) return;
    half->m_nNumber = rangeFirst[slot] + static_cast<int>(i);
    half->m_nOperand = static_cast<int>(i);
  }
};

CBlockObj* CDiagramEditor::FindPartner(const CBlockObj* half) const {
  return FindPairPartner(*m_pDoc, half);
}

bool CDiagramEditor::IsSpotOccupied(const CBlockObj* half, int dx, int dy) const {
  const int x = half->m_ptPos.x + kGrid * dx, y = half->m_ptPos.y + kGrid * dy;
  const int w = half->m_nWidth, h = half->m_nHeight;
  const CRect page = GetDiagramPageRect(*m_pDoc);
  const BodyLimits on = HalfLimits(half, page.Width(), page.Height());
  if (x < on.left || x + w > on.right || y < on.top || y + h > on.bottom) return true;
  if (m_pSeparation) {
    CRect blocked;
    return m_pSeparation->SpotOccupied(half, x, y, &blocked);
  }
  const CRect spot(x, y, x + w, y + h);
  for (const CBlockObj* b : m_pDoc->m_blocks)
    if (b != half && Intersects(spot, BodyRect(b, IsHalf(b) ? 2 : 5))) return true;
  for (const CConnectLineObj* c : m_pDoc->m_connections)
    for (size_t i = 1; i < c->m_points.size(); ++i)
      if (Intersects(spot, SegmentRect(c->m_points[i - 1], c->m_points[i]))) return true;
  return false;
}

namespace {

int FloorDiv(int a, int b) {
  const int q = a / b;
  return q - (q * b != a && (a < 0) != (b < 0) ? 1 : 0);
}

// The steps d in [dMin, dMax] with lo < base + step * d < hi (step not 0); an
// empty range has first > last.
std::pair<int, int> StepsBetween(int base, int step, int lo, int hi, int dMin, int dMax) {
  const int s = std::abs(step);
  int first = 0, last = 0;
  if (step > 0) {
    first = FloorDiv(lo - base, s) + 1;
    last = -FloorDiv(base - hi, s) - 1;
  } else {
    first = FloorDiv(base - hi, s) + 1;
    last = -FloorDiv(lo - base, s) - 1;
  }
  return {std::max(first, dMin), std::min(last, dMax)};
}

}  // namespace

void CDiagramEditor::PlaceConnectorHalf(CBlockObj* half) {
  const int sign = half->m_nType == kTypeFemaleConnector ? -1 : 1;
  auto take = [half, sign](CPoint off) {
    half->m_ptPos += CSize(kGrid * sign * off.x, kGrid * off.y);
    half->m_ptDragStart = half->m_ptPos;
  };
  if (!m_pSeparation) {
    for (const CPoint& off : SearchOffsets())
      if (!IsSpotOccupied(half, sign * off.x, off.y)) return take(off);
    return;
  }
  // With the index, a spot found occupied rules out every other offset whose
  // spot the same thing meets: those are not tested again. The offsets the
  // search can reach are (0..kReach, -kReach..kReach); those on the page
  // (IsSpotOccupied's page test) are (dxLo..dxHi, dyLo..dyHi).
  constexpr int kReach = RuledOut::kReach;
  const CPoint from = half->m_ptPos;
  const CRect page = GetDiagramPageRect(*m_pDoc);
  const int w = half->m_nWidth, h = half->m_nHeight, W = page.Width(), H = page.Height();
  const BodyLimits on = HalfLimits(half, W, H);
  const auto [dxLo, dxHi] = StepsBetween(from.x, kGrid * sign, on.left - 1, on.right - w + 1, 0, kReach);
  const auto [dyLo, dyHi] = StepsBetween(from.y, kGrid, on.top - 1, on.bottom - h + 1, -kReach, kReach);
  // A search from where an earlier one started goes on from what that one
  // found still occupied: the offsets are tried in a fixed order and the
  // first vacant one is taken, so what is ruled out only spares tests.
  SeparationIndex& index = *m_pSeparation;
  RuledOut own;
  size_t slot = 0;
  SeparationIndex::Placement* kept =
      index.PlacementFrom({half->m_nType, from.x, from.y, w, h, W, H, index.textView ? 1 : 0}, &slot);
  RuledOut& ruled = kept ? kept->marked : own;
  auto row = [&ruled](int dy) -> std::uint64_t& { return ruled.Row(dy); };
  const auto bits = RuledOut::Bits;
  const auto& downward = ruled.downward;
  const auto& upward = ruled.upward;
  // What lies off the page is ruled out from the start.
  const std::array<std::array<int, 4>, 4> offPage{{{0, kReach, -kReach, dyLo - 1},
                                                   {0, kReach, dyHi + 1, kReach},
                                                   {0, dxLo - 1, -kReach, kReach},
                                                   {dxHi + 1, kReach, -kReach, kReach}}};
  for (const auto& [dx0, dx1, dy0, dy1] : offPage) ruled.Mark(dx0, dx1, dy0, dy1);
  // Tests an offset not ruled out; one found occupied is ruled out with what
  // it met: the offsets whose corner lies strictly inside blocked.
  auto vacant = [&](int dx, int dy) {
    CRect blocked;
    int wire = -1;
    if (!index.SpotOccupied(half, from.x + kGrid * sign * dx, from.y + kGrid * dy, &blocked,
                            kept ? &wire : nullptr))
      return true;
    const int x0 = sign > 0 ? blocked.left - from.x : from.x - blocked.right;
    const int x1 = sign > 0 ? blocked.right - from.x : from.x - blocked.left;
    const int dx0 = FloorDiv(x0, kGrid) + 1, dx1 = FloorDiv(x1 - 1, kGrid);
    const int dy0 = FloorDiv(blocked.top - from.y, kGrid) + 1,
              dy1 = FloorDiv(blocked.bottom - from.y - 1, kGrid);
    // (The offset itself lies inside what it met already; marked again all the same.)
    if (kept) {
      index.PlacementMet(slot, wire, dx0, dx1, dy0, dy1);
      index.PlacementMet(slot, wire, dx, dx, dy, dy);
    } else {
      ruled.Mark(dx0, dx1, dy0, dy1);
      ruled.Mark(dx, dx, dy, dy);
    }
    return false;
  };
  for (const CPoint& off : SearchOffsets())
    if (!(row(off.y) >> off.x & 1) && vacant(off.x, off.y)) return take(off);
  // A diagram laid out by the program looks further, ring by ring, so that no
  // half stands over another or over a text.
  if (!index.textView) return;
  // Ring r holds the offsets with max(dx, |dy|) == r, in this order: (r, dy)
  // and (r, -dy) for dy from 0 up to r - 1, then (dx, r) and (dx, -r) for dx
  // from 0 up to r. Each step takes the first offset of that order not ruled out.
  for (int ring = 8; ring <= kReach; ++ring) {
    const std::uint64_t below = bits(0, ring - 1);
    for (;;) {
      const std::uint64_t down = ~downward[static_cast<size_t>(ring)] & below;
      const std::uint64_t up = ~upward[static_cast<size_t>(ring)] & below & ~std::uint64_t{1};
      if ((down | up) == 0) break;
      const int p = down ? std::countr_zero(down) : 64, q = up ? std::countr_zero(up) : 64;
      const int dy = p <= q ? p : -q;
      if (vacant(ring, dy)) return take(CPoint(ring, dy));
    }
    const std::uint64_t upTo = bits(0, ring);
    for (;;) {
      const std::uint64_t lower = ~row(ring) & upTo, upper = ~row(-ring) & upTo;
      if ((lower | upper) == 0) break;
      const int a = lower ? std::countr_zero(lower) : 64, b = upper ? std::countr_zero(upper) : 64;
      const CPoint off = a <= b ? CPoint(a, ring) : CPoint(b, -ring);
      if (vacant(off.x, off.y)) return take(off);
    }
  }
}

void CDiagramEditor::NoteBatchWire(CConnectLineObj* wire) {
  if (m_pSeparation) m_pSeparation->AddWire(wire);
}

void CDiagramEditor::PinWireIndex::Add(CConnectLineObj* wire) {
  at[wire->m_pStartBlock][wire->m_nStartPin].push_back(wire);
  if (wire->m_pEndBlock != wire->m_pStartBlock || wire->m_nEndPin != wire->m_nStartPin)
    at[wire->m_pEndBlock][wire->m_nEndPin].push_back(wire);
}

bool CDiagramEditor::BatchPinWires(const CBlockObj* block, int pin,
                                   std::span<CConnectLineObj* const>* wires) const {
  if (m_pPinWires && !m_pSeparation) {
    *wires = {};
    if (const auto b = m_pPinWires->at.find(block); b != m_pPinWires->at.end())
      if (const auto p = b->second.find(pin); p != b->second.end()) *wires = p->second;
    return true;
  }
  if (!m_pSeparation) return false;
  *wires = m_pSeparation->AtPin(block, pin);
  return true;
}

CJunctionIndex* CDiagramEditor::BatchJunctions(const CBlockObj* block, int pin, bool make) {
  if (!m_pSeparation) return nullptr;
  return m_pSeparation->JunctionsOf(SeparationIndex::PinKey(block, pin), make);
}

int CDiagramEditor::BatchHasBlock(const CBlockObj* block) const {
  if (!m_pSeparation) return -1;
  return m_pSeparation->liveBlocks.Find(block) >= 0 ? 1 : 0;
}

void CDiagramEditor::DeleteSeparatedWire(CConnectLineObj* wire) {
  // DeleteSelection of the one selected wire between two blocks that are no
  // connectors: a pin no other wire holds is open again. The scratch
  // marks it clears are cleared once at the end of the batch.
  auto release = [this](CBlockObj* b, int pin) {
    if (!b || pin < 0 || pin >= kPinCount) return;
    if (m_pSeparation->AtPin(b, pin).empty()) b->m_nSource[pin] = pin < kFirstOutputPin ? LINK_OPEN : 0;
  };
  release(wire->m_pStartBlock, wire->m_nStartPin);
  release(wire->m_pEndBlock, wire->m_nEndPin);
  ForgetConnection(wire);
  RemoveConnection(*m_pDoc, wire).reset();
  ClearSelection(SEL_ALL);
  m_pCurBlock = nullptr;
  m_pCurConnection = nullptr;
  m_pCurComment = nullptr;
  m_pSeparation->deleted = true;
  InvalidateDiagram();
}

bool CDiagramEditor::SeparateConnection() {
  CConnectLineObj* wire = m_pCurConnection;
  CBlockObj* bus = PowerBus();
  if (!wire || !wire->m_pStartBlock || !wire->m_pEndBlock) return false;
  if (bus && (wire->m_pStartBlock == bus || wire->m_pEndBlock == bus)) return false;
  // The source is the output end, the destination the input end.
  const bool startIsOutput = wire->m_nStartPin >= kFirstOutputPin;
  CBlockObj* src = startIsOutput ? wire->m_pStartBlock : wire->m_pEndBlock;
  const int srcPin = startIsOutput ? wire->m_nStartPin : wire->m_nEndPin;
  CBlockObj* dst = startIsOutput ? wire->m_pEndBlock : wire->m_pStartBlock;
  const int dstPin = startIsOutput ? wire->m_nEndPin : wire->m_nStartPin;
  const CPoint ps = startIsOutput ? wire->m_ptStart : wire->m_ptEnd;
  const CPoint pd = startIsOutput ? wire->m_ptEnd : wire->m_ptStart;
  if (srcPin < kFirstOutputPin || dstPin >= kFirstOutputPin) return false;
  // The limits and the pair's numbers come first: a refusal changes nothing.
  int male = -1;
  bool underLimits = false;
  if (m_pSeparation) {
    male = m_pSeparation->FirstFreeMale();
    underLimits = m_pSeparation->UnderLimit(*m_pDoc, kTypeMaleConnector) &&
                  m_pSeparation->UnderLimit(*m_pDoc, kTypeFemaleConnector);
  } else {
    // One pass over the blocks: the pair numbers in use (m or m + 2000 taken).
    std::vector<char> taken(static_cast<size_t>(kLastMale - kFirstMale + 1), 0);
    for (const CBlockObj* b : m_pDoc->m_blocks) {
      for (int m : {b->m_nNumber, b->m_nNumber - kFemaleNumberOffset}) {
        if (m >= kFirstMale && m <= kLastMale) taken[static_cast<size_t>(m - kFirstMale)] = 1;
      }
    }
    for (int m = kFirstMale; m <= kLastMale && male < 0; ++m)
      if (!taken[static_cast<size_t>(m - kFirstMale)]) male = m;
    underLimits = m_pDoc->CheckTypeLimit(kTypeMaleConnector, nullptr) &&
                  m_pDoc->CheckTypeLimit(kTypeFemaleConnector, nullptr);
  }
  if (!underLimits || male < 0) {
    // The wire stays selected: the batch's next delete goes the long way.
    if (m_pSeparation) m_pSeparation->direct = false;
    if (m_pRefusedPairs) {
      ++*m_pRefusedPairs;
    } else {
      AfxMessageBox(IDS_NO_RESOURCES, MB_ICONSTOP);
    }
    m_nEditMode = MODE_SELECT;
    return false;
  }
  auto make = [this](int type, CPoint at) {
    const BlockContext ctx = BlockContext::For(m_pDoc);
    std::unique_ptr<CBlockObj> half;
    if (type == kTypeMaleConnector) {
      half = std::make_unique<CBlockMale>(type, ctx);
    } else {
      half = std::make_unique<CBlockFemale>(type, ctx);
    }
    half->m_ptPos = half->m_ptDragStart = at;
    half->m_nWidth = kHalfWidth;
    half->m_nHeight = kHalfHeight;
    return half;
  };
  std::unique_ptr<CBlockObj> female = make(kTypeFemaleConnector, CPoint(pd.x - 35, pd.y - 5));
  std::unique_ptr<CBlockObj> maleHalf = make(kTypeMaleConnector, CPoint(ps.x + 20, ps.y - 5));
  if (!female || !maleHalf) return false;
  // The wire goes, and with it its pin links.
  ClearSelection(SEL_ALL);
  SelectConnection(wire);
  m_pCurConnection = nullptr;
  const int blockCount = m_pDoc->m_blocks.GetCount(), wireCount = m_pDoc->m_connections.GetCount();
  if (m_pSeparation) {
    m_pSeparation->RemoveWire(wire);
    if (m_pSeparation->direct && !IsConnectorType(src->m_nType) && !IsConnectorType(dst->m_nType)) {
      DeleteSeparatedWire(wire);
    } else {
      DeleteSelection();
      m_pSeparation->Build(*m_pDoc);
    }
  } else {
    DeleteSelection();
  }
  // A half added to the document: numbered as CZaradDoc::AddBlock numbers it
  // (the batch from its own tables), then given its pair number.
  auto add = [this](std::unique_ptr<CBlockObj> half, int number) {
    CBlockObj* added = nullptr;
    if (m_pSeparation) {
      m_pSeparation->NumberHalf(half.get());
      added = m_pDoc->m_blocks.AddTail(std::move(half));
    } else {
      added = m_pDoc->AddBlock(std::move(half));
    }
    added->m_nNumber = number;
    if (m_pSeparation) m_pSeparation->AddBlock(added);
    return added;
  };
  PlaceConnectorHalf(female.get());
  CBlockObj* f = add(std::move(female), male + kFemaleNumberOffset);
  PlaceConnectorHalf(maleHalf.get());
  CBlockObj* mh = add(std::move(maleHalf), male);
  ConnectBlockPins(dst, dstPin, f, kFirstOutputPin, true);
  ConnectBlockPins(src, srcPin, mh, 0, true);
  if (m_pSeparation) {
    // A link failed: the index starts over.
    if (m_pDoc->m_blocks.GetCount() != blockCount + 2 || m_pDoc->m_connections.GetCount() != wireCount + 1)
      m_pSeparation->Build(*m_pDoc);
  }
  // Programmatic building (conversion, upload) switches snapshots off: the builder's
  // history starts at the finished diagram.
  if (m_bAutoSnapshot) SaveSnapshot();
  InvalidateDiagram();
  return true;
}

bool CDiagramEditor::JoinConnectorPair() {
  const CConnectLineObj* a = nullptr;
  const CConnectLineObj* b = nullptr;
  CBlockObj* half = nullptr;
  if (m_pCurConnection) {
    a = m_pCurConnection;
    half = a->m_pEndBlock;
  } else if (IsHalf(m_pCurBlock)) {
    half = m_pCurBlock;
    a = FindConnectorConnection(*m_pDoc, half);
  }
  CBlockObj* partner = FindPartner(half);
  if (!a || !partner) return false;
  b = FindConnectorConnection(*m_pDoc, partner);
  if (!b || !a->m_pStartBlock || !b->m_pStartBlock) return false;
  // (source output, destination input) of the joined link.
  const bool aIsSource = half->m_nType == kTypeMaleConnector;
  CBlockObj* src = aIsSource ? a->m_pStartBlock : b->m_pStartBlock;
  const int srcPin = aIsSource ? a->m_nStartPin : b->m_nStartPin;
  CBlockObj* dst = aIsSource ? b->m_pStartBlock : a->m_pStartBlock;
  const int dstPin = aIsSource ? b->m_nStartPin : a->m_nStartPin;
  // The direct link is tested before the pair goes: a refused link keeps the pair.
  CConnectLineObj probe;
  probe.m_pStartBlock = src;
  probe.m_nStartPin = srcPin;
  if (!AreSignalsCompatible(src, dst, dstPin) ||
      (!m_pDoc->IsLadder() && CheckFbdRecursion(&probe, dst, dstPin) != 0))
    return false;
  m_pCurConnection = nullptr;
  m_pCurBlock = nullptr;
  ClearSelection(SEL_ALL);
  for (CBlockObj* h : {half, partner}) SelectBlock(h);
  DeleteSelection();
  const bool ok = ConnectBlockPins(src, srcPin, dst, dstPin, true) != nullptr;
  if (m_bAutoSnapshot) SaveSnapshot();
  InvalidateDiagram();
  return ok;
}

void CDiagramEditor::CutJoinAt(CPoint p) {
  CBlockObj* bus = PowerBus();
  if (CConnectLineObj* wire = FindConnectionAt(*m_pDoc, p)) {
    if (bus && (wire->m_pStartBlock == bus || wire->m_pEndBlock == bus)) {
      SelectConnection(wire, false);
      wire->m_bSelected = 0;
      return;
    }
    ClearSelection(SEL_ALL);
    m_pCurBlock = nullptr;
    m_pCurConnection = wire;
    SelectConnection(wire);
    if (IsHalf(wire->m_pEndBlock)) {
      JoinConnectorPair();
    } else {
      SeparateConnection();
    }
    return;
  }
  if (CBlockObj* block = FindBlockAt(*m_pDoc, p)) {
    ClearSelection(SEL_ALL);
    m_pCurConnection = nullptr;
    m_pCurComment = nullptr;
    m_pCurBlock = block;
    SelectBlock(block);
    if (IsHalf(block)) JoinConnectorPair();
  }
}

void CDiagramEditor::GoToPartner() {
  CBlockObj* partner = FindPartner(m_pCurBlock);
  if (!partner) return;
  ClearSelection(SEL_ALL);
  SelectBlock(partner);
  m_pCurBlock = partner;
  InvalidateDiagram();
}

void CDiagramEditor::RunBatch(const std::function<void()>& build) {
  if (m_pSeparation) {
    build();
    return;
  }
  SeparationIndex index;
  index.Build(*m_pDoc);
  struct Scope {
    CDiagramEditor* editor;
    ~Scope() { editor->m_pSeparation = nullptr; }
  } scope{this};
  m_pSeparation = &index;
  build();
}

int CDiagramEditor::SeparateCrossingConnections(bool keepTextsClear) {
  if (!m_pSeparation) {
    RunBatch([this, keepTextsClear] { SeparateCrossingConnections(keepTextsClear); });
    return 0;
  }
  std::vector<CConnectLineObj*> wires(m_pDoc->m_connections.begin(), m_pDoc->m_connections.end());
  SeparationIndex& index = *m_pSeparation;
  index.textView = keepTextsClear ? this : nullptr;
  index.keptTexts = m_pDrawnTexts;
  index.Refresh(*m_pDoc);
  // The direct delete takes the one wire: anything else selected goes the long way.
  index.direct = m_selComments.empty() && m_selBlocks.empty();
  index.deleted = false;
  for (const CBlockObj* b : m_pDoc->m_blocks) index.direct = index.direct && !b->m_bSelected;
  for (const CConnectLineObj* c : m_pDoc->m_connections) index.direct = index.direct && !c->m_bSelected;
  for (CConnectLineObj* w : wires) {
    if (index.LiveWire(w) < 0) continue;
    bool crosses = false;
    for (size_t i = 1; i < w->m_points.size() && !crosses; ++i) {
      const CPoint a = w->m_points[i - 1], b = w->m_points[i];
      if (a.x != b.x && a.y != b.y) continue;  // a slanted segment covers nothing
      crosses = index.Crosses(SegmentRect(a, b), w->m_pStartBlock, w->m_pEndBlock);
    }
    if (!crosses) continue;
    m_pCurConnection = w;
    w->m_bSelected = 1;
    SeparateConnection();
  }
  m_pCurConnection = nullptr;
  index.textView = nullptr;
  // What each DeleteSelection leaves: no scratch marks.
  if (index.deleted) {
    for (CBlockObj* b : m_pDoc->m_blocks) b->m_bMark = 0;
    for (CConnectLineObj* c : m_pDoc->m_connections) c->m_bMark = 0;
  }
  return 0;
}

bool CDiagramEditor::IsConnectorPairComplete(const CBlockObj* half) const {
  if (m_selBlocks.empty() || !IsHalf(half)) return false;
  const CBlockObj* partner = FindPartner(half);
  const CConnectLineObj* a = FindConnectorConnection(*m_pDoc, half);
  const CConnectLineObj* b = partner ? FindConnectorConnection(*m_pDoc, partner) : nullptr;
  auto selected = [this](const CBlockObj* x) {
    return x && std::find(m_selBlocks.begin(), m_selBlocks.end(), x) != m_selBlocks.end();
  };
  return a && b && selected(a->m_pStartBlock) && selected(b->m_pStartBlock);
}
