/*
 * Decodes Windows bitmap files into a Surface. ReadBitmapFile loads the whole file into memory and
 * hands it to DecodeBitmap, which first has ReadLayout check the file header, the core or
 * information header, any colour masks and the colour table, and collect them in one BitmapLayout.
 * The pixels are then drawn either row by row through DecodeRow, or by expanding run-length data
 * into colour indices and mapping them through the palette. Every read is bounded by the file
 * span, and any failed check makes the result nullptr.
 */
#include "media/bmp_reader.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/picture_limits.h"

namespace corvex {

namespace {

#pragma pack(push, 1)
/// The 14-byte file header.
struct BitmapFileHeader {
  std::uint16_t type;
  std::uint32_t file_size;
  std::uint16_t reserved1;
  std::uint16_t reserved2;
  std::uint32_t bits_offset;
};
/// The 12-byte header of the oldest bitmaps.
struct BitmapCoreHeader {
  std::uint32_t size;
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t planes;
  std::uint16_t bit_count;
};
/// The 40-byte information header; longer headers (52, 56, 108, 124 bytes) begin with it.
struct BitmapInfoHeader {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;  ///< negative: rows run top-down
  std::uint16_t planes;
  std::uint16_t bit_count;
  std::uint32_t compression;
  std::uint32_t image_size;
  std::int32_t x_pixels_per_metre;
  std::int32_t y_pixels_per_metre;
  std::uint32_t colours_used;
  std::uint32_t colours_important;
};
/// Red, green and blue masks: after a 40-byte header with compression 3, or inside the longer headers.
struct ColourMasks {
  std::uint32_t red;
  std::uint32_t green;
  std::uint32_t blue;
};
#pragma pack(pop)

static_assert(sizeof(BitmapFileHeader) == 14);
static_assert(offsetof(BitmapFileHeader, file_size) == 2);
static_assert(offsetof(BitmapFileHeader, bits_offset) == 10);
static_assert(sizeof(BitmapCoreHeader) == 12);
static_assert(offsetof(BitmapCoreHeader, width) == 4);
static_assert(offsetof(BitmapCoreHeader, height) == 6);
static_assert(offsetof(BitmapCoreHeader, planes) == 8);
static_assert(offsetof(BitmapCoreHeader, bit_count) == 10);
static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(offsetof(BitmapInfoHeader, width) == 4);
static_assert(offsetof(BitmapInfoHeader, height) == 8);
static_assert(offsetof(BitmapInfoHeader, planes) == 12);
static_assert(offsetof(BitmapInfoHeader, bit_count) == 14);
static_assert(offsetof(BitmapInfoHeader, compression) == 16);
static_assert(offsetof(BitmapInfoHeader, image_size) == 20);
static_assert(offsetof(BitmapInfoHeader, colours_used) == 32);
static_assert(sizeof(ColourMasks) == 12);

constexpr std::uint16_t kBitmapSignature = 0x4D42;  // "BM"
constexpr std::size_t kFileHeaderSize = sizeof(BitmapFileHeader);
// Information header sizes that are accepted; any header size that is neither one of these nor the
// 12-byte core header rejects the file.
constexpr std::size_t kInfoHeaderSizes[] = {40, 52, 56, 108, 124};

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

/// One colour channel of a 16- or 32-bit pixel: where its bits are and how they widen to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;  ///< from the mask's lowest bit, plus whatever is dropped beyond 8 bits
  // Maps a kept channel value (0 … 2^kept − 1) to 0 … 255 with rounding.
  std::array<std::uint8_t, 256> to_byte{};

  /// False when the mask's bits are not contiguous.
  bool Set(std::uint32_t m) {
    mask = m;
    to_byte.fill(0);
    // A zero mask leaves the table all zero, so Byte gives 0 for that channel.
    if (m == 0) return true;
    const int low = std::countr_zero(m);
    const int width = std::popcount(m);
    // The bits are contiguous only when the run of ones above the lowest set bit is as long as the
    // popcount; for example 0b1011 gives a run of 2 against a popcount of 3 and is refused.
    if (std::countr_one(m >> low) != width) return false;
    const int kept = width > 8 ? 8 : width;
    // Example: mask 0x7C00 gives low 10, width 5, kept 5 and shift 10, and value 16 maps to
    // (16·255 + 15) / 31 = 132. A 10-bit mask 0x3FF0 gives shift 4 + 2 = 6, so its two lowest bits
    // are dropped.
    shift = low + (width - kept);
    const std::uint32_t top = (1u << kept) - 1;
    for (std::uint32_t v = 0; v <= top; ++v) to_byte[v] = static_cast<std::uint8_t>((v * 255 + top / 2) / top);
    return true;
  }
  std::uint32_t Byte(std::uint32_t pixel) const { return to_byte[((pixel & mask) >> shift) & 0xFF]; }
};

/// Everything the pixel loops need, resolved from the headers once.
struct BitmapLayout {
  int width = 0;
  int height = 0;
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::array<std::uint32_t, 256> palette{};  ///< packed colours, alpha 0; missing entries stay black
  Channel red;
  Channel green;
  Channel blue;
  std::size_t bits_offset = 0;
};

template <typename T>
bool ReadRecord(std::span<const std::uint8_t> file, std::size_t offset, T& out) {
  // The offset is tested before subtracting, so the size check cannot wrap around.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

bool ReadPalette(std::span<const std::uint8_t> file, std::size_t offset, std::size_t count, std::size_t entry,
                 BitmapLayout& layout) {
  // Dividing instead of multiplying count by entry keeps the test from overflowing; count is at
  // most 256 because the table is only read for 8 bits or fewer.
  if (offset > file.size() || (file.size() - offset) / entry < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = file.data() + offset + i * entry;
    // Entries are stored blue, green, red; the fourth byte of 4-byte entries is ignored.
    layout.palette[i] = PackPixel(0, e[2], e[1], e[0]);
  }
  return true;
}

bool IsInfoHeaderSize(std::uint32_t size) {
  for (std::size_t s : kInfoHeaderSizes) {
    if (s == size) return true;
  }
  return false;
}

/// Reads and checks the headers, the masks and the colour table.
bool ReadLayout(std::span<const std::uint8_t> file, BitmapLayout& layout) {
  BitmapFileHeader fh{};
  std::uint32_t header_size = 0;
  // The first four bytes of the second header give its size, and that size decides which header
  // layout follows.
  if (!ReadRecord(file, 0, fh) || fh.type != kBitmapSignature || !ReadRecord(file, kFileHeaderSize, header_size)) {
    return false;
  }
  // The colour table follows the header unless masks are placed between them.
  std::size_t palette_offset = kFileHeaderSize + header_size;
  std::size_t palette_entry = 4;
  std::uint32_t colours_used = 0;
  if (header_size == sizeof(BitmapCoreHeader)) {
    BitmapCoreHeader h{};
    // Core header sides are unsigned 16-bit, so they cannot be negative, and their bit depths
    // exclude 16 and 32.
    if (!ReadRecord(file, kFileHeaderSize, h) || h.planes != 1) return false;
    if (h.bit_count != 1 && h.bit_count != 4 && h.bit_count != 8 && h.bit_count != 24) return false;
    layout.width = h.width;
    layout.height = h.height;
    layout.bits = h.bit_count;
    palette_entry = 3;
  } else if (IsInfoHeaderSize(header_size)) {
    BitmapInfoHeader h{};
    if (!ReadRecord(file, kFileHeaderSize, h) || h.planes != 1) return false;
    // The height is bounded before negation, so −h.height cannot overflow for INT32_MIN.
    if (h.height == 0 || h.height < -kMaxPictureSide || h.height > kMaxPictureSide) return false;
    layout.width = h.width;
    layout.height = h.height < 0 ? -h.height : h.height;
    layout.top_down = h.height < 0;
    layout.bits = h.bit_count;
    layout.compression = h.compression;
    colours_used = h.colours_used;
    switch (h.compression) {
      case kRgb:
        if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16 && layout.bits != 24 &&
            layout.bits != 32) {
          return false;
        }
        break;
      case kRle8:
        // Run-length data is only accepted for bottom-up pictures.
        if (layout.bits != 8 || layout.top_down) return false;
        break;
      case kRle4:
        if (layout.bits != 4 || layout.top_down) return false;
        break;
      case kBitFields: {
        if (layout.bits != 16 && layout.bits != 32) return false;
        ColourMasks masks{};
        // The masks sit right after the 40-byte part: appended after a plain 40-byte header, which
        // moves the palette back, or inside the longer headers.
        const std::size_t masks_offset = kFileHeaderSize + sizeof(BitmapInfoHeader);
        if (!ReadRecord(file, masks_offset, masks)) return false;
        if (header_size == sizeof(BitmapInfoHeader)) palette_offset += sizeof(ColourMasks);
        // A 16-bit pixel has no bits above 0xFFFF, so a mask reaching there is refused.
        const std::uint32_t limit = layout.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        if ((masks.red | masks.green | masks.blue) & ~limit) return false;
        if (!layout.red.Set(masks.red) || !layout.green.Set(masks.green) || !layout.blue.Set(masks.blue)) {
          return false;
        }
        break;
      }
      default: return false;
    }
  } else {
    return false;
  }
  // This also refuses core headers with a zero side and information headers with a negative width.
  if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaxPictureSide || layout.height > kMaxPictureSide) {
    return false;
  }
  // Uncompressed 16- and 32-bit pixels use fixed 5-5-5 and 8-8-8 masks; masks read for bit-field
  // compression are left as they are.
  if (layout.compression == kRgb && layout.bits == 16) {
    layout.red.Set(0x7C00);
    layout.green.Set(0x03E0);
    layout.blue.Set(0x001F);
  } else if (layout.compression == kRgb && layout.bits == 32) {
    layout.red.Set(0x00FF0000);
    layout.green.Set(0x0000FF00);
    layout.blue.Set(0x000000FF);
  }
  if (layout.bits <= 8) {
    const std::size_t full = std::size_t{1} << layout.bits;
    // A colour count of 0 or above 2^bits means a full table; for example 8 bits with 16 colours
    // reads 16 entries and leaves the other 240 black.
    const std::size_t count = colours_used == 0 || colours_used > full ? full : colours_used;
    if (!ReadPalette(file, palette_offset, count, palette_entry, layout)) return false;
  }
  // The pixel data must start past the headers and inside the file, so the subtraction and subspan
  // below stay in range.
  if (fh.bits_offset < kFileHeaderSize + header_size || fh.bits_offset >= file.size()) return false;
  layout.bits_offset = fh.bits_offset;
  return true;
}

/// One row of uncompressed file data into surface pixels.
void DecodeRow(const std::uint8_t* in, std::uint32_t* out, const BitmapLayout& layout) {
  const int w = layout.width;
  switch (layout.bits) {
    case 1:
      // 1-bit pixels are taken from the most significant bit first.
      for (int x = 0; x < w; ++x) out[x] = layout.palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      // The high nibble holds the left pixel.
      for (int x = 0; x < w; ++x) out[x] = layout.palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
      break;
    case 8:
      for (int x = 0; x < w; ++x) out[x] = layout.palette[in[x]];
      break;
    case 16:
      for (int x = 0; x < w; ++x) {
        // Pixels are assembled little-endian from two bytes.
        const std::uint32_t p = in[2 * x] | (static_cast<std::uint32_t>(in[2 * x + 1]) << 8);
        out[x] = PackPixel(0, layout.red.Byte(p), layout.green.Byte(p), layout.blue.Byte(p));
      }
      break;
    case 24:
      // Each 24-bit pixel is stored blue, green, red.
      for (int x = 0; x < w; ++x) out[x] = PackPixel(0, in[3 * x + 2], in[3 * x + 1], in[3 * x]);
      break;
    case 32:
      for (int x = 0; x < w; ++x) {
        std::uint32_t p = 0;
        // The copy reads four bytes from a position that need not be aligned.
        std::memcpy(&p, in + 4 * x, 4);
        out[x] = PackPixel(0, layout.red.Byte(p), layout.green.Byte(p), layout.blue.Byte(p));
      }
      break;
    default: break;
  }
}

bool DecodeUncompressed(std::span<const std::uint8_t> file, const BitmapLayout& layout, const SurfaceLock& lock) {
  // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 · 4 = 12 bytes, 9 of them
  // pixels.
  const std::size_t row_bytes = (static_cast<std::size_t>(layout.width) * layout.bits + 31) / 32 * 4;
  const std::size_t available = file.size() - layout.bits_offset;
  // Every row must be present in full; the division avoids overflow, and row_bytes is never zero
  // because width and bits are at least 1.
  if (available / row_bytes < static_cast<std::size_t>(layout.height)) return false;
  for (int r = 0; r < layout.height; ++r) {
    // Bottom-up files store the lowest picture row first.
    const int y = layout.top_down ? r : layout.height - 1 - r;
    DecodeRow(file.data() + layout.bits_offset + row_bytes * static_cast<std::size_t>(r), lock.Row(y), layout);
  }
  return true;
}

/// Run-length coded 4- and 8-bit data into colour indices (file row order: bottom-up). Pixels that the
/// data skips keep index 0; writes beyond a row or the last row are dropped; the data may end early.
std::vector<std::uint8_t> DecodeRunLengths(std::span<const std::uint8_t> data, const BitmapLayout& layout) {
  const int w = layout.width;
  const int h = layout.height;
  const bool four = layout.compression == kRle4;
  // Indices are kept in file row order, so row 0 is the bottom of the picture.
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  int x = 0;
  int row = 0;
  std::size_t i = 0;
  auto put = [&](std::uint8_t index) {
    // Out-of-range pixels are dropped but still advance x, so the rest of the run stays in step.
    if (x < w && row < h) indices[static_cast<std::size_t>(row) * w + x] = index;
    ++x;
  };
  // Each step needs a count byte and a value byte; a lone trailing byte is ignored.
  while (i + 1 < data.size() && row < h) {
    const std::uint8_t count = data[i];
    const std::uint8_t value = data[i + 1];
    i += 2;
    if (count > 0) {
      // In 4-bit runs the two nibbles alternate: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= data.size()) break;
      // A delta may move past the row or the picture; put then drops the writes, and the loop
      // stops once row reaches h.
      x += data[i];
      row += data[i + 1];
      i += 2;
    } else {  // a literal run, padded to a 16-bit boundary
      // Example: a 4-bit literal of 5 pixels takes 3 bytes and is followed by one pad byte.
      const std::size_t bytes = four ? (value + 1u) / 2u : value;
      if (data.size() - i < bytes) break;
      for (int k = 0; k < value; ++k) {
        const std::uint8_t b = data[i + (four ? static_cast<std::size_t>(k / 2) : static_cast<std::size_t>(k))];
        put(four ? ((k & 1) ? b & 0x0F : b >> 4) : b);
      }
      i += bytes + (bytes & 1);
    }
  }
  return indices;
}

bool DecodeCompressed(std::span<const std::uint8_t> file, const BitmapLayout& layout, const SurfaceLock& lock) {
  // The subspan is valid because ReadLayout has placed bits_offset inside the file.
  const std::vector<std::uint8_t> indices = DecodeRunLengths(file.subspan(layout.bits_offset), layout);
  for (int r = 0; r < layout.height; ++r) {
    const std::uint8_t* in = indices.data() + static_cast<std::size_t>(r) * layout.width;
    // Index rows are bottom-up, so they are flipped into surface rows.
    std::uint32_t* out = lock.Row(layout.height - 1 - r);
    // Each index is a byte and the palette has 256 entries, so every lookup is in range.
    for (int x = 0; x < layout.width; ++x) out[x] = layout.palette[in[x]];
  }
  return true;
}

}  // namespace

std::unique_ptr<Surface> DecodeBitmap(std::span<const std::uint8_t> file) {
  BitmapLayout layout;
  if (!ReadLayout(file, layout)) return nullptr;
  auto surface = Surface::Create(layout.width, layout.height);
  if (!surface) return nullptr;
  SurfaceLock lock(surface.get());
  if (!lock) return nullptr;
  // Only the two run-length codes take the compressed path; every other accepted compression is
  // uncompressed rows.
  const bool run_lengths = layout.compression == kRle8 || layout.compression == kRle4;
  if (!(run_lengths ? DecodeCompressed(file, layout, lock) : DecodeUncompressed(file, layout, lock))) return nullptr;
  lock.Unlock();
  return surface;
}

std::unique_ptr<Surface> ReadBitmapFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  // The whole file is read into memory before any header is checked.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return DecodeBitmap(bytes);
}

}  // namespace corvex
