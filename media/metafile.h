// Windows metafiles and enhanced metafiles: read from a file, measured and played into a surface (through an
// SVG drawing of the metafile).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace corvex {

/// Windows' MulDiv: number × numerator / denominator through 64 bits, rounded half away from zero; −1 when the
/// denominator is 0 or the result does not fit 32 bits.
int MulDiv(int number, int numerator, int denominator);

/// The screen that Windows metafiles are measured against: 96 pixels to the inch, 1920 × 1440 pixels on
/// 508 × 381 mm.
inline constexpr int kReferencePixelsX = 1920;
inline constexpr int kReferencePixelsY = 1440;
inline constexpr int kReferenceMillimetresX = 508;
inline constexpr int kReferenceMillimetresY = 381;

/// What a metafile file held.
enum class MetafileKind { kEnhanced, kWindows };

/// A metafile ready to measure and play, with what its enhanced-metafile header says (or would say, for a
/// Windows metafile converted against the reference screen).
struct Metafile {
  MetafileKind kind = MetafileKind::kEnhanced;
  /// The enhanced metafile, or the Windows metafile from its own header on (a placeable header dropped).
  std::vector<std::uint8_t> bytes;
  /// The picture frame in hundredths of a millimetre.
  std::int32_t frame_left = 0;
  std::int32_t frame_top = 0;
  std::int32_t frame_right = 0;
  std::int32_t frame_bottom = 0;
  /// The reference device in pixels and millimetres.
  std::int32_t device_pixels_x = kReferencePixelsX;
  std::int32_t device_pixels_y = kReferencePixelsY;
  std::int32_t device_millimetres_x = kReferenceMillimetresX;
  std::int32_t device_millimetres_y = kReferenceMillimetresY;
  /// Windows metafiles: the logical window that fills the frame (its first window extent, else the
  /// placeable bounding box); 0 when neither is known.
  std::int32_t window_width = 0;
  std::int32_t window_height = 0;
};

/// A picture size in pixels.
struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

/// Reads an enhanced metafile (signature at byte 40), a placeable Windows metafile (its bounding box and
/// units per inch give the frame) or a plain Windows metafile (framed as the whole reference screen). Headers
/// and the record chain are checked; nothing for a missing, damaged or truncated file.
std::optional<Metafile> LoadMetafile(const std::string& path);

/// The frame converted to pixels of the header's device: MulDiv(frame width, device pixels, millimetres × 100).
PictureSize MetafileSize(const Metafile& metafile);

/// Plays the metafile stretched over the whole surface. Drawn pixels get their colour, the rest stay as they
/// were; every alpha byte ends 0, as with drawing through a device context. False when playing fails.
bool PlayMetafile(const Metafile& metafile, Surface* surface);

/// LoadMetafile, a surface of MetafileSize, PlayMetafile; nullptr when any step fails.
std::unique_ptr<Surface> LoadMetafilePicture(const std::string& path);

}  // namespace corvex
