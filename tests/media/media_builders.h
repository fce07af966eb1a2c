// Small builders for the media tests: picture files written from test code (JPEG through libjpeg's
// compressor, BMP, Windows and enhanced metafiles).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

namespace corvex::test {

/// Writes `bytes` to `path` (replacing it) and returns the path.
std::string WriteBytes(const std::string& path, const Bytes& bytes);
/// The whole file; empty when it is missing.
Bytes ReadBytes(const std::string& path);

/// How a test JPEG stores its samples.
enum class JpegKind { kRgb, kGrey, kYCbCr, kCmyk };

/// A JPEG file at quality 100 without chroma subsampling; `samples` holds width × height × components bytes
/// (components: 3 for kRgb and kYCbCr, 1 for kGrey, 4 for kCmyk). kRgb stores the colours untransformed, so
/// blocks of one colour decode to exactly that colour.
Bytes JpegFile(int width, int height, JpegKind kind, const Bytes& samples);

/// A BMP file with a 40-byte information header: `rows` are the stored rows in file order, each already
/// padded; the colour table (BGRx entries) and masks come between header and pixels.
Bytes BmpFile(int width, int height, int bits, std::uint32_t compression, const Bytes& palette, const Bytes& masks,
              const std::vector<Bytes>& rows);

/// Windows metafile records, built up one by one.
class WmfBuilder {
 public:
  /// A record of function `function` with 16-bit parameters in file order.
  WmfBuilder& Record(std::uint16_t function, std::initializer_list<std::int16_t> parameters);
  WmfBuilder& SetWindowOrg(int x, int y) {
    return Record(0x020B, {static_cast<std::int16_t>(y), static_cast<std::int16_t>(x)});
  }
  WmfBuilder& SetWindowExt(int x, int y) {
    return Record(0x020C, {static_cast<std::int16_t>(y), static_cast<std::int16_t>(x)});
  }
  /// A solid brush of 0x00BBGGRR `colour` and a null pen, both selected.
  WmfBuilder& SolidBrushNoPen(std::uint32_t colorref);
  WmfBuilder& Rectangle(int left, int top, int right, int bottom);
  /// The metafile: its header, the records and the end record.
  Bytes Build() const;
  /// The same behind a placeable header with this bounding box and units per inch.
  Bytes BuildPlaceable(int left, int top, int right, int bottom, int units_per_inch) const;

 private:
  Bytes records_;
  int largest_ = 3;
  int objects_ = 0;
};

/// An enhanced metafile: a header with `frame` (hundredths of a millimetre) and the device in pixels and
/// millimetres, a solid brush of 0x00BBGGRR `colorref` with the null pen, one rectangle in device units,
/// and the end record.
Bytes EmfFile(const std::int32_t frame[4], int device_x, int device_y, int millimetres_x, int millimetres_y,
              std::uint32_t colorref, const std::int32_t rectangle[4]);

}  // namespace corvex::test
