#include "platform/worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace corvex {

namespace {
constexpr auto kPollCommand = std::chrono::milliseconds(20);
constexpr auto kPollIdle = std::chrono::milliseconds(10);
}  // namespace

bool Worker::Start(Callback callback, void* context) {
  if (thread_.joinable()) return true;
  callback_ = std::move(callback);
  context_ = context;
  command_.store(0);
  idle_.store(1);
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (...) {
    return false;
  }
  return true;
}

void Worker::Loop() {
  // Below normal priority: the interface thread must stay responsive while a frame renders.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
  for (;;) {
    idle_.store(1, std::memory_order_release);
    int command = 0;
    while ((command = command_.load(std::memory_order_acquire)) == 0) std::this_thread::sleep_for(kPollCommand);
    idle_.store(0, std::memory_order_release);
    if (before_take_) before_take_();
    // Take the command and empty the mailbox in one step: a command posted meanwhile is the one taken, and
    // runs once; a quit stays in the mailbox for everyone to see.
    command = command_.exchange(0, std::memory_order_acq_rel);
    if (command == kWorkerQuit) {
      command_.store(kWorkerQuit, std::memory_order_release);
      return;
    }
    if (command != 0 && callback_) callback_(command, context_);
  }
}

int Worker::Post(int command) {
  int current = command_.load(std::memory_order_acquire);
  do {
    if (current == kWorkerQuit) return 0;
  } while (!command_.compare_exchange_weak(current, command, std::memory_order_acq_rel));
  return 1;
}

int Worker::WaitUntilIdle() {
  for (;;) {
    if (command_.load(std::memory_order_acquire) == kWorkerQuit) return 0;
    // Idle with an empty mailbox: a command posted but not yet taken would otherwise slip past.
    if (!thread_.joinable() ||
        (idle_.load(std::memory_order_acquire) != 0 && command_.load(std::memory_order_acquire) == 0)) {
      return 1;
    }
    std::this_thread::sleep_for(kPollIdle);
  }
}

void Worker::Destroy() {
  if (!thread_.joinable()) return;
  WaitUntilIdle();
  command_.store(kWorkerQuit, std::memory_order_release);
  thread_.join();
}

}  // namespace corvex
