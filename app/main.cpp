// The corvex program: parses the command line, then opens the window (or runs a command).
#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/entry.h"
#include "app/application.h"
#include "app/global_settings.h"
#include "app/message_box.h"
#include "app/version.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_window.h"

namespace {

bool HaveDisplay() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

int RunWindow(int argc, char** argv, const corvex::CommandLine& cl) {
  if (!HaveDisplay()) {
    std::cout << "corvex: no display found, so no window can be opened.\n" << corvex::BuildTitle() << "\n";
    return 0;
  }
  QApplication qt(argc, argv);
  corvex::QtDialogs dialogs;
  corvex::InstallDialogs(&dialogs);
  corvex::EntryEnvironment env;
  env.create_window = [](const std::string& title, const corvex::Rect& placement) {
    return corvex::CreateQtWindow(title, placement, corvex::WindowProc);
  };
  env.desktop = corvex::QtDesktopRect();
  env.run_message_loop = corvex::RunQtMessageLoop;
  env.command_line_project = cl.project;
  env.user_locale = corvex::UserLocaleFromEnvironment();
  const int code = corvex::RunEntry(env);
  corvex::InstallDialogs(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const corvex::CommandLine cl = corvex::ParseCommandLine(argc, argv);
  switch (cl.mode) {
    case corvex::RunMode::kVersion: std::cout << corvex::BuildTitle() << "\n"; return 0;
    case corvex::RunMode::kHelp: std::cout << corvex::Usage(); return 0;
    case corvex::RunMode::kError:
      std::cerr << "corvex: " << cl.error << "\n\n" << corvex::Usage();
      return 2;
    case corvex::RunMode::kWindow: break;
  }
  // The process status keeps only the low 8 bits of the entry's code (−1 → 255, −411 → 101).
  return RunWindow(argc, argv, cl);
}
