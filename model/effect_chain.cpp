/*
 * Holds up to kMaxEffects owned effects in the first count_ slots, in run order, plus a non-owning
 * pointer to the current one. Remove and TakeAll reset that pointer when its effect leaves the
 * chain.
 */
#include "model/effect_chain.h"

#include <utility>

namespace corvex {

bool EffectChain::Select(int index) {
  if (index < 0 || index >= count_) return false;
  current_ = At(index);
  return true;
}

bool EffectChain::Append(std::unique_ptr<TimedObject> effect) {
  if (IsFull() || !effect) return false;
  TimedObject* e = effect.get();
  // The post-increment stores the effect in the old last-plus-one slot.
  effects_[static_cast<std::size_t>(count_++)] = std::move(effect);
  if (!current_) current_ = e;
  return true;
}

void EffectChain::Move(int from, int to) {
  if (from < 0 || from >= count_ || to < 0 || to >= count_ || from == to) return;
  auto moving = std::move(effects_[static_cast<std::size_t>(from)]);
  const int step = from < to ? 1 : -1;
  // Example: moving from 1 to 3 fills slot 1 from 2 and slot 2 from 3, then puts the moved effect
  // in slot 3. current_ follows the effect, not the slot.
  for (int i = from; i != to; i += step) {
    effects_[static_cast<std::size_t>(i)] = std::move(effects_[static_cast<std::size_t>(i + step)]);
  }
  effects_[static_cast<std::size_t>(to)] = std::move(moving);
}

std::unique_ptr<TimedObject> EffectChain::Remove(int index) {
  if (index < 0 || index >= count_) return nullptr;
  auto owned = std::move(effects_[static_cast<std::size_t>(index)]);
  for (int i = index; i + 1 < count_; ++i) {
    effects_[static_cast<std::size_t>(i)] = std::move(effects_[static_cast<std::size_t>(i + 1)]);
  }
  --count_;
  // The comparison uses owned before it is handed back.
  if (current_ == owned.get()) current_ = count_ > 0 ? At(0) : nullptr;
  return owned;
}

std::array<std::unique_ptr<TimedObject>, kMaxEffects> EffectChain::TakeAll() {
  std::array<std::unique_ptr<TimedObject>, kMaxEffects> taken;
  std::swap(taken, effects_);
  count_ = 0;
  current_ = nullptr;
  return taken;
}

void EffectChain::StoreTypes(std::int32_t (&types)[kMaxEffects]) const {
  // Unused slots are written as 0.
  for (int i = 0; i < kMaxEffects; ++i) types[i] = i < count_ ? At(i)->Type() : 0;
}

}  // namespace corvex
