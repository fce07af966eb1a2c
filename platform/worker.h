// The background thread with a one-slot mailbox: preview frames, makes and playback run on it while the
// interface thread stays responsive.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace corvex {

/// Mailbox commands of the worker.
inline constexpr int kWorkerQuit = 1;
inline constexpr int kWorkerPreview = 3;
inline constexpr int kWorkerMake = 4;
inline constexpr int kWorkerPlayback = 5;

/// One thread that polls a one-slot mailbox every 20 ms and runs each command through its callback.
/// The mailbox and idle flag are the only shared state; posting twice before the thread wakes keeps only
/// the second command.
class Worker {
 public:
  using Callback = std::function<int(int command, void* context)>;

  Worker() = default;
  ~Worker() { Destroy(); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  /// Starts the thread below normal priority; false when no thread could be made (posting then works but
  /// nothing runs).
  bool Start(Callback callback, void* context);
  /// Stores a command, replacing one not yet taken; 0 while a quit is pending.
  int Post(int command);
  /// Waits (polling every 10 ms) until the thread is idle; 0 at once while a quit is pending.
  int WaitUntilIdle();
  /// Waits until idle, asks the thread to end and joins it.
  void Destroy();

  bool Running() const { return thread_.joinable(); }
  bool Idle() const { return idle_.load(std::memory_order_acquire) != 0; }
  int PendingCommand() const { return command_.load(std::memory_order_acquire); }
  /// Runs `hook` on the worker thread after it saw a command and before it takes it: tests post there to
  /// meet the moment a command arrives while another is being taken. Set before Start.
  void SetBeforeTakeForTesting(std::function<void()> hook) { before_take_ = std::move(hook); }

 private:
  void Loop();

  Callback callback_;
  std::function<void()> before_take_;
  void* context_ = nullptr;
  std::atomic<int> command_{0};
  std::atomic<int> idle_{1};
  std::thread thread_;
};

}  // namespace corvex
