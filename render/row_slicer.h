// Splits a pixel loop's rows between the calling thread and a few helper threads. Kernels stay plain
// functions of a row range; only the renderer decides how many slices there are.
#pragma once

namespace corvex {

/// A row kernel: processes rows [y0, y1) of whatever `context` describes.
using RowKernel = void (*)(void* context, int y0, int y1);

/// How many threads share the rows of one kernel call (1 = the caller alone). Safe to call between
/// compositions only.
void SetRenderThreads(int threads);
int RenderThreads();

/// Runs `kernel` over rows [begin, end), split into equal slices between the caller and the helpers;
/// returns when every slice is done. Allocates nothing; small ranges run on the caller alone.
void RunRows(int begin, int end, RowKernel kernel, void* context);

}  // namespace corvex
