// Reads a picture file into a Surface with the image library, and draws pictures onto the page.
#pragma once

#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/page_surface.h"
#include "platform/surface.h"

namespace corvex {

/// Reads any picture the image library knows (PNG, GIF, BMP, ICO, and what its plug-ins read), keeping the
/// file's alpha; nullptr when the file is missing or damaged.
std::unique_ptr<Surface> ReadPictureFile(const std::string& path);

/// Copies the colours of `picture` stretched (nearest pixel) into `dest` at `x, y` with size `w × h`, opaque:
/// the picture's alpha is not looked at.
void DrawPicture(PageSurface& dest, Surface& picture, int x, int y, int w, int h);
/// As DrawPicture, but only when no one else holds the picture: false at once, drawing nothing, while another
/// thread has it locked (the interface thread must not wait for a picture being made).
bool DrawPictureIfFree(PageSurface& dest, Surface& picture, int x, int y, int w, int h);
/// Copies the part `source` of `picture` stretched onto `target` of `dest`, all four bytes (no blending).
void DrawSurfacePart(Surface& picture, const Rect& source, PageSurface& dest, const Rect& target);
/// Tiles `picture` from the page's origin over (0, 0)–(1024, 768), each tile cut to `target`; without a
/// picture `target` is filled with `fill`.
void TileSurface(Surface* picture, PageSurface& dest, const Rect& target, std::uint32_t fill);

}  // namespace corvex
