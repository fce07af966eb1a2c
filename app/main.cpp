// The corvex program: parses the command line, then opens the window or runs a headless command.
#include <QApplication>
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/application.h"
#include "app/command_line.h"
#include "app/entry.h"
#include "app/global_settings.h"
#include "app/message_box.h"
#include "app/version.h"
#include "model/clip.h"
#include "model/project.h"
#include "model/project_info.h"
#include "media/picture_loader.h"
#include "platform/surface.h"
#include "render/compositor.h"
#include "render/registry.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_window.h"
#include "platform/system.h"

namespace {

bool HaveDisplay() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

corvex::RootParts MakeRootClip(corvex::HostWindow* window, corvex::SurfaceManager* surfaces,
                               corvex::Application* application, const corvex::StartupReporter& report) {
  auto root = corvex::Clip::MakeRoot(window, surfaces, application, report);
  corvex::PageFrame* frame = root->Frame();
  return corvex::RootParts{std::move(root), frame};
}

int RunWindow(int argc, char** argv, const corvex::CommandLine& cl) {
  if (!HaveDisplay()) {
    std::cout << "corvex: no display found, so no window can be opened.\n" << corvex::BuildTitle() << "\n";
    return 0;
  }
  QApplication qt(argc, argv);
  corvex::RegisterRenderers();
  corvex::QtDialogs dialogs;
  corvex::InstallDialogs(&dialogs);
  corvex::EntryEnvironment env;
  env.create_window = [](const std::string& title, const corvex::Rect& placement) {
    return corvex::CreateQtWindow(title, placement, corvex::WindowProc);
  };
  env.desktop = corvex::QtDesktopRect();
  env.surface_manager = [](const corvex::StartupReporter& report) {
    auto surfaces = corvex::SurfaceManager::Create(report);
    if (surfaces) corvex::LoadBuiltInPictures(*surfaces);
    return surfaces;
  };
  env.root_factory = MakeRootClip;
  env.run_message_loop = corvex::RunQtMessageLoop;
  env.register_project_type = [] { corvex::RegisterProjectType(corvex::ProgramFolder() + "corvex"); };
  env.command_line_project = cl.project;
  env.user_locale = corvex::UserLocaleFromEnvironment();
  const int code = corvex::RunEntry(env);
  corvex::InstallDialogs(nullptr);
  return code;
}

/// Loads a project for a headless command; nullptr after a one-line reason on stderr.
std::unique_ptr<corvex::Clip> LoadForCommand(const std::string& path) {
  auto root = corvex::Clip::MakeDetachedRoot();
  const corvex::LoadOutcome outcome = corvex::FileExists(path) ? corvex::LoadProjectFile(*root, path)
                                                                : corvex::LoadOutcome{};
  if (!outcome.opened) {
    std::cerr << "corvex: cannot open " << path << "\n";
    return nullptr;
  }
  if (!outcome.read_whole) {
    std::cerr << "corvex: " << path << " is damaged or not a Corvex project\n";
    return nullptr;
  }
  return root;
}

/// Prints the clip tree of a project; 1 with a one-line reason when the file cannot be read whole.
int RunInfo(const std::string& path) {
  // The factories declare each clip's and effect's variables, so their keys are read and listed.
  corvex::RegisterRenderers();
  auto root = LoadForCommand(path);
  if (!root) return 1;
  std::cout << corvex::DescribeTree(*root);
  return 0;
}

/// Composes the frame at --time of a project as the make does and saves the output as a BMP file.
int RunFrame(int argc, char** argv, const corvex::CommandLine& cl) {
  const std::string& time_text = cl.values.count("--time") ? cl.values.at("--time") : std::string("0");
  char* end = nullptr;
  const long long time = std::strtoll(time_text.c_str(), &end, 10);
  if (time_text.empty() || *end != '\0' || time < INT32_MIN || time > INT32_MAX) {
    std::cerr << "corvex: --time needs whole milliseconds, not \"" << time_text << "\"\n";
    return 2;
  }
  // Text clips need fonts, and fonts need a GUI application; the offscreen platform serves without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A headless command reports in one line; Qt's note about the runtime folder is no news to the user.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || message.startsWith(QStringLiteral("QStandardPaths:"))) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  });
  QGuiApplication qt(argc, argv);
  corvex::RegisterRenderers();
  auto root = LoadForCommand(cl.values.at("--frame"));
  if (!root) return 1;
  root->SetCurrentTime(static_cast<std::int32_t>(time));
  corvex::ComposeArrangement(*root, corvex::kComposeMake);
  const std::string& output = cl.values.at("--output");
  if (!corvex::SaveSurfaceAsBmp(root->FrameBuffer(corvex::kOutputSurface), output)) {
    std::cerr << "corvex: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const corvex::CommandLine cl = corvex::ParseCommandLine(argc, argv);
  switch (cl.mode) {
    case corvex::RunMode::kVersion: std::cout << corvex::BuildTitle() << "\n"; return 0;
    case corvex::RunMode::kHelp: std::cout << corvex::Usage(); return 0;
    case corvex::RunMode::kInfo: return RunInfo(cl.values.at("--info"));
    case corvex::RunMode::kFrame: return RunFrame(argc, argv, cl);
    case corvex::RunMode::kError:
      std::cerr << "corvex: " << cl.error << "\n\n" << corvex::Usage();
      return 2;
    case corvex::RunMode::kWindow: break;
  }
  // The process status keeps only the low 8 bits of the entry's code (−1 → 255, −411 → 101).
  return RunWindow(argc, argv, cl);
}
