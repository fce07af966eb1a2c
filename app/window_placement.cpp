/*
 * Saves the main window's placement to the settings and restores it at start-up. Five numbers are
 * read from and written to the store, one value each, in the order of kWindowPlacementValues. At
 * start, StartPlacement reads them with StoredWindowPlacement and uses PullOntoDesktop to put a
 * stored rectangle where it can be reached. Without a stored place it opens maximised.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "app/entry.h"

namespace corvex {

namespace {

// These values index kWindowPlacementValues, so their order must match that array.
enum Value { kLeft, kTop, kWidth, kHeight, kMaximised };

std::optional<int> ReadNumber(const SettingsStore& store, Value which) {
  const std::string text = store.Read(kWindowPlacementSection, kWindowPlacementValues[which]);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A text with anything after the number, such as "12px", counts as no number.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowPlacement> StoredWindowPlacement(const SettingsStore& store) {
  int numbers[std::size(kWindowPlacementValues)] = {};
  for (int v = kLeft; v <= kMaximised; ++v) {
    const std::optional<int> n = ReadNumber(store, static_cast<Value>(v));
    // If any one of the five values is missing or malformed, the whole stored placement is
    // dropped.
    if (!n) return std::nullopt;
    numbers[v] = *n;
  }
  // The edges are summed in 64 bits so that a huge width cannot wrap around and pass the check.
  const std::int64_t right = std::int64_t{numbers[kLeft]} + numbers[kWidth];
  const std::int64_t bottom = std::int64_t{numbers[kTop]} + numbers[kHeight];
  if (numbers[kWidth] <= 0 || numbers[kHeight] <= 0 || right > INT32_MAX || bottom > INT32_MAX) return std::nullopt;
  return WindowPlacement{
      Rect{numbers[kLeft], numbers[kTop], static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)},
      numbers[kMaximised] != 0};
}

void StoreWindowPlacement(SettingsStore& store, const WindowPlacement& placement) {
  const Rect& r = placement.normal;
  if (r.IsEmpty()) return;
  const int numbers[] = {r.left, r.top, r.Width(), r.Height(), placement.maximised ? 1 : 0};
  // The five writes are bracketed by BeginBatch and EndBatch as one batch.
  store.BeginBatch();
  for (int v = kLeft; v <= kMaximised; ++v) {
    store.Write(kWindowPlacementSection, kWindowPlacementValues[v], std::to_string(numbers[v]));
  }
  store.EndBatch();
}

Rect PullOntoDesktop(const Rect& r, const Rect& desktop) {
  if (desktop.IsEmpty()) return r;
  // Capping the size at the desktop's keeps the clamp ranges below valid, with low never above
  // high.
  const int width = std::min(r.Width(), desktop.Width());
  const int height = std::min(r.Height(), desktop.Height());
  Rect sized{r.left, r.top, r.left + width, r.top + height};
  const int across = std::min(sized.right, desktop.right) - std::max(sized.left, desktop.left);
  const int down = std::min(sized.bottom, desktop.bottom) - std::max(sized.top, desktop.top);
  // With desktop {0, 0, 1920, 1080} and r {1900, 100, 2700, 700}, only 20 pixels lie across the
  // desktop, fewer than 64, so the rectangle is moved.
  const bool reachable =
      across >= std::min(width, kWindowGrip) && down >= std::min(height, kWindowGrip) && sized.top >= desktop.top;
  if (reachable) return sized;
  // In that example left becomes clamp(1900, 0, 1120) = 1120 and top stays 100, giving {1120, 100,
  // 1920, 700}.
  const int left = std::clamp(sized.left, desktop.left, desktop.right - width);
  const int top = std::clamp(sized.top, desktop.top, desktop.bottom - height);
  return Rect{left, top, left + width, top + height};
}

WindowPlacement StartPlacement(const SettingsStore& store, const Rect& desktop) {
  const std::optional<WindowPlacement> stored = StoredWindowPlacement(store);
  // Without a stored place the window opens maximised, as it always has.
  if (!stored) return WindowPlacement{MainWindowPlacement(desktop), true};
  // A stored maximised mark is kept as it is; only the normal rectangle is pulled onto the
  // desktop.
  return WindowPlacement{PullOntoDesktop(stored->normal, desktop), stored->maximised};
}

}  // namespace corvex
