// A host window that records what the page logic asks of it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/host_window.h"

namespace corvex::test {

/// Records captures, redraws, timers and the quit code; client size and pointer are set by the test.
class FakeWindow : public HostWindow {
 public:
  // 640×480 unless a test asks otherwise; the page follows these sizes.
  explicit FakeWindow(int width = 640, int height = 480);

  Rect ClientRect() const override { return Rect{0, 0, width_, height_}; }
  PageSurface& Page() override;
  void Redraw() override { ++redraws; }
  void UpdateNow() override { ++updates; }
  // Guarded by posted_mutex because a worker-thread playback can post while the test reads
  // PostedCount.
  void PostMessage(std::uint32_t message, WParam, LParam) override {
    std::lock_guard<std::mutex> lock(posted_mutex);
    posted.push_back(message);
  }
  std::size_t PostedCount() {
    std::lock_guard<std::mutex> lock(posted_mutex);
    return posted.size();
  }
  void SetCapture() override {
    captured = true;
    ++captures;
  }
  void ReleaseCapture() override {
    captured = false;
    ++releases;
  }
  bool HasCapture() const override { return captured; }
  void SetCursor(CursorShape shape) override { cursor = shape; }
  bool StartTimer(int id, int period_ms) override {
    timers[id] = period_ms;
    return true;
  }
  void StopTimer(int id) override { timers.erase(id); }
  void PostQuit(int code) override { quit_code = code; }
  bool IsMinimised() const override { return minimised; }
  Point CursorClientPos() const override { return cursor_pos; }
  void ShowMaximised() override { shown = true; }
  void ShowNormal() override { shown_normal = true; }
  WindowPlacement Placement() const override { return placement; }
  void Destroy() override { destroyed = true; }
  std::string Title() const override { return title; }
  void SetUserData(void* data) override { user_data = data; }
  void* UserData() const override { return user_data; }

  // Changes only the recorded size; ClientRect answers it at once, and the page surface is resized
  // on the next Page() call.
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  std::mutex posted_mutex;
  std::vector<std::uint32_t> posted;
  int redraws = 0;
  int updates = 0;
  int captures = 0;
  int releases = 0;
  bool captured = false;
  CursorShape cursor = CursorShape::kArrow;
  std::map<int, int> timers;
  // Stays -12345 until PostQuit records a code.
  int quit_code = -12345;
  bool minimised = false;
  Point cursor_pos;
  bool shown = false;
  bool shown_normal = false;
  WindowPlacement placement;  ///< what Placement() answers
  bool destroyed = false;
  std::string title;
  void* user_data = nullptr;

 private:
  // Private so the size changes only through Resize, which keeps Page() and ClientRect in step.
  int width_;
  int height_;
  PageSurface page_;
};

}  // namespace corvex::test
