// The commands on a clip's effect chains: the Add Video Effect and Add Audio Effect menus and the context
// menu of a chain entry.
#pragma once

#include <vector>

#include "platform/dialogs.h"

namespace corvex {

class Clip;

/// The Add Effect menu of a chain: the video catalogue by submenu (the root's master chain without the
/// types that act on a clip's own picture only), or the audio catalogue.
std::vector<MenuItem> AddEffectMenu(bool video, bool root);
/// Offers the catalogue unless the chain is full, and appends the chosen effect as the current one.
/// Returns 0x80, also when nothing was added.
int AddEffect(Clip& clip, bool video);

/// The context menu of the chain entry `index` of `count`.
std::vector<MenuItem> EffectChainEntryMenu(int index, int count);
/// Makes the entry current, offers its context menu and moves or deletes it as chosen; returns result flags.
int EffectChainMenu(Clip& clip, bool video, int index);

}  // namespace corvex
