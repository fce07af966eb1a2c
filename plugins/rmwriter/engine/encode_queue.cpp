/*
 * Runs an encoder on one worker thread. Push prepares a sample on the caller's thread and appends
 * it to `waiting_`; Run encodes the samples in order and parks them in `spare_` so their buffers
 * are reused. One mutex and one condition variable guard all shared state, and the first failure
 * is kept in `failed_` and `error_`.
 */
#include "encode_queue.h"

#include <utility>

namespace corvex::rm {

EncodeQueue::~EncodeQueue() {
  Drop();
}

void EncodeQueue::Start(RmEncoder& encoder) {
  // Ends any earlier run first.
  Drop();
  encoder_ = &encoder;
  stopping_ = false;
  drain_ = true;
  failed_ = false;
  error_.clear();
  thread_ = std::thread([this] { Run(); });
}

bool EncodeQueue::Push(bool video, const std::uint8_t* data, std::size_t size, std::uint32_t time_ms,
                       std::string& error) {
  std::unique_lock lock(mutex_);
  // Waits for room below kDepth; a failure wakes it too, so the caller hears of the failure at
  // once.
  changed_.wait(lock, [this] { return waiting_.size() < kDepth || failed_; });
  if (failed_ || !thread_.joinable()) {
    error = error_;
    return false;
  }
  Sample sample;
  if (!spare_.empty()) {
    sample = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  // Outside the lock, so that the encoding thread is not held up: a picture is converted here, on the
  // caller's thread, which has just written it and so finds it in its cache; sound is copied.
  sample.video = video;
  sample.time_ms = time_ms;
  if (video) {
    std::string why;
    if (!encoder_->ConvertPicture(data, size, sample.picture, why)) {
      lock.lock();
      spare_.push_back(std::move(sample));
      error = why;
      return false;
    }
  } else {
    sample.bytes.assign(data, data + size);
  }
  lock.lock();
  waiting_.push_back(std::move(sample));
  changed_.notify_all();
  return true;
}

void EncodeQueue::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    // An empty queue here can only mean stopping. Drop also stops with samples still waiting, and
    // Stop clears those after the join.
    if (waiting_.empty() || (stopping_ && !drain_)) break;
    Sample sample = std::move(waiting_.front());
    waiting_.pop_front();
    // After a failure, samples are still taken off without being encoded, so blocked Push calls
    // get room.
    const bool skip = failed_;
    lock.unlock();
    bool ok = true;
    if (!skip) {
      ok = sample.video ? encoder_->EncodePicture(sample.picture.get(), sample.time_ms)
                        : encoder_->WriteAudio(sample.bytes.data(), sample.bytes.size(), sample.time_ms);
    }
    lock.lock();
    if (!ok && !failed_) {
      failed_ = true;
      error_ = encoder_->error();
    }
    spare_.push_back(std::move(sample));
    changed_.notify_all();
  }
}

void EncodeQueue::Stop(bool drain) {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    drain_ = drain;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  waiting_.clear();
}

bool EncodeQueue::Finish(std::string& error) {
  Stop(true);
  error = error_;
  return !failed_;
}

void EncodeQueue::Drop() {
  Stop(false);
}

}  // namespace corvex::rm
