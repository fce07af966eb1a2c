/*
 * Checks Worker, a thread that runs one callback with a fixed context for each posted command. Its
 * mailbox holds a single pending command, so a post made before the thread takes the previous one
 * replaces it. Start must come before posts are run. WaitUntilIdle blocks until nothing is pending
 * or running and returns 1, or 0 once quit is pending. Destroy stops the thread and may be called
 * again.
 */
#include "platform/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace corvex {
namespace {

TEST(Worker, RunsPostedCommandsAndWaitsUntilIdle) {
  std::mutex m;
  std::vector<int> seen;
  Worker w;
  ASSERT_TRUE(w.Start(
      [&](int command, void* context) {
        EXPECT_EQ(context, &m);
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(command);
        return 1;
      },
      &m));
  // Post answers 1 when the command is accepted, and the context given to Start reaches every
  // call.
  EXPECT_EQ(w.Post(3), 1);
  EXPECT_EQ(w.WaitUntilIdle(), 1);
  EXPECT_EQ(w.PendingCommand(), 0);
  EXPECT_EQ(w.Post(4), 1);
  EXPECT_EQ(w.WaitUntilIdle(), 1);
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

TEST(Worker, ASecondPostBeforeTheThreadWakesReplacesTheFirst) {
  std::atomic<int> runs{0};
  std::atomic<int> last{0};
  std::atomic<bool> release{false};
  Worker w;
  w.Start(
      [&](int command, void*) {
        if (command == 7) {
          while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        last.store(command);
        runs.fetch_add(1);
        return 1;
      },
      nullptr);
  w.Post(7);  // keeps the thread busy while the next two are posted
  while (w.Idle() || w.PendingCommand() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  w.Post(3);
  // The thread is still blocked in command 7, so 5 overwrites 3 and only two commands ever run.
  w.Post(5);
  release.store(true);
  w.WaitUntilIdle();
  EXPECT_EQ(runs.load(), 2);
  EXPECT_EQ(last.load(), 5);
}

TEST(Worker, ACommandPostedWhileAnotherIsTakenRunsOnce) {
  std::mutex m;
  std::vector<int> seen;
  Worker w;
  std::atomic<bool> posted{false};
  // The moment between seeing command 3 and taking it: command 4 arrives.
  w.SetBeforeTakeForTesting([&] {
    if (!posted.exchange(true)) w.Post(4);
  });
  ASSERT_TRUE(w.Start(
      [&](int command, void*) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(command);
        return 1;
      },
      nullptr));
  w.Post(3);
  ASSERT_EQ(w.WaitUntilIdle(), 1);
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(seen, std::vector<int>{4});  // the newer command replaced the older one and ran once
  EXPECT_EQ(w.PendingCommand(), 0);
}

TEST(Worker, EveryPostedCommandRunsAtMostOnceAndTheLastOneRuns) {
  // Commands posted while the worker takes one must neither run twice nor stay behind.
  std::mutex m;
  std::vector<int> seen;
  Worker w;
  ASSERT_TRUE(w.Start(
      [&](int command, void*) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(command);
        return 1;
      },
      nullptr));
  constexpr int kFirst = 100;
  constexpr int kCount = 3000;
  // Many of these posts replace one another. The checks below require strictly increasing runs, so
  // nothing runs twice or after a newer command, and the last post always runs.
  for (int c = kFirst; c < kFirst + kCount; ++c) {
    w.Post(c);
    if (c % 7 == 0) std::this_thread::yield();
  }
  ASSERT_EQ(w.WaitUntilIdle(), 1);
  std::lock_guard<std::mutex> lock(m);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), kFirst + kCount - 1);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]) << "ran twice or out of order";
}

TEST(Worker, PostingWhileQuitIsPendingIsRefused) {
  Worker w;  // never started: the mailbox still answers
  // Once quit is pending, further posts answer 0 and WaitUntilIdle returns 0 instead of waiting.
  EXPECT_EQ(w.Post(kWorkerQuit), 1);
  EXPECT_EQ(w.Post(3), 0);
  EXPECT_EQ(w.WaitUntilIdle(), 0);
}

TEST(Worker, DestroyWaitsForTheRunningCommand) {
  std::atomic<bool> finished{false};
  auto w = std::make_unique<Worker>();
  w->Start(
      [&](int, void*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        finished.store(true);
        return 1;
      },
      nullptr);
  w->Post(4);
  while (w->Idle() && w->PendingCommand() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The test expects the 60 ms command to have finished by the time Destroy returns, and the
  // thread to be stopped.
  w->Destroy();
  EXPECT_TRUE(finished.load());
  EXPECT_FALSE(w->Running());
  w->Destroy();  // twice is harmless
}

}  // namespace
}  // namespace corvex
