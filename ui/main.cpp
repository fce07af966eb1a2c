// The corvex program: parses the command line, then opens the window or runs a headless command.
#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "app/application.h"
#include "app/entry.h"
#include "app/global_settings.h"
#include "app/message_box.h"
#include "app/version.h"
#include "export/make_job.h"
#include "media/picture_loader.h"
#include "model/clip.h"
#include "platform/display_probe.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_window.h"
#include "platform/system.h"
#include "render/registry.h"
#include "ui/clip_page.h"
#include "ui/command_line.h"
#include "ui/desktop_entry.h"
#include "ui/internet_commands.h"
#include "ui/menu_bar.h"
#include "ui/preferences_dialog.h"
#include "ui/project_commands.h"
#include "ui/qt_preferences_dialog.h"

namespace {

// The root factory for the entry: the page frame is read before the clip is moved into the parts,
// since the moved-from pointer is empty.
corvex::RootParts MakeRootClip(corvex::HostWindow* window, corvex::SurfaceManager* surfaces,
                               corvex::Application* application, const corvex::StartupReporter& report) {
  auto root = corvex::Clip::MakeRoot(window, surfaces, application, report);
  corvex::PageFrame* frame = root->Frame();
  return corvex::RootParts{std::move(root), frame};
}

int RunWindow(int argc, char** argv, const corvex::CommandLine& cl) {
  std::string display;
  // The display is probed before QApplication is built, so a missing window system is reported in
  // one line with its own exit code.
  if (!corvex::CanOpenDisplay(&display)) {
    // An empty name means no display variable was set; a name means one was set but nothing
    // answered.
    if (display.empty()) {
      std::cerr << "corvex: cannot open the display: none is named (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM)\n";
    } else {
      std::cerr << "corvex: cannot open the display \"" << display << "\": no window system answers there\n";
    }
    return corvex::kExitNoWindow;
  }
  QApplication qt(argc, argv);
  // These registrations happen once QApplication exists and before the entry runs.
  corvex::RegisterRenderers();
  corvex::RegisterMakeJob();
  corvex::RegisterClipPages();
  corvex::InstallQtClipboard();
  corvex::QtDialogs dialogs;
  corvex::InstallDialogs(&dialogs);
  corvex::InstallPreferencesDialog(corvex::RunQtPreferencesDialog);
  corvex::EntryEnvironment env;
  // Each created window gets the main menus at once; a failed creation is returned unchanged.
  env.create_window = [](const std::string& title, const corvex::Rect& placement) {
    auto window = corvex::CreateQtWindow(title, placement, corvex::WindowProc);
    if (window) corvex::InstallMainMenus(*window);
    return window;
  };
  env.desktop = corvex::QtDesktopRect();
  env.surface_manager = [](const corvex::StartupReporter& report) {
    auto surfaces = corvex::SurfaceManager::Create(report);
    if (surfaces) corvex::LoadBuiltInPictures(*surfaces);
    return surfaces;
  };
  env.root_factory = MakeRootClip;
  env.run_message_loop = corvex::RunQtMessageLoop;
  // The project type is registered only when ShouldRegisterProjectType agrees for the program
  // folder.
  env.register_project_type = [] {
    const std::string folder = corvex::ProgramFolder();
    if (corvex::ShouldRegisterProjectType(folder)) corvex::RegisterProjectType(folder + "corvex");
  };
  env.messenger_startup = corvex::StartMessenger;
  env.command_line_project = cl.project;
  env.open_project = corvex::OpenCommandLineProjectSayingWhy;
  env.user_locale = corvex::UserLocaleFromEnvironment();
  const int code = corvex::RunEntry(env);
  // Both installs are undone once the entry returns, because the dialogs object lives only in this
  // function.
  corvex::InstallPreferencesDialog(nullptr);
  corvex::InstallDialogs(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const corvex::CommandLine cl = corvex::ParseCommandLine(argc, argv);
  // A parse error prints the reason and the usage and exits 2, before the download functions are
  // installed.
  if (!cl.error.empty()) {
    std::cerr << "corvex: " << cl.error << "\n\n" << corvex::Usage();
    return 2;
  }
  corvex::InstallInternet();
  // A headless command returns its own code and never builds QApplication or probes the display.
  if (cl.command) return cl.command->run(cl);
  // The process status keeps only the low 8 bits of the entry's code (−1 → 255, −411 → 101).
  return RunWindow(argc, argv, cl);
}
