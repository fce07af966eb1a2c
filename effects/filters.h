// Filters: the matrix (convolution) filters "Key Smoother", "Blur" and "Edge Detect".
#pragma once

#include "effects/effect.h"
#include "effects/variables.h"

namespace corvex {

/// The matrix group every matrix filter declares.
inline constexpr VariableDecl kMatrixVariables[] = {
    {"IDS_MATRIXVARS_01", kHeadingMatrixVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_MATRIX_SIZE", kVarMatrixSize, 3, 32, 3, -1, -1, kVarOrdinary},
    {"IDS_EFFECT_LEVEL", kVarEffectLevel, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The level the matrix filters share: a square neighbourhood of "Matrix Size" and an "Effect Level" blend.
class MatrixFilter : public Effect {
 public:
  using Effect::Effect;
};

/// "Key Smoother": softens the edges that keys cut into the alpha.
class KeySmootherFilter : public MatrixFilter {
 public:
  using MatrixFilter::MatrixFilter;
};

/// "Blur": averages the neighbourhood.
class BlurFilter : public MatrixFilter {
 public:
  using MatrixFilter::MatrixFilter;
};

/// "Edge Detect": brings out the edges of the picture.
class EdgeDetectFilter : public MatrixFilter {
 public:
  using MatrixFilter::MatrixFilter;
};

}  // namespace corvex
