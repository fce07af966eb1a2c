// EffectChain: the ordered effects of a clip's video or audio chain, with the one the page shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/clip_record.h"
#include "model/timed_object.h"

namespace corvex {

/// The effects of one chain, in the order they run. The worker reads chains without locks, so callers
/// hold the worker while a chain changes.
class EffectChain {
 public:
  int Count() const { return count_; }
  bool IsFull() const { return count_ >= kMaxEffects; }
  TimedObject* At(int i) const { return effects_[static_cast<std::size_t>(i)].get(); }
  /// The effect the page shows; nullptr for an empty chain.
  TimedObject* Current() const { return current_; }
  /// Makes the effect at `index` current; false when there is none.
  bool Select(int index);

  /// Appends `effect`; it becomes current when none is. False when the chain is full or nothing is given.
  bool Append(std::unique_ptr<TimedObject> effect);
  /// Moves the effect at `from` to `to`, keeping the order of the others.
  void Move(int from, int to);
  /// Takes the effect at `index` out and closes the gap; the first effect becomes current when the current
  /// one went. nullptr for an index outside the chain.
  std::unique_ptr<TimedObject> Remove(int index);
  /// Takes every effect out, leaving the chain empty, so nothing can meet a half-destroyed entry.
  std::array<std::unique_ptr<TimedObject>, kMaxEffects> TakeAll();
  /// The type of every effect, 0 after the last; what the clip record stores.
  void StoreTypes(std::int32_t (&types)[kMaxEffects]) const;

 private:
  int count_ = 0;
  TimedObject* current_ = nullptr;
  std::array<std::unique_ptr<TimedObject>, kMaxEffects> effects_;
};

}  // namespace corvex
