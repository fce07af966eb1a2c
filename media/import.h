// Import: binds a clip to its media file through the readers (AVI, wave, movie, still picture, in that
// order), and the clip's information text.
#pragma once

#include <memory>
#include <string>

#include "model/clip.h"

namespace corvex {

/// The pattern the import dialogs offer.
inline constexpr const char kImportPattern[] = "*.avi;*.mov;*.wav;*.png;*.jpg;*.gif;*.bmp;*.mpg;*.mpeg;*.asf;*.tap";

/// How the reason of a failed import ends when the user chose not to locate a missing file.
inline constexpr const char kNotLocated[] = "not located";

/// Opens `path` as the clip's media: the first reader that accepts the file gives the clip its sources and
/// picture; the clip takes the file's name, the path, its frame size and the variables its media needs. A
/// missing file asks whether to locate it (the located file serves this run only). False when no file could
/// be used; `reason` then says why in one line.
bool ImportMedia(Clip& clip, const std::string& path, std::string* reason = nullptr);

/// A new clip of `container` imported from `path` (command "Import Video Clip" with its file chosen): the
/// clip's parent is the container, its length the source's length (10 seconds for a still picture); the
/// caller places it. nullptr when the import failed; `reason` then says why.
std::unique_ptr<Clip> ImportNewClip(Clip& container, const std::string& path, std::string* reason = nullptr);

/// Makes ImportMedia the model's way of opening media clips (project loading uses it).
void RegisterMediaImport();

/// The lines of the clip's "Clip Info" box.
std::string ClipInfoText(const Clip& clip);
/// Shows ClipInfoText in an information box captioned "Clip Info".
void ShowClipInfo(const Clip& clip);

}  // namespace corvex
