// The program's start: title, version file, window, application, command-line project, message loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/element.h"
#include "app/surface_manager.h"
#include "platform/host_window.h"

namespace corvex {

/// Exit code when the window or the application object cannot be made.
inline constexpr int kExitNoWindow = -1;
/// Exit code when the surface manager cannot be made.
inline constexpr int kExitNoSurfaces = -411;

/// Hands the command-line project to `root` when its name is longer than ".tap" and ends with it (in any
/// case); a file that cannot be opened is ignored. True when the file was handed over.
bool OpenCommandLineProject(Element* root, const std::string& path);

/// What the start needs from the outside world; the program fills it with Qt, tests with fakes.
struct EntryEnvironment {
  /// Makes the main window with the title at the placement; nullptr when that fails.
  std::function<std::unique_ptr<HostWindow>(const std::string& title, const Rect& placement)> create_window;
  Rect desktop{0, 0, 1024, 768};
  SurfaceManagerFactory surface_manager = SurfaceManager::Create;
  /// Builds the root of the page (the project's root clip in the program).
  RootFactory root_factory = MakePlainRoot;
  /// Runs the message loop until the quit message and returns its code.
  std::function<int(HostWindow&)> run_message_loop;
  /// Registers the project file type with the desktop.
  std::function<void()> register_project_type;
  /// The instant-messenger start-up check.
  std::function<void()> messenger_startup;
  /// The project path given on the command line (may be empty).
  std::string command_line_project;
  /// Opens the command-line project in the root; the program's own one also says why a project cannot be
  /// read. The plain rule by default.
  std::function<bool(Element* root, const std::string& path)> open_project = OpenCommandLineProject;
  int user_locale = 0x0409;
};

/// The window's place: a quarter of the desktop in from the top left, half its width and height.
Rect MainWindowPlacement(const Rect& desktop);

/// Runs the program; returns the quit code, kExitNoWindow or kExitNoSurfaces. The window opens where the last
/// run left it (see StartPlacement), and WindowProc keeps its place when it closes.
int RunEntry(const EntryEnvironment& env);

}  // namespace corvex
