// A writer of sound only that leaves the write operations to the base, which refuses every call.
#include "export/corvex_export.h"

namespace {

class AudioWriter : public corvex::OutputWriter {
 public:
  AudioWriter() { name = "Wave sound"; }
  int Open(void*) override { return 1; }
  int Close() override { return 1; }
  std::uint8_t ShowOptions(void*) override { return 1; }
  bool SupportsAudio() override { return true; }
  const char* DefaultExtension(bool, bool) override { return ".wav"; }
};

}  // namespace

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  static AudioWriter writer;
  return &writer;
}
