/*
 * Brings up the surface manager through the given factory, with a reporter that draws each
 * start-up step into a band along the bottom of the window. Only when that factory returns a
 * manager does the application store itself as the window's user data and build the root through
 * the root factory. WindowProc finds the application again through that user data and turns window
 * messages into relayouts, menu commands and mouse calls that go on to the root. On WM_DESTROY it
 * keeps the window placement, destroys the root and posts the quit message.
 */
#include "app/application.h"

#include <utility>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/window_placement.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"

namespace corvex {

RootParts MakePlainRoot(HostWindow* window, SurfaceManager* surfaces, Application* application,
                        const StartupReporter& report) {
  auto root = std::make_unique<RootElement>(window, surfaces, application, report);
  // The frame address is taken before `root` is moved into RootParts; moving the unique_ptr leaves
  // the element where it is, so the pointer stays good as long as the element lives.
  PageFrame* frame = &root->Frame();
  return RootParts{std::move(root), frame};
}

Application::Application(HostWindow* window, const SurfaceManagerFactory& factory, int user_locale,
                         const RootFactory& root_factory)
    : user_locale_(user_locale) {
  // Points the inherited application_ at itself, so HostFor on the application falls back to its
  // own Window().
  application_ = this;
  app_window_ = window;
  // The reporter can run inside factory(), before surfaces_ is assigned, so ShowStartupMessage
  // must cope with a null surfaces_.
  const auto report = [this](StringId id) { ShowStartupMessage(id); };
  surfaces_ = factory ? factory(report) : nullptr;
  surface_manager_ = surfaces_.get();
  // On failure window_, the window's user data and root_ stay unset, so WindowProc returns 0 for
  // every message and Relayout and OnMouse do nothing.
  if (!surfaces_) return;
  window_ = window;
  if (window) window->SetUserData(this);
  RootParts parts = root_factory(window, surfaces_.get(), this, report);
  root_ = std::move(parts.element);
  frame_ = parts.frame;
}

Application::~Application() {
  // The root is released before the surface manager it was built with.
  root_.reset();
  // User data is cleared only while it still names this object.
  if (app_window_ && app_window_->UserData() == this) app_window_->SetUserData(nullptr);
  surfaces_.reset();
}

int Application::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  return root_ ? root_->OnMouse(window, message, x, y, keys) : 0;
}

void Application::Relayout() {
  if (!root_ || !app_window_) return;
  const Rect r = app_window_->ClientRect();
  root_->Layout(r.left, r.top, r.right, r.bottom);
}

void Application::ShowStartupMessage(StringId id) {
  startup_lines_.push_back(id);
  if (!app_window_) return;
  const Rect client = app_window_->ClientRect();
  PageSurface& page = app_window_->Page();
  {
    // The painter lives only in this block, so it is gone before DrawPicture writes to the same
    // page and before UpdateNow.
    PagePainter painter(page);
    // The id is already recorded in startup_lines_ even when nothing can be drawn.
    if (!painter.IsActive()) return;
    // The band is clamped to the client area: with top 0 and bottom 30, 30 − 40 = −10 is above the
    // top, so the band starts at 0; with bottom 600 it starts at 560.
    const int band_top =
        client.bottom - kStartupBandHeight < client.top ? client.top : client.bottom - kStartupBandHeight;
    const Rect band{client.left, band_top, client.right, client.bottom};
    painter.FillRect(band, palette::kBlack);
    painter.DrawText(Rect{band.left + 12, band.top, band.right - 12, band.bottom}, Text(id), palette::kLightGrey);
  }
  // The logo at the top right and the title below it, once the picture table holds them.
  for (const auto& [key, place] :
       {std::pair{kBuiltInLogoKey, LogoRect(client)}, std::pair{kBuiltInTitleKey, TitleRect(client)}}) {
    // The null check covers the calls made while the factory is still building the manager.
    Surface* picture = surfaces_ ? surfaces_->Picture(key) : nullptr;
    if (picture && !place.IsEmpty()) DrawPicture(page, *picture, place.left, place.top, place.Width(), place.Height());
  }
  app_window_->UpdateNow();
}

LParam WindowProc(HostWindow& window, std::uint32_t message, WParam wparam, LParam lparam) {
  auto* app = static_cast<Application*>(window.UserData());
  if (!app) return 0;
  switch (message) {
    case WM_DESTROY:
      // Kept while the window still stands; the next run opens it there.
      if (const WindowPlacement place = window.Placement(); !place.normal.IsEmpty()) {
        StoreWindowPlacement(Settings().Store(), place);
      }
      // After this, Frame() returns nullptr, so later mouse messages skip TrackMouse.
      app->DestroyRoot();
      window.PostQuit(0);
      return 0;
    case WM_SIZE:
      if (!window.IsMinimised() && wparam != SIZE_MINIMIZED) app->Relayout();
      return 0;
    case WM_ACTIVATE: {
      const unsigned state = LowWord(wparam);
      // A non-zero high word means the window is minimised while being activated, and then no
      // layout is done.
      if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && HighWord(wparam) == 0) app->Relayout();
      return 0;
    }
    case WM_COMMAND: {
      // A menu entry: "Quit" closes the window as its close box does; every other entry goes to the root as
      // the click on a page button with that caption would, and the page is drawn again the same way.
      const auto command = static_cast<StringId>(LowWord(wparam));
      if (command == kCmdQuit) {
        window.Destroy();
        return 0;
      }
      Element* root = app->Root();
      int flags = 0;
      if (root && root->OnCommand(&window, command, &flags)) root->ProcessResult(flags | kResultPageChanged);
      return 0;
    }
    case WM_TIMER:
      if (!window.IsMinimised()) app->Relayout();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      const int x = SignedLowWord(lparam);
      const int y = SignedHighWord(lparam);
      // Tracking is asked for on moves only; the button messages pass false.
      if (PageFrame* frame = app->Frame()) frame->TrackMouse(message == WM_MOUSEMOVE);
      app->OnMouse(&window, message, x, y, wparam);
      return 0;
    }
    case WM_KEYUP:
    case WM_DROPFILES: {
      const Point p = window.CursorClientPos();
      // The cursor position is packed and unpacked the same way as a real mouse message's lparam,
      // so both paths give the root the same coordinates.
      const int x = SignedLowWord(MakeLParam(p.x, p.y));
      const int y = SignedHighWord(MakeLParam(p.x, p.y));
      app->OnMouse(&window, message, x, y, wparam);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace corvex
