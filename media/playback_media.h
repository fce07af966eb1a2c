// The player's view of a media file: the readers the import uses (AVI, wave, movie) behind the platform's
// PlaybackMedia, with the sound turned into 16-bit stereo at 44,100 Hz.
#pragma once

#include <memory>
#include <string>

#include "model/media_parts.h"
#include "platform/media_player.h"

namespace corvex {

/// `source` as the player reads it; nullptr when it is null or has neither pictures nor usable sound.
std::unique_ptr<PlaybackMedia> PlaybackMediaOf(std::unique_ptr<MediaSource> source);
/// Opens `path` with the first reader that accepts it, in the import's order; nullptr when none does.
std::unique_ptr<PlaybackMedia> OpenPlaybackMedia(const std::string& path);
/// Makes OpenPlaybackMedia the players' opener.
void RegisterPlaybackMedia();

}  // namespace corvex
