#include "media/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

extern "C" {
#include <jpeglib.h>
}

#include "media/picture_limits.h"

namespace corvex {

namespace {

// The library's standard error manager with one change: a fatal error returns to the decoder's recovery
// point instead of ending the program.
struct RecoveringErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf recovery;
};

[[noreturn]] void ReturnToRecoveryPoint(j_common_ptr info) {
  (*info->err->output_message)(info);
  auto* errors = reinterpret_cast<RecoveringErrorManager*>(info->err);
  std::longjmp(errors->recovery, 1);
}

// Everything the decoder changes after its recovery point lives here rather than in locals of the function
// that calls setjmp, so its values are still sound after a long jump back.
struct JpegJob {
  std::FILE* file = nullptr;
  jpeg_decompress_struct info{};
  RecoveringErrorManager errors{};
  DecodedPicture* picture = nullptr;
};

bool AllocatePixels(DecodedPicture& picture, int width, int height) {
  try {
    picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  picture.width = width;
  picture.height = height;
  picture.stride = width;
  return true;
}

// Runs the decompressor over job.file; false after a fatal library error or a refused size. The
// decompressor is destroyed on every path.
bool Decompress(JpegJob& job) {
  job.info.err = jpeg_std_error(&job.errors.standard);
  job.errors.standard.error_exit = ReturnToRecoveryPoint;
  if (setjmp(job.errors.recovery)) {
    jpeg_destroy_decompress(&job.info);
    return false;
  }
  jpeg_create_decompress(&job.info);
  jpeg_stdio_src(&job.info, job.file);
  jpeg_read_header(&job.info, TRUE);
  job.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job.info);
  const int width = static_cast<int>(job.info.output_width);
  const int height = static_cast<int>(job.info.output_height);
  if (job.info.output_components != 3 || width <= 0 || height <= 0 || width > kMaxPictureSide ||
      height > kMaxPictureSide || !AllocatePixels(*job.picture, width, height)) {
    jpeg_destroy_decompress(&job.info);
    return false;
  }
  JSAMPARRAY row = (*job.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job.info), JPOOL_IMAGE,
                                                 static_cast<JDIMENSION>(width) * 3, 1);
  while (job.info.output_scanline < job.info.output_height) {
    const auto y = static_cast<std::size_t>(job.info.output_scanline);
    jpeg_read_scanlines(&job.info, row, 1);
    std::uint32_t* out = job.picture->pixels.data() + y * static_cast<std::size_t>(width);
    const JSAMPLE* in = row[0];
    for (int x = 0; x < width; ++x, in += 3) out[x] = PackPixel(0, in[0], in[1], in[2]);
  }
  jpeg_finish_decompress(&job.info);
  jpeg_destroy_decompress(&job.info);
  return true;
}

}  // namespace

bool DecodeJpeg(const std::string& path, DecodedPicture& picture) {
  picture = DecodedPicture{};
  auto job = std::make_unique<JpegJob>();
  job->file = std::fopen(path.c_str(), "rb");
  if (!job->file) return false;
  job->picture = &picture;
  const bool ok = Decompress(*job);
  std::fclose(job->file);
  if (!ok) picture = DecodedPicture{};
  return ok;
}

std::unique_ptr<Surface> LoadJpegPicture(const std::string& path) {
  DecodedPicture decoded;
  if (!DecodeJpeg(path, decoded)) return nullptr;
  auto surface = Surface::Create(decoded.width, decoded.height);
  if (!surface) return nullptr;
  SurfaceLock lock(surface.get());
  if (!lock) return nullptr;
  for (int y = 0; y < decoded.height; ++y) {
    const std::uint32_t* in = decoded.pixels.data() + static_cast<std::size_t>(y) * decoded.stride;
    std::copy(in, in + decoded.width, lock.Row(y));
  }
  lock.Unlock();
  return surface;
}

}  // namespace corvex
