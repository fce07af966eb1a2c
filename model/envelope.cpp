#include "model/envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/ids.h"
#include "model/clip.h"

namespace corvex {

namespace {

/// `x` held to [lo, hi] as evaluation holds it (no requirement that lo ≤ hi).
double Clamped(double x, double lo, double hi) {
  if (x > hi) return hi;
  if (x < lo) return lo;
  return x;
}

/// The release limit of a key `dt` ms after (before) one holding `p`: p − (hi − lo)·dt/R. Nothing when there
/// is no finite limit (R of 0 or less gives minus infinity, or not a number for keys at equal times).
bool ReleaseLimit(double p, double range, double dt, std::int32_t release_ms, double* limit) {
  if (release_ms <= 0) return false;
  const double f = p - range * dt / static_cast<double>(release_ms);
  if (!std::isfinite(f)) return false;
  *limit = f;
  return true;
}

bool IsSubClipOf(const Clip& arrangement, const Clip& sub) {
  return arrangement.IsContainer() && sub.Parent() == &arrangement;
}

bool EnvelopeHasKeys(const Clip& arrangement) {
  return arrangement.IsContainer() && arrangement.Envelope().KeyCount() > 0;
}

bool IsSubClipCommand(StringId command) {
  return command == kCmdToClipStrip || command == kCmdFromClipStrip || command == kCmdResetEnvelope;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Operations on keys

bool InvertKeys(Variable& v) {
  if (v.KeyCount() == 0) return false;
  const double lo = v.Minimum();
  const double hi = v.Maximum();
  for (int i = 0; i < v.KeyCount(); ++i) v.ChangeKeyValue(i, hi - (v.KeyAt(i).value - lo), true);
  return true;
}

bool RescaleKeys(Variable& v, double from_low, double from_high) {
  const double lo = v.Minimum();
  const double hi = v.Maximum();
  if (!(from_high > from_low) || !(hi > lo)) return false;
  const double scale = (hi - lo) / (from_high - from_low);
  for (int i = 0; i < v.KeyCount(); ++i) v.ChangeKeyValue(i, lo + (v.KeyAt(i).value - from_low) * scale, true);
  return true;
}

bool FullRange(Variable& v) {
  const int n = v.KeyCount();
  if (n == 0) return false;
  double a = v.Maximum();
  double b = v.Minimum();
  bool all_equal = true;
  for (int i = 0; i < n; ++i) {
    const double x = v.KeyAt(i).value;
    if (x < a) a = x;
    if (x > b) b = x;
    if (x != v.KeyAt(0).value) all_equal = false;
  }
  // Keys that all hold one value have no range to stretch, also when that value lies outside the bounds.
  if (all_equal || a >= b) return false;
  return RescaleKeys(v, a, b);
}

namespace {

/// Raises key `i` to the release limit set by its neighbour `from` (the key before it going forward, the
/// key after it going backward), when that limit lies above it. Without pending marks: not undone.
void ReleaseKey(Variable& v, int i, int from, std::int32_t release_ms) {
  const double lo = v.Minimum();
  const double hi = v.Maximum();
  const KeyFrame& neighbour = v.KeyAt(from);
  const KeyFrame& key = v.KeyAt(i);
  const double p = Clamped(neighbour.value, lo, hi);
  const double q = Clamped(key.value, lo, hi);
  const double dt = std::abs(static_cast<double>(key.time) - static_cast<double>(neighbour.time));
  double f = 0;
  if (ReleaseLimit(p, hi - lo, dt, release_ms, &f) && f > q) v.ChangeKeyValue(i, f, false);
}

}  // namespace

bool ForwardRelease(Variable& v, std::int32_t release_ms) {
  const int n = v.KeyCount();
  if (n == 0) return false;
  // In increasing order, so that a raised key limits the next one.
  for (int i = 1; i < n; ++i) ReleaseKey(v, i, i - 1, release_ms);
  return true;
}

bool BackwardRelease(Variable& v, std::int32_t release_ms) {
  const int n = v.KeyCount();
  if (n == 0) return false;
  for (int i = n - 2; i >= 0; --i) ReleaseKey(v, i, i + 1, release_ms);
  return true;
}

bool CopyKeys(const Variable& source, Variable& destination, std::int64_t offset, double from_low, double from_high) {
  if (source.KeyCount() == 0 || !(from_low < from_high)) return false;
  // The source's keys are taken first, so a variable copied onto itself is shifted and rescaled too.
  std::vector<KeyFrame> keys;
  keys.reserve(static_cast<std::size_t>(source.KeyCount()));
  for (int i = 0; i < source.KeyCount(); ++i) keys.push_back(source.KeyAt(i));
  destination.ClearKeys();
  for (const KeyFrame& key : keys) {
    const std::int64_t t = static_cast<std::int64_t>(key.time) + offset;
    if (t < 0 || t > std::numeric_limits<std::int32_t>::max()) continue;
    destination.SetKey(static_cast<std::int32_t>(t), key.value);
  }
  RescaleKeys(destination, from_low, from_high);
  return true;
}

std::int32_t DragReleaseTime(std::int32_t strip_span_ms, std::int64_t dx, std::int32_t strip_width) {
  if (strip_width <= 0 || strip_span_ms <= 0) return 0;
  // |dx| held to the 32-bit range first, so that neither the sign change nor the product can overflow.
  constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max();
  const std::int64_t distance = dx < -kLongest ? kLongest : dx < 0 ? -dx : std::min(dx, kLongest);
  const std::int64_t r = static_cast<std::int64_t>(strip_span_ms) * distance / strip_width;
  return static_cast<std::int32_t>(std::min<std::int64_t>(r, std::numeric_limits<std::int32_t>::max()));
}

// ---------------------------------------------------------------------------------------------------------
// The selected variable of a page

const VariableSet* ShownVariables(const Clip& clip) {
  switch (clip.EffectPanel()) {
    case 1:
    case 2: {
      const TimedObject* effect = clip.Effects(clip.EffectPanel() == 2).Current();
      return effect ? &effect->Variables() : nullptr;
    }
    default: return &clip.Variables();
  }
}

const Variable* SelectedVariable(const Clip& clip) {
  const VariableSet* set = ShownVariables(clip);
  if (!set || set->CurrentVariable() == 0) return nullptr;
  const Variable* v = set->ById(set->CurrentVariable());
  return v && !IsHiddenKind(v->Kind()) ? v : nullptr;
}

Variable* SelectedVariable(Clip& clip) {
  return const_cast<Variable*>(SelectedVariable(static_cast<const Clip&>(clip)));
}

std::int64_t ArrangementOffset(const Clip& arrangement, const Clip& sub) {
  return static_cast<std::int64_t>(arrangement.CurrentTime()) - sub.CurrentTime();
}

// ---------------------------------------------------------------------------------------------------------
// Commands

bool IsEnvelopeCommand(StringId command) {
  switch (command) {
    case kCmdGetAudioEnvelope:
    case kCmdInvert:
    case kCmdToClipStrip:
    case kCmdFromClipStrip:
    case kCmdForwardRelease:
    case kCmdBackwardRelease:
    case kCmdBidirectionalRelease:
    case kCmdFullRange:
    case kCmdResetEnvelope: return true;
    default: return false;
  }
}

bool SubClipCommandOffered(const Clip& arrangement, const Clip& sub, StringId command) {
  if (!IsSubClipCommand(command) || !IsSubClipOf(arrangement, sub)) return false;
  const Variable* selected = SelectedVariable(sub);
  if (!selected) return false;
  switch (command) {
    case kCmdToClipStrip: return selected->KeyCount() > 0;
    case kCmdFromClipStrip: return EnvelopeHasKeys(arrangement);
    default: return true;  // Reset Envelope
  }
}

bool EnvelopeCommandOffered(const Clip& arrangement, StringId command) {
  if (!arrangement.IsContainer()) return false;
  switch (command) {
    case kCmdInvert:
    case kCmdFullRange:
    case kCmdForwardRelease:
    case kCmdBackwardRelease:
    case kCmdBidirectionalRelease: return EnvelopeHasKeys(arrangement);
    case kCmdGetAudioEnvelope: {
      const Clip* current = arrangement.CurrentClip();
      return current && current->HasSound();
    }
    case kCmdToClipStrip:
    case kCmdFromClipStrip:
    case kCmdResetEnvelope: {
      const Clip* current = arrangement.CurrentClip();
      return current && SubClipCommandOffered(arrangement, *current, command);
    }
    default: return false;
  }
}

std::vector<StringId> EnvelopeMenuCommands(const Clip& arrangement) {
  std::vector<StringId> menu;
  for (StringId c : {kCmdInvert, kCmdFullRange, kCmdGetAudioEnvelope}) {
    if (EnvelopeCommandOffered(arrangement, c)) menu.push_back(c);
  }
  return menu;
}

std::vector<StringId> ReleaseMenuCommands(const Clip& arrangement) {
  std::vector<StringId> menu;
  for (StringId c : {kCmdForwardRelease, kCmdBackwardRelease, kCmdBidirectionalRelease}) {
    if (EnvelopeCommandOffered(arrangement, c)) menu.push_back(c);
  }
  return menu;
}

std::vector<StringId> SubClipMenuCommands(const Clip& arrangement, const Clip& sub) {
  std::vector<StringId> menu;
  for (StringId c : {kCmdFromClipStrip, kCmdToClipStrip, kCmdResetEnvelope}) {
    if (SubClipCommandOffered(arrangement, sub, c)) menu.push_back(c);
  }
  return menu;
}

bool RunSubClipCommand(Clip& arrangement, Clip& sub, StringId command) {
  if (!SubClipCommandOffered(arrangement, sub, command)) return false;
  Variable& selected = *SelectedVariable(sub);
  Variable& envelope = arrangement.Envelope();
  const std::int64_t d = ArrangementOffset(arrangement, sub);
  switch (command) {
    case kCmdToClipStrip: CopyKeys(selected, envelope, d, selected.Minimum(), selected.Maximum()); break;
    case kCmdFromClipStrip:
      // The worker reads the sub-clip's variables while it composes: it waits while their keys change.
      arrangement.Hold();
      CopyKeys(envelope, selected, -d, std::min(envelope.Minimum(), envelope.Maximum()),
               std::max(envelope.Minimum(), envelope.Maximum()));
      arrangement.Release();
      sub.SetPending(true);
      break;
    default:  // Reset Envelope
      arrangement.Hold();
      if (ShownVariables(sub) == &sub.Variables() && selected.Id() == kVarClipTimeMapper) {
        sub.ResetTimeMapper();
      } else {
        selected.ClearKeys();
      }
      arrangement.Release();
      sub.SetPending(true);
      break;
  }
  arrangement.SetPending(true);
  return true;
}

bool RunEnvelopeCommand(Clip& arrangement, StringId command, std::int32_t release_ms) {
  if (!EnvelopeCommandOffered(arrangement, command)) return false;
  Variable& envelope = arrangement.Envelope();
  switch (command) {
    case kCmdInvert:
      InvertKeys(envelope);
      arrangement.SetPending(true);
      return true;
    case kCmdFullRange:
      if (FullRange(envelope)) arrangement.SetPending(true);
      return true;
    case kCmdGetAudioEnvelope: {
      const auto hear = Factories().audio_envelope;
      if (!hear || !hear(arrangement)) return false;
      arrangement.SetPending(true);
      return true;
    }
    // The releases are not part of the undo step: they leave no pending marks.
    case kCmdForwardRelease: return ForwardRelease(envelope, release_ms);
    case kCmdBackwardRelease: return BackwardRelease(envelope, release_ms);
    case kCmdBidirectionalRelease: ForwardRelease(envelope, release_ms); return BackwardRelease(envelope, release_ms);
    default: return RunSubClipCommand(arrangement, *arrangement.CurrentClip(), command);
  }
}

}  // namespace corvex
