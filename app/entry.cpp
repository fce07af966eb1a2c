/*
 * Starts the program from an EntryEnvironment whose callbacks stand in for the window system, so
 * tests can run it with fakes. RunEntry opens the window at the stored placement and builds the
 * Application on it. It then shows the window, opens any command-line project and runs the message
 * loop, destroying the application before the window on each exit.
 */
#include "app/entry.h"

#include <cstdio>

#include "app/application.h"
#include "app/file_names.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/version.h"
#include "app/window_placement.h"
#include "platform/file_io.h"
#include "platform/system.h"

namespace corvex {

// Example: a 1024x768 desktop gives {256, 192, 768, 576}.
Rect MainWindowPlacement(const Rect& desktop) {
  const int w = desktop.Width();
  const int h = desktop.Height();
  return Rect{w / 4, h / 4, w / 4 + w / 2, h / 4 + h / 2};
}

bool OpenCommandLineProject(Element* root, const std::string& path) {
  if (!root || !HasExtensionNoCase(path, ".tap")) return false;
  // A project that cannot be opened leaves the program with an empty one; a pipe would keep the window waiting.
  std::FILE* f = OpenRegularFile(path);
  if (!f) return false;
  root->Load(f);
  std::fclose(f);
  return true;
}

int RunEntry(const EntryEnvironment& env) {
  const std::string title = BuildTitle();
  WriteVersionFile(ProgramFolder());
  const WindowPlacement start = StartPlacement(Settings().Store(), env.desktop);
  std::unique_ptr<HostWindow> window = env.create_window ? env.create_window(title, start.normal) : nullptr;
  if (!window) return kExitNoWindow;

  // The application is given the raw window pointer, so it is reset before the window wherever the
  // function returns.
  auto app = std::make_unique<Application>(window.get(), env.surface_manager, env.user_locale, env.root_factory);
  if (!app->Surfaces()) {
    ShowMessage(kTextError, kTextUnableToRun);
    app.reset();
    window.reset();
    return kExitNoSurfaces;
  }
  if (env.register_project_type) env.register_project_type();
  if (env.messenger_startup) env.messenger_startup();
  if (start.maximised) {
    window->ShowMaximised();
  } else {
    window->ShowNormal();
  }

  if (env.open_project) env.open_project(app->Root(), env.command_line_project);
  app->Relayout();

  const int code = env.run_message_loop ? env.run_message_loop(*window) : 0;
  app.reset();
  window.reset();
  return code;
}

}  // namespace corvex
