// Making from the window: "Make Audio" and "Make Video" ask for a writer, a file and the writer's options,
// then make on the root's worker while the window shows the progress; "Stop" and Escape end it between
// frames.
#pragma once

#include <string>

#include "export/make_job.h"
#include "model/clip.h"

namespace corvex {

/// Starts the make of the root's make range: sound alone when `audio_only`, else pictures with the sound
/// when there is some and "Make Audio" is on. Returns result flags; nothing starts when the user declines
/// any of the questions, or when there is nothing to make (a message says so).
int StartMake(Clip& root, bool audio_only);

/// Asks the running make or preview playback to stop at its next check. Result flags.
int StopWorkerCommand(Clip& root);

/// What the window does when the make of `output` (pictures when `video`, else sound alone) ended, on the
/// interface thread: says so when nothing was made, and opens the made file when the preference asks for it.
void AfterMake(const std::string& output, bool video, const MakeOutcome& outcome);

}  // namespace corvex
