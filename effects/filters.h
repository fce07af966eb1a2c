// Filters: the matrix (convolution) filters "Key Smoother", "Blur" and "Edge Detect".
#pragma once

#include <vector>

#include "effects/effect.h"
#include "effects/variables.h"

namespace corvex {

/// The matrix group every matrix filter declares.
inline constexpr VariableDecl kMatrixVariables[] = {
    {"IDS_MATRIXVARS_01", kHeadingMatrixVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_MATRIX_SIZE", kVarMatrixSize, 3, 32, 3, -1, -1, kVarOrdinary},
    {"IDS_EFFECT_LEVEL", kVarEffectLevel, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The side of the square window a "Matrix Size" value gives: its whole part made odd, 3 … 33.
int MatrixWindowSize(double matrix_size);

/// The level the matrix filters share: a square neighbourhood of "Matrix Size" and an "Effect Level" blend.
/// Every filter costs the same per pixel whatever the window size: the window sums are kept up to date as
/// the window moves instead of being added up again.
class MatrixFilter : public Effect {
 public:
  MatrixFilter(StringId type, Clip* owner);
  ~MatrixFilter() override;

  /// The working rows and running sums of one slice of rows; kept between calls so a call allocates only
  /// when the area or the window grows.
  struct Scratch;

 protected:
  /// One scratch per thread that shares a call's rows.
  std::vector<Scratch> scratch_;
};

/// "Key Smoother": softens the edges that keys cut into the alpha.
class KeySmootherFilter : public MatrixFilter {
 public:
  using MatrixFilter::MatrixFilter;
  /// Each pixel's alpha from the alpha sum of its window: transparent up to half coverage, opaque above
  /// (1 + level) / 2 of it, a ramp between.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "Blur": averages the neighbourhood.
class BlurFilter : public MatrixFilter {
 public:
  using MatrixFilter::MatrixFilter;
  /// Blends the average of each pixel's window into it by the level.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "Edge Detect": brings out the edges of the picture.
class EdgeDetectFilter : public MatrixFilter {
 public:
  using MatrixFilter::MatrixFilter;
  /// Blends a grey of how much the window's halves differ (across the middle row, the middle column and
  /// both diagonals) into each pixel by the level.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

}  // namespace corvex
