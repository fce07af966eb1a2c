// The main window's place, kept in the settings from one run to the next.
#pragma once

#include <optional>

#include "platform/host_window.h"
#include "platform/settings_store.h"

namespace corvex {

/// The settings section that keeps the main window's place, and its values, one row each.
inline constexpr char kWindowPlacementSection[] = "window";
/// The values of the section: the normal rectangle's edges and size, and whether the window was maximised.
inline constexpr const char* kWindowPlacementValues[] = {"left", "top", "width", "height", "maximised"};

/// How much of a stored window must lie on the desktop, across and down, for it to be grabbed and moved.
inline constexpr int kWindowGrip = 64;

/// The window's place as the last run left it; nothing when none is stored or a value is no number or the
/// size is not positive.
std::optional<WindowPlacement> StoredWindowPlacement(const SettingsStore& store);
/// Keeps `placement` for the next run; an empty rectangle (a window that has none) is not kept.
void StoreWindowPlacement(SettingsStore& store, const WindowPlacement& placement);
/// `r` where it can be reached on `desktop`: no larger than the desktop, and, unless at least kWindowGrip
/// pixels across and down (or all of it, when it is smaller) lie on the desktop with its top edge inside,
/// moved wholly onto the desktop. An empty desktop leaves `r` as it is.
Rect PullOntoDesktop(const Rect& r, const Rect& desktop);
/// Where the main window opens: the stored place, pulled onto `desktop`; without one the middle quarter of
/// the desktop (MainWindowPlacement), maximised.
WindowPlacement StartPlacement(const SettingsStore& store, const Rect& desktop);

}  // namespace corvex
