#include "effects/filters.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "app/ids.h"
#include "platform/row_slicer.h"

namespace corvex {

namespace {

// The largest window side MatrixWindowSize gives.
constexpr int kMaxWindow = 33;

// Blue, green, red and alpha side by side, so one vector add moves all four channels of a column, a
// diagonal or a window at once. 32 bits hold every sum: a window has at most 33 × 33 cells of 255, and no sum
// runs over more than one window's rows or columns, so the size of the area never matters.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
using SignedLanes = std::int32_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Words = std::uint16_t __attribute__((vector_size(16)));

// A pixel's four bytes widened into lanes by interleaving with zeros twice, which every vector unit does in
// two instructions (a plain conversion of the bytes goes through memory a byte at a time).
inline Lanes Unpack(std::uint32_t pixel) {
  const auto bytes = reinterpret_cast<Bytes>(Lanes{pixel, 0, 0, 0});
  const auto words = reinterpret_cast<Words>(
      __builtin_shufflevector(bytes, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  return reinterpret_cast<Lanes>(__builtin_shufflevector(words, Words{}, 0, 8, 1, 9, 2, 10, 3, 11));
}

// Blue + green + red.
inline std::uint32_t ColourSum(Lanes v) {
  return (v + __builtin_shufflevector(v, v, 1, 1, 1, 1) + __builtin_shufflevector(v, v, 2, 2, 2, 2))[0];
}

inline Lanes Broadcast(std::uint32_t v) {
  return Lanes{v, v, v, v};
}

// |v| of each lane read as a signed number (the running differences wrap below zero).
inline Lanes Magnitude(Lanes v) {
  const SignedLanes s = __builtin_convertvector(v, SignedLanes);
  const SignedLanes sign = s >> 31;
  return __builtin_convertvector((s ^ sign) - sign, Lanes);
}

// An effect level: clamped to [0, 1]; no number at all counts as 0.
double UnitLevel(double value) {
  return value > 0 ? std::min(value, 1.0) : 0.0;
}

// s / d rounded down with one multiplication, for d below 2^18 and s below 256·d (quotients up to 255): with
// m = ⌈2^44 / d⌉, s·m / 2^44 exceeds s / d by less than s / 2^44 < 256·d / 2^44, which is below 1 / d, the least
// distance from a fraction s / d up to the next whole number, so the whole part is the same; and s·m stays
// below 2^53.
struct Divider {
  explicit Divider(std::uint32_t d) : multiplier(((std::uint64_t{1} << 44) + d - 1) / d) {}
  std::uint32_t operator()(std::uint32_t s) const { return static_cast<std::uint32_t>(s * multiplier >> 44); }
  std::uint64_t multiplier;
};

// The source around the area, padded so that every window of the area lies inside it: padded row u is
// source row top − radius + u and padded column c is source column left − pad + c, each clamped into the
// rows and columns the windows may see, so the edge pixels repeat outwards.
struct Padded {
  const SurfaceLock* source;
  int top;
  int left;
  int radius;
  int pad;
  int columns;
  int row_lo, row_hi;
  int col_lo, col_hi;

  void UnpackRow(int u, Lanes* out) const {
    const std::uint32_t* row = source->Row(std::clamp(top - radius + u, row_lo, row_hi));
    const int first = left - pad;
    const int begin = std::clamp(col_lo - first, 0, columns);
    const int end = std::clamp(col_hi + 1 - first, begin, columns);
    std::fill(out, out + begin, Unpack(row[col_lo]));
    for (int c = begin; c < end; ++c) out[c] = Unpack(row[first + c]);
    std::fill(out + end, out + columns, Unpack(row[col_hi]));
  }
};

// What every slice of one call shares.
struct Call {
  Padded padded;
  PixelBlock source;       // the area on the source, whose alpha says which pixels are filtered
  PixelBlock destination;  // the area on the destination
  int n;                   // the window's side
};

// The padded rows a slice holds: a window's n rows and the one that enters it next, each unpacked once.
struct RowRing {
  Lanes* data;
  int count;
  int columns;
  Lanes* Row(int u) const { return data + static_cast<std::ptrdiff_t>(u % count) * columns; }
  // All `count` rows from padded row u down, for loops over a window's rows that would otherwise divide
  // once for each row.
  void RowsFrom(int u, const Lanes** rows) const {
    int slot = u % count;
    for (int i = 0; i < count; ++i) {
      rows[i] = data + static_cast<std::ptrdiff_t>(slot) * columns;
      slot = slot + 1 == count ? 0 : slot + 1;
    }
  }
};

// How a filter pads the area.
struct Shape {
  int pad;             // padded columns before the area's first
  int columns;         // padded columns in all
  bool edges;          // whether the slice keeps the halves and diagonals of Edge Detect
  bool whole_surface;  // windows see the whole source surface, not only the area
};

template <class T>
void Grow(std::vector<T>& v, std::size_t size) {
  if (v.size() < size) v.resize(size);
}

}  // namespace

struct MatrixFilter::Scratch {
  std::vector<Lanes> rows;             // the ring of padded rows
  std::vector<Lanes> columns;          // each padded column summed over the window's rows
  std::vector<Lanes> halves;           // each padded column: its lower half minus its upper half
  std::vector<Lanes> diagonals;        // the main diagonal of the window at each padded column, by diagonal
  std::vector<Lanes> anti_diagonals;   // the other diagonal, likewise
  std::vector<std::uint32_t> colours;  // what each pixel of a row is to become before the level blend
};

MatrixFilter::MatrixFilter(StringId type, Clip* owner) : Effect(type, owner) {}
MatrixFilter::~MatrixFilter() = default;

int MatrixWindowSize(double matrix_size) {
  // The variable's range is 3 … 32; a value beyond it, or no number at all, takes the nearer end.
  const double size = matrix_size >= 3 ? std::min(matrix_size, 32.0) : 3.0;
  return static_cast<int>(size) | 1;
}

namespace {

using Scratch = MatrixFilter::Scratch;

// Locks both surfaces, checks the area, makes each slice's scratch big enough, then runs
// `rows(scratch, call, y0, y1)` over the area's rows, split between the render threads. 0 when a surface
// cannot be locked or the scratch cannot be had; 1, with nothing changed, for an area that is empty or off
// either surface.
template <class Rows>
int RunSlices(std::vector<Scratch>& scratch, Surface* source, Surface* destination, int left, int top, int right,
              int bottom, int n, const Shape& shape, Rows rows) {
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  if (left >= right || top >= bottom || !AreaLiesOnBoth(src, dst, left, top, right, bottom)) return 1;
  const int height = bottom - top;

  Call call;
  call.n = n;
  call.source = AreaOf(src, left, top, right, bottom);
  call.destination = AreaOf(dst, left, top, right, bottom);
  Padded& p = call.padded;
  p.source = &src;
  p.top = top;
  p.left = left;
  p.radius = n / 2;
  p.pad = shape.pad;
  p.columns = shape.columns;
  p.row_lo = shape.whole_surface ? 0 : top;
  p.row_hi = shape.whole_surface ? src.height - 1 : bottom - 1;
  p.col_lo = shape.whole_surface ? 0 : left;
  p.col_hi = shape.whole_surface ? src.width - 1 : right - 1;

  // Each thread that takes a slice takes a scratch of its own; there are never more slices than threads.
  const auto slices = static_cast<std::size_t>(std::max(RenderThreads(), 1));
  const auto columns = static_cast<std::size_t>(shape.columns);
  try {
    if (scratch.size() < slices) scratch.resize(slices);
    for (std::size_t i = 0; i < slices; ++i) {
      Scratch& s = scratch[i];
      Grow(s.rows, static_cast<std::size_t>(n + 1) * columns);
      Grow(s.columns, columns);
      Grow(s.colours, static_cast<std::size_t>(right - left));
      if (shape.edges) {
        Grow(s.halves, columns);
        Grow(s.diagonals, static_cast<std::size_t>(height) + columns);
        Grow(s.anti_diagonals, static_cast<std::size_t>(height) + columns);
      }
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }

  std::atomic<std::size_t> next{0};
  ForRowSlices(0, height, [&](int y0, int y1) {
    const std::size_t slot = next.fetch_add(1, std::memory_order_relaxed);
    if (slot < slices) rows(scratch[slot], call, y0, y1);
  });
  return 1;
}

// The padding of Blur and the Key Smoother: the windows of the area's first and last columns reach radius
// columns beyond it.
Shape BoxShape(int n, int width, bool whole_surface) {
  return Shape{n / 2, width + 2 * (n / 2), false, whole_surface};
}

// Runs `row(y, sums)` for the area's rows y0 … y1 − 1, `sums` being each padded column summed over the n rows
// of row y's window. The sums start from the slice's own first row and then follow the window down, one
// row leaving and one entering, so a slice needs nothing from the others.
template <class Row>
void ColumnSums(Scratch& s, const Call& call, int y0, int y1, Row row) {
  const int n = call.n;
  const int columns = call.padded.columns;
  const RowRing ring{s.rows.data(), n + 1, columns};
  Lanes* sums = s.columns.data();
  std::fill(sums, sums + columns, Lanes{});
  for (int i = 0; i < n; ++i) {
    Lanes* r = ring.Row(y0 + i);
    call.padded.UnpackRow(y0 + i, r);
    for (int c = 0; c < columns; ++c) sums[c] += r[c];
  }
  for (int y = y0;;) {
    row(y, sums);
    if (++y == y1) break;
    const Lanes* leaving = ring.Row(y - 1);
    Lanes* entering = ring.Row(y + n - 1);
    call.padded.UnpackRow(y + n - 1, entering);
    for (int c = 0; c < columns; ++c) sums[c] += entering[c] - leaving[c];
  }
}

// Writes `value(window)` for each pixel of a row, `window` being the sums over its window: a running sum of
// the column sums, one column entering and one leaving per step. Transparent pixels get a value as well, so
// none depends on its neighbours' alpha.
template <class Value>
void BoxRow(const Lanes* sums, int n, int width, std::uint32_t* out, Value value) {
  Lanes window = {};
  for (int j = 0; j < n; ++j) window += sums[j];
  for (int x = 0;;) {
    out[x] = value(window);
    if (++x == width) break;
    window += sums[x + n - 1] - sums[x - 1];
  }
}

// Bytes 0 … 7 or 8 … 15 of `b` widened to 16 bits.
inline Words LowWords(Bytes b) {
  return reinterpret_cast<Words>(
      __builtin_shufflevector(b, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
inline Words HighWords(Bytes b) {
  return reinterpret_cast<Words>(
      __builtin_shufflevector(b, Bytes{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// Blends `over` into the destination by `level` wherever the source is not transparent: blue, green and red
// (over·level + d·(255 − level)) >> 8, the destination's alpha kept. Four pixels at a time in 16-bit lanes,
// which hold every product and sum (at most 255·255); the last few one by one.
void BlendRow(const std::uint32_t* source, const std::uint32_t* over, std::uint32_t* destination, int width,
              std::uint32_t level) {
  const Words weight = Words{} + static_cast<std::uint16_t>(level);
  const Words rest = Words{} + static_cast<std::uint16_t>(255 - level);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    Bytes d;
    Bytes o;
    Lanes alpha;
    std::memcpy(&d, destination + x, sizeof d);
    std::memcpy(&o, over + x, sizeof o);
    std::memcpy(&alpha, source + x, sizeof alpha);
    const auto low = reinterpret_cast<Bytes>((LowWords(o) * weight + LowWords(d) * rest) >> 8);
    const auto high = reinterpret_cast<Bytes>((HighWords(o) * weight + HighWords(d) * rest) >> 8);
    const auto blended = reinterpret_cast<Lanes>(
        __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30));
    // What the destination keeps: its alpha, and all of a pixel whose source is transparent.
    const Lanes keep = reinterpret_cast<Lanes>((alpha >> 24) == 0) | 0xFF000000u;
    const Lanes out = (reinterpret_cast<Lanes>(d) & keep) | (blended & ~keep);
    std::memcpy(destination + x, &out, sizeof out);
  }
  for (; x < width; ++x) {
    if ((source[x] >> 24) != 0) destination[x] = BlendColours(destination[x], over[x], level);
  }
}

}  // namespace

int BlurFilter::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const int n = MatrixWindowSize(GetValue(kVarMatrixSize));
  const auto level = static_cast<std::uint32_t>(UnitLevel(GetValue(kVarEffectLevel)) * 255.0);
  const Divider divide(static_cast<std::uint32_t>(n * n));
  auto mean = [&](Lanes window) { return PackPixel(0, divide(window[2]), divide(window[1]), divide(window[0])); };
  return RunSlices(scratch_, source, destination, left, top, right, bottom, n, BoxShape(n, right - left, false),
                   [&](Scratch& s, const Call& call, int y0, int y1) {
                     const int width = call.source.width;
                     std::uint32_t* means = s.colours.data();
                     ColumnSums(s, call, y0, y1, [&](int y, const Lanes* sums) {
                       BoxRow(sums, n, width, means, mean);
                       BlendRow(call.source.Row(y), means, call.destination.Row(y), width, level);
                     });
                   });
}

int KeySmootherFilter::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const int n = MatrixWindowSize(GetValue(kVarMatrixSize));
  const double level = UnitLevel(GetValue(kVarEffectLevel));
  // At most half the window opaque gives a transparent pixel, more than (1 + level) / 2 of it an opaque one,
  // with a straight ramp between. Without a ramp (level 0, or too small to reach a whole step) every sum
  // above half is opaque, which is a ramp one step wide; so one clamped formula serves every pixel, with
  // no branch.
  const auto half = static_cast<std::uint32_t>(n * n * 255 / 2);
  const std::uint32_t span = std::max(static_cast<std::uint32_t>(half + half * level) - half, 1u);
  const std::uint32_t full = half + span;
  const Divider ramp(span);
  auto smooth = [&](Lanes window) { return ramp((std::clamp(window[3], half, full) - half) * 255); };
  return RunSlices(scratch_, source, destination, left, top, right, bottom, n, BoxShape(n, right - left, true),
                   [&](Scratch& s, const Call& call, int y0, int y1) {
                     const int width = call.source.width;
                     std::uint32_t* alphas = s.colours.data();
                     ColumnSums(s, call, y0, y1, [&](int y, const Lanes* sums) {
                       BoxRow(sums, n, width, alphas, smooth);
                       const std::uint32_t* from = call.source.Row(y);
                       std::uint32_t* to = call.destination.Row(y);
                       for (int x = 0; x < width; ++x) {
                         // All ones where the source is opaque at all: a mask rather than a branch that
                         // keyed pictures would keep mispredicting along their edges.
                         const std::uint32_t mask = 0u - static_cast<std::uint32_t>((from[x] >> 24) != 0);
                         const std::uint32_t alpha = 0xFF000000u & mask;
                         to[x] = (to[x] & ~alpha) | ((alphas[x] << 24) & alpha);
                       }
                     });
                   });
}

namespace {

// Edge Detect compares four pairs of window halves: lower against upper rows, right against left columns,
// below against above the main diagonal and below against above the other one. The two halves of a pair
// share the middle line, which cancels in their difference, so each pair needs only the signed difference
// of the cells strictly on either side, and those four differences follow the window along a row with O(1)
// work per step:
//   rows:      + the column differences (lower rows − upper rows) of the entering column, − the leaving one's;
//   columns:   + the entering and leaving columns, − the two columns beside the middle one;
//   diagonal:  + the main diagonals of the old and the new window, − the entering and leaving columns;
//   other:     + the entering and leaving columns, − the other diagonals of the old and the new window.
// (Moving right, the cells that change sides lie along the diagonals, and every other change is a whole
// column.) Column sums, column differences and both diagonals' sums themselves follow the window down the
// area with one row leaving and one entering. A row starts where its window lies wholly in the padding left
// of the area: every column there repeats the area's first, so row i of the window (0 … n − 1) counts
// n times (with its half's sign) in the row difference, 2i − (n − 1) times in either diagonal difference and
// not at all in the column difference.

// The sum along the main diagonal of the window at padded column q whose rows are `rows`.
Lanes DiagonalSum(const Lanes* const* rows, int q, int n) {
  Lanes sum = {};
  for (int i = 0; i < n; ++i) sum += rows[i][q + i];
  return sum;
}

// The sum along the other diagonal (top right to bottom left) of the window at padded column q.
Lanes AntiDiagonalSum(const Lanes* const* rows, int q, int n) {
  Lanes sum = {};
  for (int i = 0; i < n; ++i) sum += rows[i][q + n - 1 - i];
  return sum;
}

// The padding of Edge Detect: a row starts with the window wholly left of the area (2r padded columns before
// it) and ends with the window reaching r columns beyond it.
Shape EdgeShape(int n, int width) {
  const int r = n / 2;
  return Shape{2 * r, width + 3 * r, true, false};
}

void EdgeRows(Scratch& s, const Call& call, std::uint32_t level, int y0, int y1) {
  const int n = call.n;
  const int r = n / 2;
  const int columns = call.padded.columns;
  const int width = call.destination.width;
  const int last = width - 1 + r;  // the padded column where the last pixel's window starts
  const Divider divide(static_cast<std::uint32_t>(n * n));
  // Capping the total rather than the quotient spares a branch that random pictures keep mispredicting.
  const auto brightest = static_cast<std::uint32_t>(255 * n * n);
  const RowRing ring{s.rows.data(), n + 1, columns};
  const Lanes* window[kMaxWindow + 1];  // the window's rows and the one below it
  Lanes* sums = s.columns.data();
  Lanes* halves = s.halves.data();
  std::uint32_t* greys = s.colours.data();
  // A diagonal's sum for the window at (y, q) is the one at (y + 1, q + 1) once a row has left it and one
  // entered; keeping each diagonal in one entry lets the move down update in place. The other diagonal
  // runs from (y, q) to (y + 1, q − 1).
  auto diagonals = [&](int y) { return s.diagonals.data() + (y1 - y); };
  auto anti_diagonals = [&](int y) { return s.anti_diagonals.data() + (y - y0); };

  std::fill(sums, sums + columns, Lanes{});
  std::fill(halves, halves + columns, Lanes{});
  for (int i = 0; i < n; ++i) {
    Lanes* row = ring.Row(y0 + i);
    call.padded.UnpackRow(y0 + i, row);
    for (int c = 0; c < columns; ++c) sums[c] += row[c];
    if (i < r) {
      for (int c = 0; c < columns; ++c) halves[c] -= row[c];
    } else if (i > r) {
      for (int c = 0; c < columns; ++c) halves[c] += row[c];
    }
  }
  ring.RowsFrom(y0, window);
  for (int q = 0; q <= last; ++q) {
    diagonals(y0)[q] = DiagonalSum(window, q, n);
    anti_diagonals(y0)[q] = AntiDiagonalSum(window, q, n);
  }

  for (int y = y0;;) {
    // The window moves down a row as this row is filtered: each column and each diagonal moves once the
    // row has had its last look at it.
    call.padded.UnpackRow(y + n, ring.Row(y + n));
    ring.RowsFrom(y, window);
    const Lanes* leaving = window[0];
    const Lanes* middle = window[r];
    const Lanes* below_middle = window[r + 1];
    const Lanes* entering = window[n];
    Lanes* diagonal = diagonals(y);
    Lanes* anti_diagonal = anti_diagonals(y);

    Lanes rows_diff = halves[0] * Broadcast(static_cast<std::uint32_t>(n));
    Lanes columns_diff = {};
    // Row i counts (i − r) times twice in either diagonal difference: sums of running sums from either end.
    Lanes below = {};
    Lanes above = {};
    Lanes running = {};
    for (int i = n - 1; i > r; --i) below += running += window[i][0];
    running = Lanes{};
    for (int i = 0; i < r; ++i) above += running += window[i][0];
    Lanes diagonal_diff = (below - above) + (below - above);
    Lanes anti_diff = diagonal_diff;

    // Values one step ahead are carried to the next step instead of being read again.
    Lanes diag = diagonal[0];
    Lanes anti = anti_diagonal[0];
    Lanes left_of_middle = sums[r];
    Lanes entered = entering[0];
    for (int q = 0;; ++q) {
      if (q >= r) {
        const std::uint32_t total =
            ColourSum(Magnitude(rows_diff) + Magnitude(columns_diff) + Magnitude(diagonal_diff) + Magnitude(anti_diff));
        greys[q - r] = divide(std::min(total, brightest)) * 0x010101u;
      }
      if (q == last) break;
      // From the window at padded column q to the one at q + 1.
      const Lanes column = sums[q];
      const Lanes half = halves[q];
      const Lanes next_diag = diagonal[q + 1];
      const Lanes next_anti = anti_diagonal[q + 1];
      const Lanes right_of_middle = sums[q + r + 1];
      const Lanes ends = column + sums[q + n];
      rows_diff += halves[q + n] - half;
      columns_diff += ends - left_of_middle - right_of_middle;
      diagonal_diff += diag + next_diag - ends;
      anti_diff += ends - anti - next_anti;
      // Column q and both diagonals of the window at q have had their last look: they move down. The
      // other diagonal of the window at column 0 would move out of the padded columns, and no window needs it.
      const Lanes in = entering[q];
      const Lanes out = leaving[q];
      sums[q] = column + in - out;
      halves[q] = half + in - below_middle[q] - middle[q] + out;
      diagonal[q] = diag + entering[q + n] - out;
      if (q > 0) anti_diagonal[q] = anti + entered - leaving[q + n - 1];
      entered = in;
      diag = next_diag;
      anti = next_anti;
      left_of_middle = right_of_middle;
    }
    anti_diagonal[last] += entering[last - 1] - leaving[last + n - 1];
    for (int c = last; c < columns; ++c) {
      sums[c] += entering[c] - leaving[c];
      halves[c] += entering[c] - below_middle[c] - middle[c] + leaving[c];
    }

    BlendRow(call.source.Row(y), greys, call.destination.Row(y), width, level);

    if (++y == y1) break;
    // The diagonals that enter the row at either end.
    ring.RowsFrom(y, window);
    diagonals(y)[0] = DiagonalSum(window, 0, n);
    anti_diagonals(y)[last] = AntiDiagonalSum(window, last, n);
  }
}

}  // namespace

int EdgeDetectFilter::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const int n = MatrixWindowSize(GetValue(kVarMatrixSize));
  const auto level = static_cast<std::uint32_t>(UnitLevel(GetValue(kVarEffectLevel)) * 255.0);
  return RunSlices(scratch_, source, destination, left, top, right, bottom, n, EdgeShape(n, right - left),
                   [&](Scratch& s, const Call& call, int y0, int y1) { EdgeRows(s, call, level, y0, y1); });
}

}  // namespace corvex
