// The main window over Qt Widgets: shows the page picture and turns Qt events into window messages.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host_window.h"

namespace corvex {

/// Receives each window message, as the window procedure does.
using MessageHandler = std::function<LParam(HostWindow&, std::uint32_t, WParam, LParam)>;

/// The object name of the widget inside the main window that shows the page (the client area).
inline constexpr char kPageWidgetName[] = "page";

/// Makes the main window with `title` at `placement`; needs a QApplication. Drops are accepted. The window's
/// toolkit object (NativeHandle) is the top-level widget; the page is its child named kPageWidgetName, below
/// the menu bar once one is set.
std::unique_ptr<HostWindow> CreateQtWindow(const std::string& title, const Rect& placement, MessageHandler handler);

/// The desktop's rectangle (the primary screen), or 1024 × 768 when there is none.
Rect QtDesktopRect();

/// Runs the Qt event loop until the window posts its quit code.
int RunQtMessageLoop(HostWindow& window);

/// Maps a Qt key code to a virtual-key code; 0 when there is none.
WParam VirtualKeyFromQt(int qt_key, bool keypad);

}  // namespace corvex
