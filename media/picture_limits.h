// The largest picture a reader decodes: the side that Surface::Create still accepts.
#pragma once

namespace corvex {

/// Widths and heights above this are refused before any pixel memory is taken.
inline constexpr int kMaxPictureSide = 16384;

}  // namespace corvex
