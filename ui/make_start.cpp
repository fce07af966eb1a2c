/*
 * Starts a make from the window: StartMake checks that the root can make and chooses sound and
 * pictures. It then asks for a writer, an output file and the writer's options, and posts a
 * MakeJob to the root. During the make each frame may post a throttled WM_TIMER to the window. At
 * the end the job's finished callback shows a status on failure and queues AfterMake onto the
 * interface thread. StopWorkerCommand only sets the root's stop flag.
 */
#include "ui/make_start.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/file_names.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/preferences.h"
#include "app/result_flags.h"
#include "app/string_table.h"
#include "export/plugin_host.h"
#include "platform/messages.h"
#include "platform/system.h"

namespace corvex {

namespace {

/// Interface passes that let the window repaint while the make starts.
constexpr int kStartPasses = 100;
/// The page shows the progress at most this often: a fast make would otherwise flood the window.
constexpr auto kProgressPeriod = std::chrono::milliseconds(40);

/// Runs `work` on the interface thread when there is an event loop to run it, else at once.
void OnInterfaceThread(std::function<void()> work) {
  // A queued call waits for the event loop of the application's thread even when made from another
  // thread; without an application the work runs on the caller's thread at once.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
  } else {
    work();
  }
}

}  // namespace

int StartMake(Clip& root, bool audio_only) {
  HostWindow* window = root.Window();
  // Each refusal only asks for a redraw: no plug-ins, no window, no worker, a held root or a
  // running make.
  if (AppPlugins().Count() == 0 || !window || !root.GetWorker() || root.HoldCount() > 0 || Making(root)) {
    return kResultRedraw;
  }
  bool audio = false, video = false;
  if (audio_only) {
    if (!root.Audible()) return kResultRedraw;
    audio = true;
  } else {
    if (!root.Visible()) return kResultRedraw;
    video = true;
    audio = root.Audible() && root.Record().make_audio != 0;
  }
  const StringId caption = audio_only ? kCmdMakeAudio : kCmdMakeVideo;
  if (!audio && !video) {
    ShowMessage(caption, kTextNothingToMake);
    return kResultRedraw;
  }
  OutputWriter* writer = ChooseWriter(AppPlugins(), audio, video);
  if (!writer) return kResultRedraw;
  const char* extension = writer->DefaultExtension(video, audio);
  const std::string ext = extension ? extension : "";
  const std::string title = writer->name ? writer->name : "";
  std::string chosen;
  if (!AskFile(title, "*" + ext, chosen, true) || chosen.empty()) return kResultRedraw;
  const std::string output = ForceExtension(chosen, ext);
  if (!writer->ShowOptions(window->NativeHandle())) return kResultRedraw;

  auto job = std::make_shared<MakeJob>();
  job->writer = writer;
  MakeRequest& request = job->request;
  request.output = output;
  request.start = root.Record().make_start;
  request.end = root.Record().make_end;
  request.fps = root.FrameRate();
  request.description = DescriptionFromSettings(root);
  request.video = video;
  request.audio = audio;
  // The page follows the make: the time cursor shows how far it got.
  auto last_shown = std::make_shared<std::chrono::steady_clock::time_point>();
  request.on_frame = [window, last_shown](std::int64_t, std::int64_t) {
    const auto now = std::chrono::steady_clock::now();
    // With frames 10 ms apart, only every fourth frame posts a message.
    if (now - *last_shown < kProgressPeriod) return;
    *last_shown = now;
    window->PostMessage(WM_TIMER, 1, 0);
  };
  // The root is captured by raw pointer, so it must outlive the job.
  Clip* made_from = &root;
  job->finished = [made_from](const MakeJob& made) {
    if (!made.outcome.made && Factories().show_status) Factories().show_status(*made_from, made.outcome.reason);
    // Only copies of the output, the video flag and the outcome cross to the interface thread.
    OnInterfaceThread([output = made.request.output, video = made.request.video, outcome = made.outcome] {
      AfterMake(output, video, outcome);
    });
  };
  if (!PostMake(root, job)) return kResultRedraw;
  if (QCoreApplication::instance()) {
    for (int i = 0; i < kStartPasses; ++i) QCoreApplication::processEvents();
  }
  return kResultRedraw;
}

int StopWorkerCommand(Clip& root) {
  root.StopFlag().store(1);
  return kResultRedraw;
}

void AfterMake(const std::string& output, bool video, const MakeOutcome& outcome) {
  if (!outcome.made) {
    ShowMessage(video ? kCmdMakeVideo : kCmdMakeAudio, kTextMakeFailed);
    return;
  }
  if (Settings().Flag(pref::kOpenWhenMade)) ShellOpen(output);
}

}  // namespace corvex
