#include "export/make_job.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/worker.h"

namespace corvex {

namespace {

/// How often a caller waiting for a make looks whether it has ended.
constexpr std::chrono::milliseconds kMakeWaitStep{10};

/// The job each root's worker is about to take. A root makes one thing at a time, so one slot per root.
std::mutex& PendingLock() {
  static std::mutex lock;
  return lock;
}
std::map<const Clip*, std::shared_ptr<MakeJob>>& Pending() {
  static std::map<const Clip*, std::shared_ptr<MakeJob>> jobs;
  return jobs;
}

std::shared_ptr<MakeJob> TakePending(const Clip& root) {
  std::lock_guard<std::mutex> hold(PendingLock());
  auto found = Pending().find(&root);
  if (found == Pending().end()) return nullptr;
  std::shared_ptr<MakeJob> job = std::move(found->second);
  Pending().erase(found);
  return job;
}

void RunPendingMake(Clip& root) {
  std::shared_ptr<MakeJob> job = TakePending(root);
  if (job && job->writer) {
    job->outcome = RunMake(root, *job->writer, job->request, &root.StopFlag());
  } else if (job) {
    job->outcome.reason = "no writer was chosen";
  }
  if (job && job->finished) job->finished(*job);
  root.BusyBits().fetch_and(~kBusyMaking);
}

}  // namespace

void RegisterMakeJob() {
  Jobs().make = RunPendingMake;
}

bool Making(Clip& root) {
  return (root.BusyBits().load() & kBusyMaking) != 0;
}

bool PostMake(Clip& root, std::shared_ptr<MakeJob> job) {
  if (!job || Making(root)) return false;
  {
    std::lock_guard<std::mutex> hold(PendingLock());
    Pending()[&root] = std::move(job);
  }
  if (root.PostBusyCommand(kWorkerMake, kBusyMaking)) return true;
  TakePending(root);
  return false;
}

bool MakeOnWorker(Clip& root, std::shared_ptr<MakeJob> job) {
  if (!PostMake(root, std::move(job))) return false;
  // The worker clears the busy bit after the job ended; the mailbox is polled the same way.
  while (Making(root)) std::this_thread::sleep_for(kMakeWaitStep);
  return true;
}

}  // namespace corvex
