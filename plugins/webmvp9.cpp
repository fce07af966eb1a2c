// "WebM VP9/Opus": VP9 pictures and Opus sound (resampled to 48 kHz) in a WebM file, also for sound alone.
#include "ffmpeg/ffmpeg_writer.h"

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  static corvex::ffw::FfmpegWriter writer(corvex::ffw::Family::kWebmVp9, "WebM VP9/Opus", ".webm", ".webm");
  return &writer;
}
