// The commands that copy a picture to the clipboard or save it as a BMP file: the composite and source-frame
// commands of an arrangement and the image commands of a skin control.
#pragma once

#include "app/string_table.h"
#include "app/surface_manager.h"
#include "model/clip.h"
#include "platform/geometry.h"
#include "platform/surface.h"

namespace corvex {

/// Places the picture on the clipboard as a 24-bit image (alpha dropped); false without a picture or a
/// clipboard that takes it.
bool CopySurfaceToClipboard(Surface* surface);

/// True for the commands RunPictureCommand carries out: 643, 644, 649 and 650.
bool IsPictureCommand(StringId command);

/// Runs 643 "Copy Composite Picture", 644 "Copy Source Frame", 649 "Save Composite Picture" or 650 "Save
/// Source Frame" on `arrangement`. They need sub-clips and a current clip, and the composite (frame buffer 0)
/// or the current clip's picture; they wait for the worker before reading it. Saving asks for a name (title:
/// the command's text, filter "*.bmp") and writes a BMP file whose name ends in ".bmp". Returns the result
/// flags: 0x80 when the command ran, 0 when there was nothing to work on.
int RunPictureCommand(Clip& arrangement, StringId command);

/// True for the commands RunSkinPictureCommand carries out: 637 and 89.
bool IsSkinPictureCommand(StringId command);

/// Runs 637 "Copy Image to Clipboard" or 89 "Save Image to Disk" for the control captioned `caption`: its
/// picture in `pictures`, cut to `picture_rect` (an empty rectangle takes the whole picture). Saving asks for
/// a name (title: the command's text, filter "*.bmp") and writes the BMP file under that name. Returns the
/// result flags: 0x80 when the command ran, 0 without a picture or when the cut does not fit it.
int RunSkinPictureCommand(SurfaceManager& pictures, StringId caption, StringId command, const Rect& picture_rect = {});

}  // namespace corvex
