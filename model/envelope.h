// Envelope operations: plain functions that reshape the keys of one variable (invert, stretch to
// the full range, releases) and copy keys between variables with a time shift and a rescaling; and the
// envelope commands of an arrangement with the conditions under which they are offered.
#pragma once

#include <cstdint>
#include <vector>

#include "app/string_table.h"
#include "model/variable.h"

namespace corvex {

class Clip;

// ---------------------------------------------------------------------------------------------------------
// Operations on the keys of one variable, with bounds lo = minimum and hi = maximum

/// Mirrors every key value in the range: v = hi − (v − lo). A recorded change (Undo restores it). False when
/// the variable has no keys.
bool InvertKeys(Variable& v);
/// Stretches the key values so the smallest becomes lo and the largest hi (the search for them starts from
/// the smallest at hi and the largest at lo). A recorded change. False, with nothing changed, when the
/// variable has no keys, when all its keys hold the same value, or when hi is not above lo.
bool FullRange(Variable& v);
/// Maps every key value linearly from [from_low, from_high] to [lo, hi]: v = lo + (v − a)·(hi − lo)/(b − a).
/// A recorded change. Only when from_high > from_low and hi > lo; false otherwise, with nothing changed.
bool RescaleKeys(Variable& v, double from_low, double from_high);
/// Lets the values fall by at most the full range hi − lo per `release_ms` going forward in time: a key lower
/// than that limit from its predecessor is raised to it. Keys change without being recorded, so Undo keeps
/// them. A release time of 0 (or less) changes nothing. False when the variable has no keys.
bool ForwardRelease(Variable& v, std::int32_t release_ms);
/// The same going backward in time: limits how fast the values may rise before a peak.
bool BackwardRelease(Variable& v, std::int32_t release_ms);
/// Replaces the keys of `destination` by those of `source`, each moved by `offset` ms (keys that would fall
/// before time 0, or beyond the last time a key can hold, are dropped), then rescales them from
/// [from_low, from_high] to the destination's own range. The new keys are added since the last commit, so
/// Undo removes them (the removed old keys do not come back). False, with nothing changed, when the source
/// has no keys or from_low is not below from_high.
bool CopyKeys(const Variable& source, Variable& destination, std::int64_t offset, double from_low, double from_high);

/// The release time of a drag on the envelope strip: R = (T × |dx|) / W in integer arithmetic, where dx is the
/// drag's horizontal distance and W the strip's width in pixels and T the time the strip's full width stands
/// for. 0 for a strip without width; at most the largest 32-bit time.
std::int32_t DragReleaseTime(std::int32_t strip_span_ms, std::int64_t dx, std::int32_t strip_width);

// ---------------------------------------------------------------------------------------------------------
// The envelope commands of an arrangement
//
// On the envelope's context menu: 174 "Invert" and 180 "Full Range" when the envelope has keys, 173 "Get Audio
// Envelope" when the arrangement's current clip has sound. After a horizontal drag on the envelope strip: 177
// "Forward Release", 178 "Backward Release" and 179 "Bidirectional Release" when the envelope has keys. On
// the context menu of a sub-clip: 176 "From Clip Strip" when the envelope has keys, 175 "To Clip Strip" when
// the sub-clip's selected variable has keys, and 208 "Reset Envelope"; all three need a selected variable.

/// The variable set a clip's page shows: its own (effect panel 0), its current audio effect's (1) or its
/// current video effect's (2); nullptr when that chain has no current effect.
const VariableSet* ShownVariables(const Clip& clip);
/// The selected variable of a clip's page: the current variable of the set its page shows, never one of a
/// hidden kind; nullptr when there is none.
const Variable* SelectedVariable(const Clip& clip);
Variable* SelectedVariable(Clip& clip);
/// The time offset between an arrangement and its sub-clip: the arrangement's current time − the sub-clip's
/// (adding it to a sub-clip time gives the arrangement time).
std::int64_t ArrangementOffset(const Clip& arrangement, const Clip& sub);

/// True for the nine envelope commands (173–180, 208).
bool IsEnvelopeCommand(StringId command);
/// Whether `command` is offered on `arrangement` now. The sub-clip commands (175, 176, 208) are asked for the
/// arrangement's current clip.
bool EnvelopeCommandOffered(const Clip& arrangement, StringId command);
/// Whether a sub-clip command (175, 176, 208) is offered for `sub`, a sub-clip of `arrangement`.
bool SubClipCommandOffered(const Clip& arrangement, const Clip& sub, StringId command);
/// The envelope's context menu: those of 174, 180, 173 that are offered, in that order.
std::vector<StringId> EnvelopeMenuCommands(const Clip& arrangement);
/// The release menu after a drag: 177, 178, 179 when offered, else nothing.
std::vector<StringId> ReleaseMenuCommands(const Clip& arrangement);
/// The envelope part of a sub-clip's context menu: those of 176, 175, 208 that are offered, in that order.
std::vector<StringId> SubClipMenuCommands(const Clip& arrangement, const Clip& sub);

/// Runs envelope command `command` on `arrangement` when it is offered: the sub-clip commands act on the
/// arrangement's current clip, the releases (177–179) use `release_ms`. True when the command was offered and
/// done, also when its operation found nothing to change (a release of 0 ms, Full Range of keys that all hold
/// one value); false when it was not offered or could not run ("Get Audio Envelope" without a renderer to hear
/// the sound, or while a make runs). Undoable changes mark the arrangement (and a changed sub-clip) pending.
bool RunEnvelopeCommand(Clip& arrangement, StringId command, std::int32_t release_ms = 0);
/// Runs a sub-clip command (175, 176, 208) for `sub` when it is offered; true when offered and done.
bool RunSubClipCommand(Clip& arrangement, Clip& sub, StringId command);

}  // namespace corvex
