// "MPEG-4 H.264/AAC": H.264 (x264) pictures and AAC sound in an MP4 file; sound alone makes an .m4a file.
#include "ffmpeg/ffmpeg_writer.h"

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  static corvex::ffw::FfmpegWriter writer(corvex::ffw::Family::kMp4H264, "MPEG-4 H.264/AAC", ".mp4", ".m4a");
  return &writer;
}
