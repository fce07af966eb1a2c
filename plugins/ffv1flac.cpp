// "Lossless FFV1/FLAC": the composed BGRA frames, alpha included, as FFV1 and the sound as FLAC in a
// Matroska file; sound alone makes an .mka file.
#include "ffmpeg/ffmpeg_writer.h"

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  static corvex::ffw::FfmpegWriter writer(corvex::ffw::Family::kFfv1Flac, "Lossless FFV1/FLAC", ".mkv", ".mka");
  return &writer;
}
