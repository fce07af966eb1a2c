/*
 * Builds test picture files in memory: a JPEG through libjpeg's compressor writing into a memory
 * stream, a BMP from rows, palette and masks the caller supplies, a Windows metafile assembled
 * record by record in WmfBuilder, and a fixed enhanced metafile. WmfBuilder's Record keeps the
 * largest record size and the object count that Build later writes into the header, so records
 * must all be added before Build or BuildPlaceable is called. Size fields that depend on the
 * finished length are first written as zero and patched with Poke32 once everything has been
 * appended.
 */
#include "tests/media/media_builders.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

extern "C" {
#include <jpeglib.h>
}

namespace corvex::test {

// Returns the path it was given so a build can be handed straight to a loader in one expression.
// Truncation means a shorter build never keeps the tail of an earlier file.
std::string WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// When the file cannot be opened the stream is failed, the iterator starts at end, and the result
// is empty.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes JpegFile(int width, int height, JpegKind kind, const Bytes& samples) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // open_memstream grows a malloc'd buffer whose pointer and size are only up to date after fflush
  // or fclose. That is why the copy waits until after fclose and the buffer is freed afterwards.
  std::FILE* out = open_memstream(&buffer, &size);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  // in_color_space must be set before jpeg_set_defaults, because the defaults depend on it. kYCbCr
  // falls to the default case: the samples are RGB, and libjpeg converts them to YCbCr on writing.
  switch (kind) {
    case JpegKind::kGrey:
      info.input_components = 1;
      info.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegKind::kCmyk:
      info.input_components = 4;
      info.in_color_space = JCS_CMYK;
      break;
    default:
      info.input_components = 3;
      info.in_color_space = JCS_RGB;
      break;
  }
  jpeg_set_defaults(&info);
  // Only kRgb keeps RGB as the stored colour space, so no colour transform is applied and a solid
  // block decodes to its exact colour.
  if (kind == JpegKind::kRgb) jpeg_set_colorspace(&info, JCS_RGB);
  jpeg_set_quality(&info, 100, TRUE);
  // Sampling factors of 1 on every component undo the subsampling that jpeg_set_defaults sets up.
  // This must come after the defaults and before jpeg_start_compress.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(info.input_components);
  // jpeg_write_scanlines advances next_scanline, so each pass hands over the next row. With width
  // 8 and 3 components a row is 24 bytes and scanline 2 starts at byte 48; samples must hold
  // height × row_bytes bytes.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * row_bytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

Bytes BmpFile(int width, int height, int bits, std::uint32_t compression, const Bytes& palette, const Bytes& masks,
              const std::vector<Bytes>& rows) {
  Bytes pixels;
  // Rows are joined exactly as given; no padding is added here.
  for (const Bytes& row : rows) pixels.insert(pixels.end(), row.begin(), row.end());
  // Pixels start after the 14-byte file header, the 40-byte information header, the masks and the
  // palette. For a 1 × 1 24-bit picture with one 4-byte row and no palette or masks, the offset is
  // 54 and the file size 58.
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + 40 + masks.size() + palette.size());
  Bytes out;
  Put16(out, 0x4D42);
  Put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(bits));
  Put32(out, compression);
  Put32(out, static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 2835);
  Put32(out, 2835);
  // Each colour table entry is four bytes, so 8 palette bytes give a count of 2.
  Put32(out, static_cast<std::uint32_t>(palette.size() / 4));
  Put32(out, 0);
  out.insert(out.end(), masks.begin(), masks.end());
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

WmfBuilder& WmfBuilder::Record(std::uint16_t function, std::initializer_list<std::int16_t> parameters) {
  // Size in 16-bit words: two for the 32-bit size field, one for the function and one per
  // parameter, so Rectangle's four parameters make 7.
  const int words = 3 + static_cast<int>(parameters.size());
  Put32(records_, static_cast<std::uint32_t>(words));
  Put16(records_, function);
  for (std::int16_t p : parameters) Put16(records_, static_cast<std::uint16_t>(p));
  // largest_ starts at 3, the size of the end record, so a builder with no records still announces
  // a sensible largest record.
  if (words > largest_) largest_ = words;
  // Records that create an object take a slot of the object table the header announces.
  if (function == 0x00F7 || function == 0x0142 || function == 0x02FA || function == 0x02FB || function == 0x02FC ||
      function == 0x06FF) {
    ++objects_;
  }
  return *this;
}

WmfBuilder& WmfBuilder::SolidBrushNoPen(std::uint32_t colorref) {
  // CreateBrushIndirect (style, colour, hatch), SelectObject 0, CreatePenIndirect (null pen), SelectObject 1.
  Record(0x02FC, {0, static_cast<std::int16_t>(colorref & 0xFFFF), static_cast<std::int16_t>(colorref >> 16), 0});
  // The selects name slots 0 and 1, which are this brush and this pen only when no object was
  // created earlier on the same builder.
  Record(0x012D, {0});
  Record(0x02FA, {5, 0, 0, 0, 0});
  return Record(0x012D, {1});
}

WmfBuilder& WmfBuilder::Rectangle(int left, int top, int right, int bottom) {
  // Parameters go in reverse, bottom first, just as SetWindowOrg and SetWindowExt put y before x.
  return Record(0x041B, {static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right),
                         static_cast<std::int16_t>(top), static_cast<std::int16_t>(left)});
}

// The header is 9 words (18 bytes), so the first record's size field sits at byte 18. The word
// count at byte 6 is patched last: an empty builder gives 18 + 6 = 24 bytes, written as 12.
Bytes WmfBuilder::Build() const {
  Bytes out;
  Put16(out, 1);       // in memory
  Put16(out, 9);       // header words
  Put16(out, 0x0300);  // version
  Put32(out, 0);       // size in words, below
  Put16(out, static_cast<std::uint16_t>(objects_));
  Put32(out, static_cast<std::uint32_t>(largest_));
  Put16(out, 0);
  out.insert(out.end(), records_.begin(), records_.end());
  // The end record: 3 words, function 0.
  Put32(out, 3);
  Put16(out, 0);  // end of file
  Poke32(out, 6, static_cast<std::uint32_t>(out.size() / 2));
  return out;
}

Bytes WmfBuilder::BuildPlaceable(int left, int top, int right, int bottom, int units_per_inch) const {
  Bytes out;
  // The 22-byte placeable header holds a key, a zero handle, the box, units per inch, a reserved
  // zero and a checksum. The plain metafile follows it, so all of its offsets shift by 22.
  Put32(out, 0x9AC6CDD7);
  Put16(out, 0);
  Put16(out, static_cast<std::uint16_t>(left));
  Put16(out, static_cast<std::uint16_t>(top));
  Put16(out, static_cast<std::uint16_t>(right));
  Put16(out, static_cast<std::uint16_t>(bottom));
  Put16(out, static_cast<std::uint16_t>(units_per_inch));
  Put32(out, 0);
  std::uint16_t checksum = 0;
  // XORs the first ten 16-bit words, low byte first, which is everything written before the
  // checksum.
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= static_cast<std::uint16_t>(out[i] | (out[i + 1] << 8));
  Put16(out, checksum);
  const Bytes body = Build();
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes EmfFile(const std::int32_t frame[4], int device_x, int device_y, int millimetres_x, int millimetres_y,
              std::uint32_t colorref, const std::int32_t rectangle[4]) {
  Bytes out;
  // The header record is 88 bytes. The file's total size is patched at byte 48, which follows
  // type, size, bounds, frame, signature and version.
  Put32(out, 1);                                                                     // header record
  Put32(out, 88);                                                                    // its size
  for (int i = 0; i < 4; ++i) Put32(out, static_cast<std::uint32_t>(rectangle[i]));  // bounds
  for (int i = 0; i < 4; ++i) Put32(out, static_cast<std::uint32_t>(frame[i]));
  Put32(out, 0x464D4520);
  Put32(out, 0x10000);
  Put32(out, 0);  // bytes, below
  // Six records in all: the header, the brush creation, two selects, the rectangle and the end
  // record.
  Put32(out, 6);  // records
  Put16(out, 2);  // handles
  Put16(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(device_x));
  Put32(out, static_cast<std::uint32_t>(device_y));
  Put32(out, static_cast<std::uint32_t>(millimetres_x));
  Put32(out, static_cast<std::uint32_t>(millimetres_y));
  // CreateBrushIndirect, SelectObject (brush), SelectObject (stock null pen), Rectangle, EOF.
  for (std::uint32_t v : {39u, 24u, 1u, 0u, colorref, 0u}) Put32(out, v);
  for (std::uint32_t v : {37u, 12u, 1u}) Put32(out, v);
  for (std::uint32_t v : {37u, 12u, 0x80000008u}) Put32(out, v);
  Put32(out, 43);
  Put32(out, 24);
  for (int i = 0; i < 4; ++i) Put32(out, static_cast<std::uint32_t>(rectangle[i]));
  // The end record's last value repeats its size of 20.
  for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(out, v);
  Poke32(out, 48, static_cast<std::uint32_t>(out.size()));
  return out;
}

}  // namespace corvex::test
