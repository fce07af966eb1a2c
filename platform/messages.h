// Window messages, key flags and virtual-key codes with their historical numeric values,
// so that the input tables of the elements read the same numbers the page logic was built on.
#pragma once

#include <cstdint>

namespace corvex {

/// A message parameter pair as the window procedure receives it.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;

// Window messages.
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_DROPFILES = 0x0233;

// WM_SIZE kinds (wparam).
inline constexpr WParam SIZE_RESTORED = 0;
inline constexpr WParam SIZE_MINIMIZED = 1;
inline constexpr WParam SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states (low word of wparam); the high word is non-zero while minimised.
inline constexpr unsigned WA_INACTIVE = 0;
inline constexpr unsigned WA_ACTIVE = 1;
inline constexpr unsigned WA_CLICKACTIVE = 2;

// Key and button flags carried in wparam of mouse messages.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
inline constexpr WParam MK_MBUTTON = 0x0010;

// Virtual-key codes (wparam of WM_KEYUP).
inline constexpr WParam VK_BACK = 0x08;
inline constexpr WParam VK_TAB = 0x09;
inline constexpr WParam VK_RETURN = 0x0D;
inline constexpr WParam VK_SHIFT = 0x10;
inline constexpr WParam VK_CONTROL = 0x11;
inline constexpr WParam VK_ESCAPE = 0x1B;
inline constexpr WParam VK_SPACE = 0x20;
inline constexpr WParam VK_PRIOR = 0x21;
inline constexpr WParam VK_NEXT = 0x22;
inline constexpr WParam VK_END = 0x23;
inline constexpr WParam VK_HOME = 0x24;
inline constexpr WParam VK_LEFT = 0x25;
inline constexpr WParam VK_UP = 0x26;
inline constexpr WParam VK_RIGHT = 0x27;
inline constexpr WParam VK_DOWN = 0x28;
inline constexpr WParam VK_SNAPSHOT = 0x2C;  // Print Screen
inline constexpr WParam VK_INSERT = 0x2D;
inline constexpr WParam VK_DELETE = 0x2E;
inline constexpr WParam VK_0 = 0x30;  // '0' … '9' are 0x30 … 0x39
inline constexpr WParam VK_A = 0x41;  // 'A' … 'Z' are 0x41 … 0x5A
inline constexpr WParam VK_NUMPAD0 = 0x60;  // number pad 0 … 9 are 0x60 … 0x69
inline constexpr WParam VK_MULTIPLY = 0x6A;
inline constexpr WParam VK_ADD = 0x6B;
inline constexpr WParam VK_SUBTRACT = 0x6D;
inline constexpr WParam VK_DECIMAL = 0x6E;
inline constexpr WParam VK_DIVIDE = 0x6F;
inline constexpr WParam VK_F1 = 112;  // F1 … F12 are 112 … 123
inline constexpr WParam VK_F9 = 120;
inline constexpr WParam VK_F12 = 123;

/// Packs client coordinates the way mouse messages carry them: x in the low word, y in the high word.
constexpr LParam MakeLParam(int x, int y) {
  return static_cast<LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

/// Low 16 bits of a parameter, sign-extended (a point left of the client area is negative).
constexpr int SignedLowWord(LParam v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

/// High 16 bits of the low 32 bits of a parameter, sign-extended.
constexpr int SignedHighWord(LParam v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((v >> 16) & 0xFFFF));
}

constexpr unsigned LowWord(WParam v) { return static_cast<unsigned>(v & 0xFFFF); }
constexpr unsigned HighWord(WParam v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
constexpr WParam MakeWParam(unsigned low, unsigned high) {
  return static_cast<WParam>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}

}  // namespace corvex
