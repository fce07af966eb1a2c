#include "platform/row_slicer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvex {

namespace {

/// Rows below this many run on the caller: handing them out costs more than they do.
constexpr int kMinRowsToSplit = 32;
constexpr int kMaxThreads = 8;

/// Helper threads that wait for work; each call hands every helper one slice and waits for all.
class Pool {
 public:
  ~Pool() { Resize(1); }

  void Resize(int threads) {
    threads = std::clamp(threads, 1, kMaxThreads);
    std::lock_guard<std::mutex> busy(busy_);
    if (threads == threads_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      ++generation_;
    }
    wake_.notify_all();
    for (auto& t : helpers_) t.join();
    helpers_.clear();
    quit_ = false;
    threads_ = threads;
    // A new helper starts from the present generation: the ones before it (the last call, the quit just
    // sent to the old helpers) are not work for it.
    const std::uint64_t start = generation_;
    for (int i = 1; i < threads; ++i) helpers_.emplace_back([this, i, start] { Loop(i, start); });
  }

  int Threads() const { return threads_; }

  void Run(int begin, int end, RowKernel kernel, void* context) {
    const int rows = end - begin;
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock() || threads_ == 1 || rows < kMinRowsToSplit) {
      kernel(context, begin, end);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      kernel_ = kernel;
      context_ = context;
      begin_ = begin;
      end_ = end;
      pending_.store(threads_ - 1, std::memory_order_relaxed);
      ++generation_;
    }
    wake_.notify_all();
    const auto [y0, y1] = Slice(0);
    kernel(context, y0, y1);
    // The helpers' slices take about as long as ours: wait briefly by spinning, then sleep.
    for (int spin = 0; pending_.load(std::memory_order_acquire) != 0; ++spin) {
      if (spin > 4000) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return pending_.load(std::memory_order_acquire) == 0; });
        break;
      }
      std::this_thread::yield();
    }
  }

 private:
  std::pair<int, int> Slice(int index) const {
    const int rows = end_ - begin_;
    const int y0 = begin_ + rows * index / threads_;
    const int y1 = begin_ + rows * (index + 1) / threads_;
    return {y0, y1};
  }

  void Loop(int index, std::uint64_t seen) {
    for (;;) {
      RowKernel kernel;
      void* context;
      std::pair<int, int> slice;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        if (quit_) return;
        kernel = kernel_;
        context = context_;
        slice = Slice(index);
      }
      kernel(context, slice.first, slice.second);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_one();
      }
    }
  }

  std::mutex busy_;  // held by the one caller whose rows the helpers work on
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> helpers_;
  int threads_ = 1;
  bool quit_ = false;
  std::uint64_t generation_ = 0;
  RowKernel kernel_ = nullptr;
  void* context_ = nullptr;
  int begin_ = 0;
  int end_ = 0;
  std::atomic<int> pending_{0};
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

void SetRenderThreads(int threads) {
  ThePool().Resize(threads);
}
int RenderThreads() {
  return ThePool().Threads();
}
void RunRows(int begin, int end, RowKernel kernel, void* context) {
  ThePool().Run(begin, end, kernel, context);
}

}  // namespace corvex
