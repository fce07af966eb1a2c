#include "ui/headless.h"

#include <unistd.h>

#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/global_settings.h"
#include "app/message_box.h"
#include "export/make.h"
#include "export/make_job.h"
#include "export/make_timing.h"
#include "export/plugin_host.h"
#include "model/clip.h"
#include "model/project_file.h"
#include "model/project_info.h"
#include "platform/ini_file.h"
#include "platform/scripted_dialogs.h"
#include "platform/surface.h"
#include "render/compositor.h"
#include "render/registry.h"
#include "ui/edit_steps.h"
#include "ui/import_command.h"
#include "ui/project_commands.h"

namespace corvex {

namespace {

/// The questions of a headless run: each is answered with its default button (OK, Yes; the value it
/// offers) and written to stderr in one line. A file cannot be chosen without a window: that is cancelled.
class HeadlessDialogs : public Dialogs {
 public:
  static HeadlessDialogs& Instance() {
    static HeadlessDialogs dialogs;
    return dialogs;
  }

  MessageAnswer MessageBox(const std::string& caption, const std::string& text, MessageButtons buttons,
                           MessageIcon) override {
    const bool ok = buttons == MessageButtons::kOk || buttons == MessageButtons::kOkCancel;
    Say(caption + ": " + text, ok ? "OK" : "Yes");
    return ok ? MessageAnswer::kOk : MessageAnswer::kYes;
  }
  bool AskFile(FileRequest& request) override {
    Say(request.title + " " + request.path, "cancelled: no file can be chosen here");
    return false;
  }
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& initial) override {
    Say(caption + ": " + prompt, initial);
    return initial;
  }
  std::optional<double> AskNumber(const std::string& caption, const std::string& prompt, double initial, double,
                                  double) override {
    Say(caption + ": " + prompt, std::to_string(initial));
    return initial;
  }
  int PopupMenu(const std::vector<MenuItem>&) override { return 0; }
  std::optional<std::uint32_t> ChooseColour(std::uint32_t) override { return std::nullopt; }

 private:
  static void Say(std::string question, const std::string& answer) {
    for (char& c : question) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    std::cerr << "corvex: asked \"" << question << "\", answered " << answer << "\n";
  }
};

/// Whole milliseconds from an option's text; nothing when it is not a number that fits.
std::optional<std::int32_t> Milliseconds(const std::string& text) {
  char* end = nullptr;
  const long long t = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || t < INT32_MIN || t > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(t);
}

/// Text clips need fonts, and fonts need a GUI application; the offscreen platform serves without a display.
/// A headless command reports in one line, so Qt's note about the runtime folder is no news to the user.
void PrepareHeadlessQt() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || message.startsWith(QStringLiteral("QStandardPaths:"))) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  });
}

/// Says on stderr, one line each, which clips of a loaded project could not open their media; the command
/// goes on without it.
void ReportMissingMedia(const Clip& root, const std::string& path) {
  for (const Clip* clip : ClipsMissingMedia(root)) {
    std::cerr << "corvex: " << path << ": clip \"" << clip->Name() << "\" goes without its media, " << clip->MediaPath()
              << " cannot be opened\n";
  }
}

/// Loads a project for a headless command; nullptr after a one-line reason on stderr.
std::unique_ptr<Clip> LoadForCommand(const std::string& path) {
  auto root = Clip::MakeDetachedRoot();
  // Without a window a missing media file cannot be located: the question is declined without a word, and
  // each clip that goes without its media is reported in one line below.
  ScriptedDialogs silent;
  const bool quiet = &AppDialogs() != static_cast<Dialogs*>(&HeadlessDialogs::Instance());
  if (quiet) InstallDialogs(&silent);
  const LoadOutcome outcome = LoadProjectFile(*root, path);
  if (quiet) InstallDialogs(nullptr);
  if (!outcome.opened) {
    std::cerr << "corvex: cannot open " << path << ": " << outcome.reason << "\n";
    return nullptr;
  }
  if (!outcome.read_whole) {
    std::cerr << "corvex: " << path << ": " << Text(ProblemText(ProblemOf(outcome))) << "\n";
    return nullptr;
  }
  ReportMissingMedia(*root, path);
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

int RunEdit(const CommandLine& cl) {
  // Steps are checked before anything is loaded, so a mistyped step costs no work.
  const std::vector<std::string> steps = cl.AllValues("--do");
  for (const std::string& step : steps) {
    std::string why;
    if (!EditStepIsWellFormed(step, why)) {
      std::cerr << "corvex: --do " << step << ": " << why << "\n";
      return 1;
    }
  }
  PrepareHeadlessQt();
  int argc = cl.argc;
  QGuiApplication qt(argc, cl.argv);
  RegisterRenderers();
  InstallDialogs(&HeadlessDialogs::Instance());
  const std::string project = cl.Value("--edit");
  const std::string output = cl.Value("--output", project);
  std::unique_ptr<Clip> root;
  std::error_code ec;
  if (std::filesystem::exists(project, ec)) {
    root = LoadForCommand(project);
  } else {
    // A project that does not exist yet starts empty, as "New Project" would.
    root = Clip::MakeDetachedRoot();
    StartEmptyProject(*root);
  }
  bool ok = root != nullptr;
  for (std::size_t i = 0; ok && i < steps.size(); ++i) {
    std::string why;
    ok = RunEditStep(*root, steps[i], why);
    if (!ok) std::cerr << "corvex: --do " << steps[i] << ": " << why << "\n";
  }
  if (ok) {
    root->Apply();
    std::string reason;
    if (!SaveProjectFile(*root, output, &reason)) {
      std::cerr << "corvex: cannot write " << output << ": " << reason << "\n";
      ok = false;
    }
  }
  InstallDialogs(nullptr);
  return ok ? 0 : 1;
}

namespace {

/// The stop flag of the make that runs; an interrupt or a request to end asks it to stop between frames,
/// so the writer is closed and the half-made file removed instead of left behind.
std::atomic<std::atomic<int>*> g_make_stop{nullptr};

extern "C" void StopTheMake(int) {
  if (std::atomic<int>* stop = g_make_stop.load()) stop->store(1);
}

/// One updating line on a terminal: how far, how fast, how long still.
class ProgressLine {
 public:
  explicit ProgressLine(bool shown) : shown_(shown), began_(Clock::now()), last_(began_) {}
  void Update(std::int64_t done, std::int64_t total) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (done < total && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - began_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    const long left = rate > 0 ? static_cast<long>(static_cast<double>(total - done) / rate + 0.5) : 0;
    std::fprintf(stderr, "\rmaking: %3d%%  %lld of %lld frames  %.1f frames/s  %ld:%02ld left ",
                 total > 0 ? static_cast<int>(done * 100 / total) : 100, static_cast<long long>(done),
                 static_cast<long long>(total), rate, left / 60, left % 60);
    printed_ = true;
    line_open_ = done < total;
    if (!line_open_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  /// Ends a line a stopped or failed make left open, so the reason starts on its own line.
  void End() {
    if (printed_ && line_open_) std::fputc('\n', stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool printed_ = false;
  bool line_open_ = false;
  Clock::time_point began_;
  Clock::time_point last_;
};

}  // namespace

int RunMakeCommand(const CommandLine& cl) {
  const std::string project = cl.Value("--make");
  const std::string output = cl.Value("--output");
  std::optional<std::int32_t> start, end;
  if (cl.values.count("--start") && !(start = Milliseconds(cl.Value("--start")))) {
    std::cerr << "corvex: --start needs whole milliseconds, not \"" << cl.Value("--start") << "\"\n";
    return 2;
  }
  if (cl.values.count("--end") && !(end = Milliseconds(cl.Value("--end")))) {
    std::cerr << "corvex: --end needs whole milliseconds, not \"" << cl.Value("--end") << "\"\n";
    return 2;
  }
  std::optional<FrameSpan> frames;
  if (cl.values.count("--frames") && !(frames = ParseFrameSpan(cl.Value("--frames")))) {
    std::cerr << "corvex: --frames needs FIRST:END in whole frames, not \"" << cl.Value("--frames") << "\"\n";
    return 2;
  }
  if (SameFile(project, output)) {
    std::cerr << "corvex: will not make the file over the project " << project << "\n";
    return 1;
  }
  PrepareHeadlessQt();
  int argc = cl.argc;
  QGuiApplication qt(argc, cl.argv);
  RegisterRenderers();
  RegisterMakeJob();
  auto root = LoadForCommand(project);
  if (!root) return 1;
  const bool audio_only = cl.values.count("--audio-only") != 0;
  const bool video_only = cl.values.count("--video-only") != 0;
  if (audio_only && video_only) {
    std::cerr << "corvex: --audio-only and --video-only leave nothing to make\n";
    return 2;
  }
  // A picture make carries the project's sound when it has some and "Make Audio" is on.
  const bool picture_sound = root->Audible() && root->Record().make_audio != 0;
  if (cl.values.count("--count")) {
    // What a farm needs to cut the make into pieces of whole frames.
    const std::int32_t from = start.value_or(root->Record().make_start);
    const std::int32_t to = end.value_or(root->Record().make_end);
    const MakeTiming timing = MakeTimingOf(from, to, root->FrameRate());
    std::cout << "frames=" << timing.frames << " start=" << timing.start << " duration=" << timing.duration
              << " fps=" << root->FrameRate() << " sound=" << (picture_sound ? 1 : 0) << "\n";
    return 0;
  }
  const std::string name = cl.Value("--writer");
  OutputWriter* writer = nullptr;
  PluginHost& plugins = AppPlugins();
  for (std::size_t i = 0; i < plugins.Count() && !writer; ++i) {
    const char* writer_name = plugins.At(i).writer->name;
    if (writer_name && EqualsNoCase(name, writer_name)) writer = plugins.At(i).writer;
  }
  if (!writer) {
    std::cerr << "corvex: there is no writer called \"" << name << "\" (corvex --writers lists them)\n";
    return 1;
  }
  // Without a window the writer keeps the options it has.
  writer->ShowOptions(nullptr);
  auto job = std::make_shared<MakeJob>();
  job->writer = writer;
  MakeRequest& request = job->request;
  request.output = output;
  request.start = start.value_or(root->Record().make_start);
  request.end = end.value_or(root->Record().make_end);
  request.fps = root->FrameRate();
  request.description = DescriptionFromSettings(*root);
  // What the window would make: sound alone only from a project with sound; pictures only from a project
  // that shows some, with its sound when "Make Audio" is on.
  if (audio_only && !root->Audible()) {
    std::cerr << "corvex: cannot make " << output << ": the project has no sound to make\n";
    return 1;
  }
  if (!audio_only && !root->Visible()) {
    std::cerr << "corvex: cannot make " << output << ": the project has no pictures to make\n";
    return 1;
  }
  request.video = !audio_only;
  request.audio = !video_only && (audio_only || picture_sound);
  if (frames) {
    request.first_frame = frames->first;
    request.end_frame = frames->end;
  }
  request.keep_when_stopped = false;
  auto progress = std::make_shared<ProgressLine>(isatty(STDERR_FILENO) != 0);
  request.on_frame = [progress](std::int64_t done, std::int64_t total) { progress->Update(done, total); };

  g_make_stop.store(&root->StopFlag());
  struct sigaction stop_action = {}, old_int = {}, old_term = {};
  stop_action.sa_handler = StopTheMake;
  sigemptyset(&stop_action.sa_mask);
  sigaction(SIGINT, &stop_action, &old_int);
  sigaction(SIGTERM, &stop_action, &old_term);
  const bool ran = MakeOnWorker(*root, job);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  g_make_stop.store(nullptr);
  progress->End();
  if (!ran) {
    std::cerr << "corvex: cannot make " << output << ": the make could not be started\n";
    return 1;
  }
  if (!job->outcome.made) {
    std::cerr << "corvex: cannot make " << output << ": " << job->outcome.reason << "\n";
    return 1;
  }
  return 0;
}

int RunFrame(const CommandLine& cl) {
  const std::string time_text = cl.Value("--time", "0");
  const std::optional<std::int32_t> time = Milliseconds(time_text);
  if (!time) {
    std::cerr << "corvex: --time needs whole milliseconds, not \"" << time_text << "\"\n";
    return 2;
  }
  PrepareHeadlessQt();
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
  root->SetCurrentTime(*time);
  ComposeArrangement(*root, kComposeMake);
  std::string reason;
  if (!SaveSurfaceAsBmp(root->FrameBuffer(kFrameOutput), output, &reason)) {
    std::cerr << "corvex: cannot write " << output << ": " << reason << "\n";
    return 1;
  }
  return 0;
}

}  // namespace corvex
