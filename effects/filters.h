// Filters: the matrix (convolution) filters "Key Smoother", "Blur" and "Edge Detect".
#pragma once

#include "effects/effect.h"

namespace corvex {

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
