#include "export/make_job.h"

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/worker.h"

namespace corvex {

namespace {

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
  Worker* worker = root.GetWorker();
  if (!worker || !worker->Running() || !job || Making(root)) return false;
  if (!worker->WaitUntilIdle()) return false;
  root.StopFlag().store(0);
  {
    std::lock_guard<std::mutex> hold(PendingLock());
    Pending()[&root] = std::move(job);
  }
  root.BusyBits().fetch_or(kBusyMaking);
  if (!worker->Post(kWorkerMake)) {
    root.BusyBits().fetch_and(~kBusyMaking);
    TakePending(root);
    return false;
  }
  return true;
}

bool MakeOnWorker(Clip& root, std::shared_ptr<MakeJob> job) {
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> done = ended->get_future();
  auto then = std::move(job->finished);
  job->finished = [ended, then](const MakeJob& made) {
    if (then) then(made);
    ended->set_value();
  };
  if (!PostMake(root, job)) return false;
  done.wait();
  // The worker clears the busy bit right after the job tells it ended.
  while (Making(root)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

}  // namespace corvex
