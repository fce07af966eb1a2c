// The application object: the top of the element chain, owner of the surface manager and the root.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/element.h"
#include "app/root_element.h"
#include "app/surface_manager.h"

namespace corvex {

/// Solid colours the page draws with (0xAARRGGBB).
namespace palette {
inline constexpr std::uint32_t kRed = 0xFFFF0000u;
inline constexpr std::uint32_t kGreen = 0xFF00FF00u;
inline constexpr std::uint32_t kBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr std::uint32_t kBlack = 0xFF000000u;
inline constexpr std::uint32_t kLightGrey = 0xFFC0C0C0u;
inline constexpr std::uint32_t kDarkGrey = 0xFF606060u;
}  // namespace palette

/// Height of the band along the bottom of the client area that start-up lines are drawn into.
inline constexpr int kStartupBandHeight = 40;

/// The root of the element tree as the application holds it: the element and its page frame.
struct RootParts {
  std::unique_ptr<Element> element;
  PageFrame* frame = nullptr;  ///< owned by the element
};
/// Builds the root for the window once the surface manager stands; reports start-up steps.
using RootFactory = std::function<RootParts(HostWindow* window, SurfaceManager* surfaces, Application* application,
                                            const StartupReporter& report)>;
/// The plain root (a panel with the page frame).
RootParts MakePlainRoot(HostWindow* window, SurfaceManager* surfaces, Application* application,
                        const StartupReporter& report);

/// Owns the surface manager and the root; forwards mouse input to the root.
class Application : public Element {
 public:
  /// Brings up the surface manager through `factory`, showing start-up lines in `window`; when that works,
  /// stores itself with the window and builds the root. Check Surfaces() for success.
  Application(HostWindow* window, const SurfaceManagerFactory& factory, int user_locale,
              const RootFactory& root_factory = MakePlainRoot);
  ~Application() override;

  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;

  HostWindow* Window() const { return app_window_; }
  Element* Root() const { return root_.get(); }
  /// The root's page frame (tool tip, help line); nullptr without a root.
  PageFrame* Frame() const { return root_ ? frame_ : nullptr; }
  /// Destroys the root (window closing).
  void DestroyRoot() {
    root_.reset();
    frame_ = nullptr;
  }
  /// Lays the root out over the window's client rectangle, which also repaints.
  void Relayout();
  /// Draws one start-up line into the bottom band of the client area, replacing the previous one.
  void ShowStartupMessage(StringId id);
  /// The start-up lines shown so far, in order.
  const std::vector<StringId>& StartupLines() const { return startup_lines_; }
  int UserLocale() const { return user_locale_; }

 private:
  int user_locale_;
  std::unique_ptr<SurfaceManager> surfaces_;
  std::unique_ptr<Element> root_;
  PageFrame* frame_ = nullptr;
  HostWindow* app_window_ = nullptr;
  std::vector<StringId> startup_lines_;
};

/// The window procedure: turns window messages into calls on the application stored with the window.
/// Messages it does not take return 0 and are left to the window's default handling.
LParam WindowProc(HostWindow& window, std::uint32_t message, WParam wparam, LParam lparam);

}  // namespace corvex
