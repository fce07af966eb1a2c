#include "media/picture_loader.h"

#include <algorithm>
#include <cstdio>

#include "app/file_names.h"
#include "media/bmp_reader.h"
#include "media/jpeg_reader.h"
#include "media/metafile.h"
#include "platform/file_io.h"
#include "platform/picture_file.h"
#include "platform/system.h"

namespace corvex {

namespace {

constexpr std::uint8_t kLogoJpeg[] = {
#include "corvex_logo.inc"
};
constexpr std::uint8_t kTitleJpeg[] = {
#include "corvex_title.inc"
};

using PictureReader = std::unique_ptr<Surface> (*)(const std::string& path);

/// One file ending and the reader it selects.
struct EndingReader {
  const char* ending;
  PictureReader read;
};

constexpr EndingReader kEndingReaders[] = {
    {".jpg", LoadJpegPicture}, {".jpeg", LoadJpegPicture}, {".wmf", LoadMetafilePicture}, {".bmp", ReadBitmapFile},
    {".dib", ReadBitmapFile},  {".ico", ReadBitmapFile},   {".cur", ReadBitmapFile},
};

bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).ok;
}

}  // namespace

namespace {
/// What a picture file's first bytes say it is, whatever its name.
enum class PictureKind { kOther, kJpeg, kBitmap };

PictureKind KindOf(const std::string& path) {
  std::FILE* f = OpenRegularFile(path);
  if (!f) return PictureKind::kOther;
  unsigned char head[3] = {};
  const bool read = std::fread(head, 1, 3, f) == 3;
  std::fclose(f);
  if (!read) return PictureKind::kOther;
  // A start-of-image marker followed by another marker; a bitmap file's "BM".
  if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::kJpeg;
  if (head[0] == 'B' && head[1] == 'M') return PictureKind::kBitmap;
  return PictureKind::kOther;
}
}  // namespace

std::unique_ptr<Surface> LoadPicture(const std::string& path) {
  // JPEG goes to libjpeg and bitmaps to our own decoder, by their content: both give pixels with alpha 0, the
  // alpha the whole program agrees on for them. The image library takes everything else first.
  switch (KindOf(path)) {
    case PictureKind::kJpeg: return LoadJpegPicture(path);
    case PictureKind::kBitmap: return ReadBitmapFile(path);
    case PictureKind::kOther: break;
  }
  if (auto picture = ReadPictureFile(path)) return picture;
  return LoadPictureByEnding(path);
}

std::unique_ptr<Surface> LoadPictureByEnding(const std::string& path) {
  for (const EndingReader& reader : kEndingReaders) {
    if (HasExtensionNoCase(path, reader.ending)) return reader.read(path);
  }
  return nullptr;
}

void RegisterPictureLoader() {
  SurfaceManager::PictureLoader() = LoadPicture;
}

std::span<const std::uint8_t> BuiltInPictureBytes(int key) {
  if (key == kBuiltInLogoKey) return kLogoJpeg;
  if (key == kBuiltInTitleKey) return kTitleJpeg;
  return {};
}

bool LoadBuiltInPictures(SurfaceManager& pictures) {
  const std::string path = TempFolder() + kBuiltInPictureFile;
  bool all = true;
  for (int key : {kBuiltInLogoKey, kBuiltInTitleKey}) {
    std::unique_ptr<Surface> picture = WriteBytes(path, BuiltInPictureBytes(key)) ? LoadPicture(path) : nullptr;
    if (picture) {
      pictures.SetPicture(key, std::move(picture));
    } else {
      all = false;
    }
  }
  return all;
}

}  // namespace corvex
