#include "ui/headless.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/global_settings.h"
#include "model/clip.h"
#include "model/project_file.h"
#include "model/project_info.h"
#include "platform/surface.h"
#include "render/compositor.h"
#include "render/registry.h"
#include "ui/project_commands.h"

namespace corvex {

namespace {

/// Loads a project for a headless command; nullptr after a one-line reason on stderr.
std::unique_ptr<Clip> LoadForCommand(const std::string& path) {
  auto root = Clip::MakeDetachedRoot();
  const LoadOutcome outcome = LoadProjectFile(*root, path);
  if (!outcome.opened) {
    std::cerr << "corvex: cannot open " << path << ": " << outcome.reason << "\n";
    return nullptr;
  }
  if (!outcome.read_whole) {
    std::cerr << "corvex: " << path << ": " << Text(ProblemText(ProblemOf(outcome))) << "\n";
    return nullptr;
  }
  return root;
}

/// True when `output` names the file `project` is: the same file through any link or spelling when both are
/// there, else the same absolute path once "." and ".." are resolved.
bool SameFile(const std::string& project, const std::string& output) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(project, ec) && fs::exists(output, ec)) {
    const bool same = fs::equivalent(project, output, ec);
    if (!ec) return same;
  }
  const fs::path a = fs::absolute(project, ec).lexically_normal();
  const fs::path b = fs::absolute(output, ec).lexically_normal();
  return a == b;
}

}  // namespace

int RunInfo(const CommandLine& cl) {
  // The factories declare each clip's and effect's variables, so their keys are read and listed.
  RegisterRenderers();
  auto root = LoadForCommand(cl.Value("--info"));
  if (!root) return 1;
  std::cout << DescribeTree(*root);
  return 0;
}

int RunFrame(const CommandLine& cl) {
  const std::string time_text = cl.Value("--time", "0");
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
  const std::string project = cl.Value("--frame");
  const std::string output = cl.Value("--output");
  // The picture would replace the project it was made from, and the project is the work worth keeping.
  if (SameFile(project, output)) {
    std::cerr << "corvex: will not write the picture over the project " << project << "\n";
    return 1;
  }
  int argc = cl.argc;
  QGuiApplication qt(argc, cl.argv);
  RegisterRenderers();
  auto root = LoadForCommand(project);
  if (!root) return 1;
  root->SetCurrentTime(static_cast<std::int32_t>(time));
  ComposeArrangement(*root, kComposeMake);
  std::string reason;
  if (!SaveSurfaceAsBmp(root->FrameBuffer(kFrameOutput), output, &reason)) {
    std::cerr << "corvex: cannot write " << output << ": " << reason << "\n";
    return 1;
  }
  return 0;
}

}  // namespace corvex
