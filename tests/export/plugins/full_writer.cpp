// A writer that takes video and audio and writes nothing; built under several file names to check which
// ones the host loads.
#include "export/corvex_export.h"

namespace {

const char* const kNames[] = {"RealMedia(tm)", "Upper copy", "Second movie"};

class FullWriter : public corvex::OutputWriter {
 public:
  FullWriter() { name = kNames[WRITER_INDEX]; }
  int Open(void*) override { return 1; }
  int Close() override { return 1; }
  std::uint8_t ShowOptions(void*) override { return 1; }
  int WriteVideoFrame(std::int32_t, const corvex::ExportFrame*) override { return 1; }
  int WriteAudioBlock(std::int32_t, const void*, std::int32_t) override { return 1; }
  bool SupportsAudio() override { return true; }
  bool SupportsVideo() override { return true; }
  const char* DefaultExtension(bool video_on, bool) override { return video_on ? ".rm" : ".ra"; }
};

}  // namespace

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  static FullWriter writer;
  return &writer;
}
