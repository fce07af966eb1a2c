/*
 * Loads Windows and enhanced metafiles into memory, checks their headers and record chains, and
 * records the frame, reference device and logical window that size and place the picture.
 * LoadMetafile tests the bytes in order: the enhanced signature, then a placeable header, then a
 * plain Windows metafile. MetafileSize turns the frame into device pixels. PlayMetafile converts
 * the bytes to SVG at the target surface's size, through libwmf or emf2svg, and RenderSvg paints
 * that SVG with Qt. LoadMetafilePicture chains these steps and returns nullptr as soon as one
 * fails.
 */
#include "media/metafile.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

// libwmf's headers define short macros (U8, U16, ...) that break Qt's headers, so they come after them all.
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace corvex {

namespace {

#pragma pack(push, 1)
/// The header in front of a placeable Windows metafile.
struct PlaceableHeader {
  std::uint32_t key;
  std::uint16_t handle;
  // The bounding box is in the file's own units; LoadMetafile takes right − left and bottom − top
  // and scales them by units_per_inch to get the frame.
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
  // Logical units per inch of the bounding box; a value of 0 makes MulDiv return −1 for the frame.
  std::uint16_t units_per_inch;
  std::uint32_t reserved;
  std::uint16_t checksum;
};
/// The header every Windows metafile begins with.
struct WindowsMetafileHeader {
  std::uint16_t type;
  std::uint16_t header_words;
  std::uint16_t version;
  // A 32-bit field at byte 6 cannot sit at its natural alignment, so the structs are packed;
  // without pack(1) padding would move it.
  std::uint32_t size_words;
  std::uint16_t object_count;
  std::uint32_t largest_record_words;
  std::uint16_t unused;
};
/// The start of a Windows metafile record; parameters follow as 16-bit words.
struct WindowsRecordHead {
  // Record length in 16-bit words with this head included, so 3 is the smallest size that covers
  // the head.
  std::uint32_t size_words;
  std::uint16_t function;
};
/// The enhanced-metafile header record, as far as it is read here.
struct EnhancedHeader {
  std::uint32_t type;
  std::uint32_t size;
  // bounds is rewritten by EnhancedMetafileToSvg in its own copy; frame is in hundredths of a
  // millimetre and is copied into Metafile.
  std::int32_t bounds[4];
  std::int32_t frame[4];
  std::uint32_t signature;
  std::uint32_t version;
  std::uint32_t bytes;
  std::uint32_t records;
  std::uint16_t handles;
  std::uint16_t reserved;
  std::uint32_t description_chars;
  std::uint32_t description_offset;
  std::uint32_t palette_entries;
  // Reference device size in pixels and millimetres, used to turn the frame into pixels.
  std::int32_t device_pixels[2];
  std::int32_t device_millimetres[2];
};
/// The start of an enhanced-metafile record.
struct EnhancedRecordHead {
  std::uint32_t type;
  std::uint32_t size;
};
#pragma pack(pop)

// Every read is a raw memcpy of these structs, so the build fails here if a field drifts from the
// on-disk layout.
static_assert(sizeof(PlaceableHeader) == 22);
static_assert(offsetof(PlaceableHeader, left) == 6);
static_assert(offsetof(PlaceableHeader, top) == 8);
static_assert(offsetof(PlaceableHeader, right) == 10);
static_assert(offsetof(PlaceableHeader, bottom) == 12);
static_assert(offsetof(PlaceableHeader, units_per_inch) == 14);
static_assert(sizeof(WindowsMetafileHeader) == 18);
static_assert(offsetof(WindowsMetafileHeader, size_words) == 6);
static_assert(sizeof(WindowsRecordHead) == 6);
static_assert(sizeof(EnhancedHeader) == 88);
static_assert(offsetof(EnhancedHeader, bounds) == 8);
static_assert(offsetof(EnhancedHeader, frame) == 24);
static_assert(offsetof(EnhancedHeader, signature) == 40);
static_assert(offsetof(EnhancedHeader, device_pixels) == 72);
static_assert(offsetof(EnhancedHeader, device_millimetres) == 80);
static_assert(sizeof(EnhancedRecordHead) == 8);

constexpr std::uint32_t kEnhancedSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEnhancedHeaderType = 1;
constexpr std::uint32_t kEnhancedEndOfFile = 14;
constexpr std::uint16_t kWindowsEndOfFile = 0x0000;
constexpr std::uint16_t kSetWindowExtent = 0x020C;
// 25.4 mm to the inch, expressed in hundredths of a millimetre, which is the frame's unit.
constexpr int kHundredthsPerInch = 2540;

// Copies a T out of `bytes` at `offset` without relying on alignment, and returns false when fewer
// than sizeof(T) bytes remain. Testing offset > size first keeps size − offset from wrapping
// around.
template <typename T>
bool ReadRecord(std::span<const std::uint8_t> bytes, std::size_t offset, T& out) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, bytes.data() + offset, sizeof(T));
  return true;
}

/// Checks a Windows metafile's header and record chain (every record inside, an end record reached) and
/// finds its first window extent.
bool CheckWindowsMetafile(std::span<const std::uint8_t> bytes, Metafile& metafile) {
  WindowsMetafileHeader header{};
  if (!ReadRecord(bytes, 0, header)) return false;
  if ((header.type != 1 && header.type != 2) || header.header_words != 9) return false;
  if (header.version != 0x0100 && header.version != 0x0300) return false;
  // Records start right after the fixed header, and each record's length comes from its own head.
  std::size_t offset = sizeof(WindowsMetafileHeader);
  bool extent_seen = false;
  WindowsRecordHead record{};
  while (ReadRecord(bytes, offset, record)) {
    // Rejects a record that could not hold its own head or that runs past the buffer. Without the
    // lower bound, a size of 0 would never advance the offset. Example: with 20 bytes left, at
    // most 10 words are allowed.
    if (record.size_words < 3 || record.size_words > (bytes.size() - offset) / 2) return false;
    // Success requires this end record; if the bytes run out first, the loop ends and the function
    // returns false.
    if (record.function == kWindowsEndOfFile) return true;
    // Only the first extent counts. It needs 5 words: the 6-byte head plus two 16-bit parameters,
    // stored height first, then width.
    if (record.function == kSetWindowExtent && record.size_words >= 5 && !extent_seen) {
      std::int16_t y_and_x[2];
      std::memcpy(y_and_x, bytes.data() + offset + sizeof(WindowsRecordHead), sizeof y_and_x);
      metafile.window_height = y_and_x[0];
      metafile.window_width = y_and_x[1];
      extent_seen = true;
    }
    // Widened before doubling so the step cannot overflow; the size check above keeps the new
    // offset inside the buffer.
    offset += std::size_t{record.size_words} * 2;
  }
  return false;
}

/// Checks an enhanced metafile's header record and record chain and takes its frame and device.
bool CheckEnhancedMetafile(std::span<const std::uint8_t> bytes, Metafile& metafile) {
  EnhancedHeader header{};
  if (!ReadRecord(bytes, 0, header) || header.type != kEnhancedHeaderType) return false;
  // The header record's own size must cover every field read here, be a multiple of 4 and fit
  // within the file.
  if (header.size < sizeof(EnhancedHeader) || header.size % 4 != 0 || header.size > bytes.size()) return false;
  // The walk starts at byte 0, so the header record is also checked as the first record of the
  // chain.
  std::size_t offset = 0;
  EnhancedRecordHead record{};
  bool ended = false;
  while (!ended && ReadRecord(bytes, offset, record)) {
    // Every record must cover its head, keep 4-byte sizes and fit in the bytes that remain, or the
    // whole file is rejected.
    if (record.size < sizeof(EnhancedRecordHead) || record.size % 4 != 0 || record.size > bytes.size() - offset) {
      return false;
    }
    // The walk stops at the first end-of-file record, and bytes after it are not examined.
    ended = record.type == kEnhancedEndOfFile;
    offset += record.size;
  }
  if (!ended) return false;
  // The frame and device are copied only once the whole chain has checked out.
  metafile.frame_left = header.frame[0];
  metafile.frame_top = header.frame[1];
  metafile.frame_right = header.frame[2];
  metafile.frame_bottom = header.frame[3];
  metafile.device_pixels_x = header.device_pixels[0];
  metafile.device_pixels_y = header.device_pixels[1];
  metafile.device_millimetres_x = header.device_millimetres[0];
  metafile.device_millimetres_y = header.device_millimetres[1];
  return true;
}

/// `value` in frame units (hundredths of a millimetre) as device pixels; −1 when it cannot be computed.
int FrameToPixels(std::int64_t value, std::int32_t pixels, std::int32_t millimetres) {
  // Rejects values that do not fit an int, and device sizes whose ×100 would overflow; a zero or
  // negative millimetre count gives −1. Example: 50,800 (508 mm) on 1,920 px over 508 mm gives
  // MulDiv(50800, 1920, 50800) = 1,920.
  if (value < INT_MIN || value > INT_MAX || millimetres <= 0 || millimetres > INT_MAX / 100) return -1;
  return MulDiv(static_cast<int>(value), pixels, millimetres * 100);
}

// ---- Playing through SVG --------------------------------------------------------------------------------

/// Draws an SVG document over the whole surface the way a device context would: colours only, alpha 0.
bool RenderSvg(const QByteArray& svg, Surface* surface) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return false;
  // Qt's Format_RGB32 expects every alpha byte to be 0xFF, so the surface is made opaque before it
  // is wrapped. Afterwards alpha is set back to 0, as device-context drawing leaves it.
  if (!SetAlpha(surface, 0xFF)) return false;
  {
    // The lock lives in this inner scope. The image and painter, declared after it, are destroyed
    // first, and the surface is unlocked before the final SetAlpha.
    SurfaceLock lock(surface);
    if (!lock) return false;
    // Wraps the locked pixels in place, with pixel_pitch × 4 bytes per line, so a padded pitch is
    // respected.
    QImage target(reinterpret_cast<uchar*>(lock.pixels), lock.width, lock.height, lock.pixel_pitch * 4,
                  QImage::Format_RGB32);
    QPainter painter(&target);
    // Stretches the SVG's view over the whole surface, whatever size the SVG itself declares.
    renderer.render(&painter, QRectF(0, 0, lock.width, lock.height));
  }
  return SetAlpha(surface, 0);
}

/// Font files for libwmf's text metrics: the standard PostScript names mapped onto DejaVu faces, which
/// Linux systems carry far more often than the URW fonts libwmf looks for by default.
struct WmfFonts {
  // The directory that holds DejaVuSerif.ttf; it stays empty when no candidate has that file.
  std::string folder;
  // A null-terminated list pointing into folder, in the form libwmf's fontdirs option takes.
  std::vector<char*> folders;
  // One mapping per PostScript name, ended by an entry whose names are null.
  std::vector<wmfMapping> names;
};

const WmfFonts& FontsForWmf() {
  // Built on first use and kept for the rest of the process; later calls return the same lists.
  static const WmfFonts fonts = [] {
    // Static, non-const arrays, because wmfMapping holds char* and the strings must outlive every
    // libwmf call. kNames[i] pairs with kFiles[i], and Symbol falls back to the plain sans face.
    static char kNames[][24] = {"Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
                                "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
                                "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
                                "Symbol"};
    static char kFiles[][32] = {
        "DejaVuSerif.ttf",    "DejaVuSerif-Italic.ttf",     "DejaVuSerif-Bold.ttf",    "DejaVuSerif-BoldItalic.ttf",
        "DejaVuSans.ttf",     "DejaVuSans-Oblique.ttf",     "DejaVuSans-Bold.ttf",     "DejaVuSans-BoldOblique.ttf",
        "DejaVuSansMono.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-BoldOblique.ttf",
        "DejaVuSans.ttf"};
    WmfFonts f;
    // The first candidate directory that contains the serif face is chosen; a filesystem error
    // counts as not found.
    for (const char* candidate : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                                  "/usr/local/share/fonts/dejavu"}) {
      std::error_code ec;
      if (std::filesystem::exists(std::filesystem::path(candidate) / kFiles[0], ec)) {
        f.folder = candidate;
        break;
      }
    }
    // When no folder is found, the lists stay empty and WindowsMetafileToSvg leaves the font
    // options off.
    if (f.folder.empty()) return f;
    f.folders = {f.folder.data(), nullptr};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      f.names.push_back(wmfMapping{kNames[i], kFiles[i], FT_ENCODING_NONE});
    f.names.push_back(wmfMapping{nullptr, nullptr, FT_ENCODING_NONE});
    return f;
  }();
  return fonts;
}

/// The Windows metafile as SVG of `size`, its logical window stretched over the whole picture; empty on
/// failure.
QByteArray WindowsMetafileToSvg(const Metafile& metafile, PictureSize size) {
  const WmfFonts& fonts = FontsForWmf();
  wmfAPI_Options options{};
  // These flags send drawing to the SVG device and ask libwmf to skip non-fatal errors and keep
  // its error and debug output quiet.
  unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  options.function = wmf_svg_function;
  // The font directory and name mapping are passed only when a DejaVu folder was found.
  if (!fonts.folder.empty()) {
    flags |= WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP;
    options.fontdirs = const_cast<char**>(fonts.folders.data());
    options.font.ps = const_cast<wmfMapping*>(fonts.names.data());
  }
  wmfAPI* api = nullptr;
  // A failed create may still hand back an api, which is released here.
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return {};
  }
  QByteArray svg;
  // A mutable copy, because wmf_mem_open takes a non-const buffer.
  std::vector<unsigned char> bytes(metafile.bytes.begin(), metafile.bytes.end());
  wmfD_Rect bounds{};
  // wmf_scan measures the picture's bounding box, which becomes the area the SVG shows unless it
  // is replaced below.
  if (wmf_mem_open(api, bytes.data(), static_cast<long>(bytes.size())) == wmf_E_None &&
      wmf_scan(api, 0, &bounds) == wmf_E_None) {
    // The player has already moved the window origin to (0, 0), one logical unit to a device unit.
    if (metafile.window_width > 0 && metafile.window_height > 0) {
      bounds.TL = wmfD_Coord{0, 0};
      bounds.BR = wmfD_Coord{static_cast<float>(metafile.window_width), static_cast<float>(metafile.window_height)};
    }
    wmf_svg_t* device = WMF_SVG_GetData(api);
    static char kDescription[] = "corvex";
    // Creates a stream with no file behind it; destroying it below yields the SVG text and its
    // length.
    device->out = wmf_stream_create(api, nullptr);
    device->Description = kDescription;
    device->bbox = bounds;
    // The SVG is written at the surface's pixel size, so the bounding box is stretched over it.
    device->width = static_cast<unsigned int>(size.width);
    device->height = static_cast<unsigned int>(size.height);
    device->flags |= WMF_SVG_INLINE_IMAGES;
    // Plays only when the stream exists, and the text is kept only if playing succeeded, so a
    // partly written SVG is dropped.
    const bool played = device->out && wmf_play(api, 0, &bounds) == wmf_E_None;
    char* text = nullptr;
    unsigned long length = 0;
    if (device->out) wmf_stream_destroy(api, device->out, &text, &length);
    if (played && text) svg = QByteArray(text, static_cast<qsizetype>(length));
  }
  // The api is released on every path after a successful create.
  wmf_api_destroy(api);
  return svg;
}

/// The enhanced metafile as SVG of `size`, its frame stretched over the whole picture; empty on failure.
QByteArray EnhancedMetafileToSvg(const Metafile& metafile, PictureSize size) {
  // The converter maps the header's bounds onto the picture, Windows maps the frame: give it the frame
  // in device pixels as the bounds.
  std::vector<char> bytes(metafile.bytes.begin(), metafile.bytes.end());
  // The frame in device pixels. Example: a frame of 0, 0, 2540, 2540 on the 1,920 px / 508 mm by
  // 1,440 px / 381 mm device gives 0, 0, 96, 96.
  const std::int32_t bounds[4] = {
      FrameToPixels(metafile.frame_left, metafile.device_pixels_x, metafile.device_millimetres_x),
      FrameToPixels(metafile.frame_top, metafile.device_pixels_y, metafile.device_millimetres_y),
      FrameToPixels(metafile.frame_right, metafile.device_pixels_x, metafile.device_millimetres_x),
      FrameToPixels(metafile.frame_bottom, metafile.device_pixels_y, metafile.device_millimetres_y)};
  // Overwrites bounds only in this copy; metafile.bytes keeps the header as it was read.
  std::memcpy(bytes.data() + offsetof(EnhancedHeader, bounds), bounds, sizeof bounds);
  generatorOptions options{};
  static char kNoNamespace[] = "";
  options.nameSpace = kNoNamespace;
  options.svgDelimiter = true;
  options.imgWidth = size.width;
  options.imgHeight = size.height;
  char* text = nullptr;
  std::size_t length = 0;
  // A nonzero result means success; the text is released with std::free below whether or not
  // conversion succeeded.
  const int ok = emf2svg(bytes.data(), bytes.size(), &text, &length, &options);
  QByteArray svg;
  if (ok && text) svg = QByteArray(text, static_cast<qsizetype>(length));
  std::free(text);
  return svg;
}

}  // namespace

// Works on magnitudes so that rounding goes half away from zero for either sign: MulDiv(7, 1, 2) =
// (7 + 1) / 2 = 4 and MulDiv(−7, 1, 2) = −4. The 64-bit product of two ints cannot overflow.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::uint64_t magnitude =
      product < 0 ? static_cast<std::uint64_t>(-product) : static_cast<std::uint64_t>(product);
  // Negating through int64 keeps an INT_MIN denominator from overflowing.
  const std::uint64_t divisor = denominator < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(denominator))
                                                : static_cast<std::uint64_t>(denominator);
  const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
  // A negative result may reach INT_MIN, one step further than a positive result may go; anything
  // beyond that gives −1.
  if (quotient > (negative ? std::uint64_t{INT_MAX} + 1 : std::uint64_t{INT_MAX})) return -1;
  return negative ? static_cast<int>(-static_cast<std::int64_t>(quotient)) : static_cast<int>(quotient);
}

std::optional<Metafile> LoadMetafile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The whole file is read into memory; an empty file fails every header read below.
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::span<const std::uint8_t> bytes(file);
  Metafile metafile;
  std::uint32_t signature = 0;
  PlaceableHeader placeable{};
  // The enhanced signature at byte 40 is tested before anything else; files shorter than 44 bytes
  // go on to the Windows checks.
  if (ReadRecord(bytes, offsetof(EnhancedHeader, signature), signature) && signature == kEnhancedSignature) {
    metafile.kind = MetafileKind::kEnhanced;
    if (!CheckEnhancedMetafile(bytes, metafile)) return std::nullopt;
    // Stored whole, header included, with the frame and device taken from that header.
    metafile.bytes = file;
    return metafile;
  }
  metafile.kind = MetafileKind::kWindows;
  if (ReadRecord(bytes, 0, placeable) && placeable.key == kPlaceableKey) {
    const std::span<const std::uint8_t> rest = bytes.subspan(sizeof(PlaceableHeader));
    WindowsMetafileHeader header{};
    // The Windows header's size_words bounds the metafile and must fit in what follows the
    // placeable header; bytes past that length are cut off below.
    if (!ReadRecord(rest, 0, header) || header.size_words > rest.size() / 2) return std::nullopt;
    const std::span<const std::uint8_t> windows = rest.first(std::size_t{header.size_words} * 2);
    if (!CheckWindowsMetafile(windows, metafile)) return std::nullopt;
    // Example: with 1,440 units per inch, a box 1,440 wide gives frame_right = MulDiv(1440, 2540,
    // 1440) = 2,540, which MetafileSize turns into 96 pixels.
    const int box_width = placeable.right - placeable.left;
    const int box_height = placeable.bottom - placeable.top;
    metafile.frame_right = MulDiv(box_width, kHundredthsPerInch, placeable.units_per_inch);
    metafile.frame_bottom = MulDiv(box_height, kHundredthsPerInch, placeable.units_per_inch);
    // With no window extent in the records, the bounding box serves as the logical window.
    if (metafile.window_width <= 0 || metafile.window_height <= 0) {
      metafile.window_width = box_width;
      metafile.window_height = box_height;
    }
    // The placeable header and any trailing bytes are dropped; frame_left and frame_top stay 0.
    metafile.bytes.assign(windows.begin(), windows.end());
    return metafile;
  }
  if (!CheckWindowsMetafile(bytes, metafile)) return std::nullopt;
  // Without a picture description Windows fits the picture to the whole reference device.
  metafile.frame_right = kReferenceMillimetresX * 100;
  metafile.frame_bottom = kReferenceMillimetresY * 100;
  metafile.bytes = file;
  return metafile;
}

PictureSize MetafileSize(const Metafile& m) {
  // Widened to 64 bits so that right − left cannot overflow; FrameToPixels rejects a result
  // outside the int range.
  const std::int64_t width = std::int64_t{m.frame_right} - m.frame_left;
  const std::int64_t height = std::int64_t{m.frame_bottom} - m.frame_top;
  return PictureSize{FrameToPixels(width, m.device_pixels_x, m.device_millimetres_x),
                     FrameToPixels(height, m.device_pixels_y, m.device_millimetres_y)};
}

bool PlayMetafile(const Metafile& metafile, Surface* surface) {
  if (!surface) return false;
  // The SVG is produced at the surface's own size, so the picture is stretched over whatever
  // surface is passed.
  const PictureSize size{surface->Width(), surface->Height()};
  const QByteArray svg = metafile.kind == MetafileKind::kEnhanced ? EnhancedMetafileToSvg(metafile, size)
                                                                  : WindowsMetafileToSvg(metafile, size);
  // An empty SVG counts as failure and leaves the surface untouched.
  return !svg.isEmpty() && RenderSvg(svg, surface);
}

std::unique_ptr<Surface> LoadMetafilePicture(const std::string& path) {
  const std::optional<Metafile> metafile = LoadMetafile(path);
  if (!metafile) return nullptr;
  const PictureSize size = MetafileSize(*metafile);
  auto surface = Surface::Create(size.width, size.height);
  // A null surface or a failed play gives nullptr, and the surface is freed with it.
  if (!surface || !PlayMetafile(*metafile, surface.get())) return nullptr;
  return surface;
}

}  // namespace corvex
