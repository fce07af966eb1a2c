// The one loader every still picture comes through, and the built-in pictures of the picture table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/surface_manager.h"
#include "platform/geometry.h"
#include "platform/surface.h"

namespace corvex {

/// The file the built-in pictures pass through on their way into the table, in the temporary folder.
inline constexpr const char kBuiltInPictureFile[] = "tmp048f7.jpg";

/// Loads a picture file: first through the image library (keeping the file's alpha), and when that cannot
/// read it, by the file's ending (LoadPictureByEnding). nullptr when neither yields a picture.
std::unique_ptr<Surface> LoadPicture(const std::string& path);

/// The readers chosen by the path's ending, without regard to case (the path must be longer than the
/// ending): ".jpg" and ".jpeg" through libjpeg, ".wmf" as a metafile, ".bmp", ".dib", ".ico" and ".cur" as a
/// bitmap file. Their pictures carry alpha 0. nullptr for any other ending or when the reader fails.
std::unique_ptr<Surface> LoadPictureByEnding(const std::string& path);

/// Makes LoadPicture the picture table's loader.
void RegisterPictureLoader();

/// Stores the two built-in pictures (logo under −2, title under −3) in `pictures`, each written to the
/// temporary file first and loaded from there; the file stays. False when either could not be stored.
bool LoadBuiltInPictures(SurfaceManager& pictures);

/// The bytes of a built-in picture (a JPEG file) by key; empty for other keys.
std::span<const std::uint8_t> BuiltInPictureBytes(int key);

}  // namespace corvex
