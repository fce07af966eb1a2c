// The one top-level window the program draws its page into; the page logic sees only this interface.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/geometry.h"
#include "platform/messages.h"
#include "platform/page_surface.h"

namespace corvex {

/// Cursor shapes the page asks for.
enum class CursorShape { kArrow, kHorizontalResize, kVerticalResize, kFourWay, kPick, kWait, kHand };

/// The files of one drop; WM_DROPFILES carries a pointer to it in wparam, valid during the call.
struct DropList {
  std::vector<std::string> paths;
};

/// Where the main window stands: its rectangle on the desktop while it is neither maximised nor minimised
/// (the frame the window system adds left out), and whether it is maximised now.
struct WindowPlacement {
  Rect normal;
  bool maximised = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

/// The main window as the page logic uses it. Implemented over Qt for the program and by a recording
/// fake in tests.
class HostWindow {
 public:
  virtual ~HostWindow() = default;
  /// Client area in client pixels; left and top are 0.
  virtual Rect ClientRect() const = 0;
  /// The page picture, sized to the client area; the window shows it stretched to the client area.
  virtual PageSurface& Page() = 0;
  /// Asks for the page to be shown again.
  virtual void Redraw() = 0;
  /// Shows the page now, also before the message loop runs (start-up messages).
  virtual void UpdateNow() = 0;
  /// Queues a message for the window procedure on the interface thread; callable from any thread (the
  /// worker uses it to have a finished frame shown).
  virtual void PostMessage(std::uint32_t message, WParam wparam, LParam lparam) = 0;
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture() const = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  /// Starts (or restarts) the repeating timer `id`; each period delivers WM_TIMER with wparam = id.
  virtual bool StartTimer(int id, int period_ms) = 0;
  virtual void StopTimer(int id) = 0;
  /// Ends the message loop with `code` as its result.
  virtual void PostQuit(int code) = 0;
  virtual bool IsMinimised() const = 0;
  /// Pointer position in client coordinates.
  virtual Point CursorClientPos() const = 0;
  virtual void ShowMaximised() = 0;
  /// Shows the window at the rectangle it was made with, neither maximised nor minimised.
  virtual void ShowNormal() = 0;
  /// The window's place now, to be stored for the next run; an empty rectangle where the window has none.
  virtual WindowPlacement Placement() const { return WindowPlacement{}; }
  /// Puts a menu bar above the client area: one menu per item of `menus` (its label the title, its submenu
  /// the entries). Choosing an entry, by pointer or by its shortcut, posts WM_COMMAND with the entry's id
  /// in the low word of wparam. Windows without a menu bar ignore it.
  virtual void SetMenuBar(const std::vector<MenuItem>& menus) { static_cast<void>(menus); }
  /// Closes the window; WM_DESTROY reaches the window procedure.
  virtual void Destroy() = 0;
  virtual std::string Title() const = 0;
  /// The object the window procedure works on, stored with the window.
  virtual void SetUserData(void* data) = 0;
  virtual void* UserData() const = 0;
  /// The toolkit's own window object (a QWidget for the Qt window), as the owner of dialogs that plug-ins
  /// show; nullptr where there is none.
  virtual void* NativeHandle() const { return nullptr; }
};

}  // namespace corvex
