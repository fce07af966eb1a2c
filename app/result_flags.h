// The result-flag word that input, command and editing operations return.
#pragma once

#include <cstdint>

namespace corvex {

inline constexpr int kResultCapture = 0x01;       ///< the delegating parent keeps sending mouse messages here
inline constexpr int kResultRelease = 0x02;       ///< the mouse capture ends
inline constexpr int kResultChanged = 0x10;       ///< something changed: pending mark, redraw, new preview
inline constexpr int kResultPageChanged = 0x40;   ///< the page is laid out and drawn again
inline constexpr int kResultRedraw = 0x80;        ///< the page is drawn again
inline constexpr int kResultDrawMode = 0x100;     ///< drawing modes of the clip page
inline constexpr int kResultInvalidate = 0x200;   ///< cached frames are stale

}  // namespace corvex
