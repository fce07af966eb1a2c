// Reads a picture file into a 32-bit page-format picture.
#pragma once

#include <string>

#include "platform/page_surface.h"

namespace corvex {

/// Reads any picture the image library knows (keeping its alpha); false and an untouched `out` when the
/// file is missing or damaged.
bool ReadPictureFile(const std::string& path, PageSurface& out);

/// Copies `picture` stretched into `dest` at `x, y` with size `w × h`, blending by the picture's alpha.
void DrawPicture(PageSurface& dest, const PageSurface& picture, int x, int y, int w, int h);

}  // namespace corvex
