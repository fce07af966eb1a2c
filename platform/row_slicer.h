// Splits a pixel loop's rows between the calling thread and a few helper threads. Kernels stay plain
// functions of a row range; only the renderer decides how many slices there are.
#pragma once

#include <type_traits>

namespace corvex {

/// A row kernel: processes rows [y0, y1) of whatever `context` describes.
using RowKernel = void (*)(void* context, int y0, int y1);

/// How many threads share the rows of one kernel call (1 = the caller alone). Safe to call between
/// compositions only.
void SetRenderThreads(int threads);
int RenderThreads();

/// Runs `kernel` over rows [begin, end), split into equal slices between the caller and the helpers;
/// returns when every slice is done. Allocates nothing; small ranges run on the caller alone, and so does a
/// call made while the helpers are busy with another caller's rows (or from inside a kernel).
void RunRows(int begin, int end, RowKernel kernel, void* context);

/// RunRows for a callable `rows(y0, y1)`; the callable lives on the caller's stack for the whole call.
template <class Rows>
void ForRowSlices(int begin, int end, Rows&& rows) {
  using R = std::remove_reference_t<Rows>;
  RunRows(
      begin, end, [](void* context, int y0, int y1) { (*static_cast<R*>(context))(y0, y1); },
      const_cast<std::remove_const_t<R>*>(&rows));
}

}  // namespace corvex
