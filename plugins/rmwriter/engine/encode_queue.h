// Encoding beside the caller: samples are copied into a short queue and encoded on a thread of the engine,
// so that the program composes the next picture while the last one is encoded. A failure is kept and
// reported by the next call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rm_encoder.h"

namespace corvex::rm {

class EncodeQueue {
 public:
  /// Samples waiting at most: enough to keep both sides busy while memory stays a few pictures.
  static constexpr std::size_t kDepth = 3;

  EncodeQueue() = default;
  ~EncodeQueue();
  EncodeQueue(const EncodeQueue&) = delete;
  EncodeQueue& operator=(const EncodeQueue&) = delete;

  /// Starts the thread that feeds `encoder`, which is open and stays the queue's until Finish or Drop.
  void Start(RmEncoder& encoder);
  /// Copies one sample in, waiting while the queue is full. False when an earlier sample failed, with
  /// `error` saying why.
  bool Push(bool video, const std::uint8_t* data, std::size_t size, std::uint32_t time_ms, std::string& error);
  /// Encodes what is waiting and stops the thread. False when any sample failed.
  bool Finish(std::string& error);
  /// Stops the thread and throws away what is waiting.
  void Drop();

 private:
  struct Sample {
    bool video = false;
    /// Sound, as it came.
    std::vector<std::uint8_t> bytes;
    /// A picture, converted for the encoder; kept with the sample so that its frame is used again.
    PictureFrame picture;
    std::uint32_t time_ms = 0;
  };
  void Run();
  void Stop(bool drain);

  RmEncoder* encoder_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Sample> waiting_;
  /// Emptied samples, kept so that their buffers are reused.
  std::vector<Sample> spare_;
  bool stopping_ = false;
  bool drain_ = true;
  bool failed_ = false;
  std::string error_;
};

}  // namespace corvex::rm
