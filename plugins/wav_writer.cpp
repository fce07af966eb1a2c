// "WAV PCM": the sound of a make as a wave file, the 16-bit stereo 44,100 Hz blocks stored as they come.
// The header is written first with sizes of 0 and completed when the file is closed.
#include <cstdint>
#include <cstdio>

#include "export/corvex_export.h"

namespace {

using corvex::OutputWriter;

/// The sizes a wave file's header can hold; the sound stops at the last whole sample frame below them.
constexpr std::uint64_t kMostDataBytes = 0xFFFFFFFFull - 36;
constexpr std::uint32_t kHeaderBytes = 44;

void Put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

/// The 44 bytes of a PCM wave header for `data_bytes` of 16-bit stereo sound at 44,100 Hz.
void WaveHeader(std::uint8_t (&h)[kHeaderBytes], std::uint32_t data_bytes) {
  const std::uint32_t rate = corvex::kExportSampleRate;
  const std::uint16_t block = corvex::kExportBytesPerFrame;
  std::uint8_t* p = h;
  const auto tag = [&p](const char* four) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(four[i]);
  };
  tag("RIFF");
  Put32(p, 36 + data_bytes);
  p += 4;
  tag("WAVE");
  tag("fmt ");
  Put32(p, 16);
  Put16(p + 4, 1);  // PCM
  Put16(p + 6, 2);  // channels
  Put32(p + 8, rate);
  Put32(p + 12, rate * block);
  Put16(p + 16, block);
  Put16(p + 18, 16);  // bits per sample
  p += 20;
  tag("data");
  Put32(p, data_bytes);
}

class WavWriter final : public OutputWriter {
 public:
  WavWriter() { name = "WAV PCM"; }

  int Open(void*) override {
    Close();
    const char* path = nullptr;
    if (!GetFileName(path)) return 0;
    file_ = std::fopen(path, "wb");
    if (!file_) return 0;
    data_bytes_ = 0;
    failed_ = false;
    std::uint8_t header[kHeaderBytes];
    WaveHeader(header, 0);
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) failed_ = true;
    return failed_ ? 0 : 1;
  }

  int Close() override {
    if (!file_) return 0;
    // The header learns the sizes now that the sound is all there.
    std::uint8_t header[kHeaderBytes];
    WaveHeader(header, static_cast<std::uint32_t>(data_bytes_));
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, file_) == sizeof header;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok ? 1 : 0;
  }

  std::uint8_t ShowOptions(void*) override { return 1; }  // nothing to choose: the blocks are stored as they come

  int WriteAudioBlock(std::int32_t, const void* samples, std::int32_t bytes) override {
    if (!file_ || failed_ || bytes < 0 || (bytes % corvex::kExportBytesPerFrame) != 0) return 0;
    if (data_bytes_ + static_cast<std::uint64_t>(bytes) > kMostDataBytes) {
      failed_ = true;
      return 0;
    }
    if (bytes > 0 &&
        std::fwrite(samples, 1, static_cast<std::size_t>(bytes), file_) != static_cast<std::size_t>(bytes)) {
      failed_ = true;
      return 0;
    }
    data_bytes_ += static_cast<std::uint64_t>(bytes);
    return 1;
  }

  bool SupportsAudio() override { return true; }
  bool SupportsVideo() override { return false; }
  const char* DefaultExtension(bool, bool) override { return ".wav"; }

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  static WavWriter writer;
  return &writer;
}
