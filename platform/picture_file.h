// Reads a picture file into a Surface with the image library, and draws pictures onto the page.
#pragma once

#include <memory>
#include <string>

#include "platform/page_surface.h"
#include "platform/surface.h"

namespace corvex {

/// Reads any picture the image library knows (PNG, GIF, BMP, ICO, and what its plug-ins read), keeping the
/// file's alpha; nullptr when the file is missing or damaged.
std::unique_ptr<Surface> ReadPictureFile(const std::string& path);

/// Copies `picture` stretched into `dest` at `x, y` with size `w × h`, blending by the picture's alpha.
void DrawPicture(PageSurface& dest, Surface& picture, int x, int y, int w, int h);

}  // namespace corvex
