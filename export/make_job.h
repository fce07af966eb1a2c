// A make handed to the root's worker. The window and the headless command both make on the worker, so the
// interface thread stays free to repaint, to show progress and to ask the make to stop.
#pragma once

#include <functional>
#include <memory>

#include "export/make.h"
#include "model/clip.h"

namespace corvex {

/// One make: what to make with which writer, and what became of it.
struct MakeJob {
  OutputWriter* writer = nullptr;
  MakeRequest request;
  MakeOutcome outcome;  ///< filled in on the worker when the make ended
  /// Called on the worker when the make ended, before the root stops being busy.
  std::function<void(const MakeJob&)> finished;
};

/// Sets the worker's make command to run the job handed over by PostMake.
void RegisterMakeJob();

/// Waits until the root's worker is idle, clears the stop flag, marks the root as making and posts the
/// make of `job`. False (and nothing posted) when the root has no running worker or a make is running.
bool PostMake(Clip& root, std::shared_ptr<MakeJob> job);

/// True while the root's worker makes.
bool Making(Clip& root);

/// Makes `job` on the root's worker and waits for it to end; false when it could not be posted.
bool MakeOnWorker(Clip& root, std::shared_ptr<MakeJob> job);

}  // namespace corvex
