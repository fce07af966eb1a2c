// The wave reader: PCM sound read straight from a RIFF WAVE file, one second at a time.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "media/readers.h"
#include "platform/file_io.h"

namespace corvex {

namespace {

#pragma pack(push, 1)
/// The head of every RIFF chunk.
struct ChunkHeader {
  char id[4];
  std::uint32_t size;  ///< bytes of data after the header (a pad byte follows an odd size)
};
/// The "fmt " chunk's record as the file holds it (the first 16 bytes are all that older writers put there).
struct WaveFormatRecord {
  std::uint16_t tag;
  std::uint16_t channels;
  std::uint32_t samples_per_second;
  std::uint32_t average_bytes_per_second;
  std::uint16_t block_align;
  std::uint16_t bits_per_sample;
  std::uint16_t extra_size;
};
#pragma pack(pop)

static_assert(sizeof(ChunkHeader) == 8);
static_assert(offsetof(ChunkHeader, size) == 4);
static_assert(sizeof(WaveFormatRecord) == 18);
static_assert(offsetof(WaveFormatRecord, channels) == 2);
static_assert(offsetof(WaveFormatRecord, samples_per_second) == 4);
static_assert(offsetof(WaveFormatRecord, average_bytes_per_second) == 8);
static_assert(offsetof(WaveFormatRecord, block_align) == 12);
static_assert(offsetof(WaveFormatRecord, bits_per_sample) == 14);
static_assert(offsetof(WaveFormatRecord, extra_size) == 16);

constexpr std::size_t kShortFormatRecord = 16;  ///< a "fmt " chunk without the extra-size field
/// The most sound a second may hold: 192 kHz, 2 channels of 16 bits. The one-second block is allocated from
/// the file's own figure, so the figure is bounded; no usable format (8 or 16 bits, 1 or 2 channels) at a
/// rate any recorder uses needs more, and a damaged header cannot make us take megabytes per clip.
constexpr std::uint32_t kMaxBytesPerSecond = 192000 * 2 * 2;

/// Finds the chunk `id` among the chunks from `from` to `end`; its data offset and size (as claimed) come
/// back. Each step moves on at least a chunk header, so a damaged file ends the walk at its end.
bool FindChunk(std::FILE* file, const char (&id)[5], std::int64_t from, std::int64_t end, std::int64_t& data,
               std::uint32_t& size) {
  for (std::int64_t at = from; at + static_cast<std::int64_t>(sizeof(ChunkHeader)) <= end;) {
    ChunkHeader header{};
    if (::fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0 || std::fread(&header, sizeof header, 1, file) != 1) {
      return false;
    }
    data = at + static_cast<std::int64_t>(sizeof header);
    size = header.size;
    if (std::memcmp(header.id, id, 4) == 0) return true;
    at = data + header.size + (header.size & 1);
  }
  return false;
}

/// A format this reader plays: PCM the mixer takes, whose figures agree with each other (so positions
/// computed from the bytes per second fall on whole samples) and whose second is bounded.
bool Playable(const PcmFormat& f) {
  if (!f.Usable()) return false;
  const std::uint32_t frame_bytes = f.channels * f.bits_per_sample / 8u;
  return f.block_align == frame_bytes && f.samples_per_second > 0 &&
         f.average_bytes_per_second == static_cast<std::uint64_t>(f.samples_per_second) * frame_bytes &&
         f.average_bytes_per_second <= kMaxBytesPerSecond;
}

class WavReader : public MediaSource {
 public:
  WavReader(std::FILE* file, const PcmFormat& format, std::int64_t data_offset, std::int64_t data_size,
            std::int32_t length_ms)
      : file_(file),
        format_(format),
        data_offset_(data_offset),
        data_size_(data_size),
        length_ms_(length_ms),
        silence_(format.bits_per_sample == 8 ? 128 : 0),
        block_(format.average_bytes_per_second, silence_) {}
  ~WavReader() override { std::fclose(file_); }
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  Kind SourceKind() const override { return Kind::kWave; }
  bool HasVideo() const override { return false; }
  bool HasAudio() const override { return true; }
  std::int32_t LengthMs() const override { return length_ms_; }
  const PcmFormat& AudioFormat() const override { return format_; }
  std::size_t AudioBlockBytes() const override { return block_.size(); }

  const std::uint8_t* ReadAudio(std::int32_t t) override {
    std::fill(block_.begin(), block_.end(), silence_);
    if (t < 0 || t >= length_ms_) return nullptr;
    const std::int64_t second_bytes = format_.average_bytes_per_second;
    const std::int64_t start = static_cast<std::int64_t>(t / 1000) * second_bytes;
    const std::int64_t end = std::min(start + second_bytes, data_size_);
    if (end - start <= 0) return nullptr;
    if (::fseeko(file_, static_cast<off_t>(data_offset_ + start), SEEK_SET) != 0) return nullptr;
    // A file cut short since it was opened leaves the rest of the block silent.
    (void)std::fread(block_.data(), 1, static_cast<std::size_t>(end - start), file_);
    return block_.data();
  }

 private:
  std::FILE* file_;
  PcmFormat format_;
  std::int64_t data_offset_;
  std::int64_t data_size_;
  std::int32_t length_ms_;
  std::uint8_t silence_;
  std::vector<std::uint8_t> block_;
};

/// Reads the wave structure of an open file; false when it is not a wave file this reader plays.
bool ReadWaveLayout(std::FILE* file, PcmFormat& format, std::int64_t& data_offset, std::int64_t& data_size) {
  struct stat info {};
  if (::fstat(fileno(file), &info) != 0) return false;
  const std::int64_t file_size = info.st_size;

  char riff[12];
  if (std::fread(riff, sizeof riff, 1, file) != 1) return false;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return false;
  // The RIFF size is not trusted: writers that stream leave it wrong. The chunks end where the file does.
  std::int64_t fmt_offset = 0;
  std::uint32_t fmt_size = 0;
  if (!FindChunk(file, "fmt ", sizeof riff, file_size, fmt_offset, fmt_size)) return false;
  if (fmt_size < kShortFormatRecord) return false;
  WaveFormatRecord record{};
  const std::size_t record_bytes = std::min<std::size_t>(fmt_size, sizeof record);
  if (::fseeko(file, static_cast<off_t>(fmt_offset), SEEK_SET) != 0 ||
      std::fread(&record, 1, record_bytes, file) != record_bytes) {
    return false;
  }
  if (record_bytes < sizeof record) record.extra_size = 0;
  format.tag = record.tag;
  format.channels = record.channels;
  format.samples_per_second = record.samples_per_second;
  format.average_bytes_per_second = record.average_bytes_per_second;
  format.block_align = record.block_align;
  format.bits_per_sample = record.bits_per_sample;
  format.extra_size = record.extra_size;
  if (!Playable(format)) return false;

  // The sound comes after its format.
  std::uint32_t claimed = 0;
  if (!FindChunk(file, "data", fmt_offset + fmt_size + (fmt_size & 1), file_size, data_offset, claimed)) {
    return false;
  }
  // A size beyond the end of the file (a recording cut short) is cut to what is there, and a length beyond
  // what milliseconds in 32 bits can count to whole seconds that fit.
  const std::int64_t longest =
      static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max() / 1000) * format.average_bytes_per_second;
  data_size = std::min({static_cast<std::int64_t>(claimed), file_size - data_offset, longest});
  return data_size > 0;
}

}  // namespace

std::unique_ptr<MediaSource> OpenWavReader(const std::string& path) {
  std::FILE* file = OpenRegularFile(path);
  if (!file) return nullptr;
  PcmFormat format;
  std::int64_t data_offset = 0;
  std::int64_t data_size = 0;
  if (!ReadWaveLayout(file, format, data_offset, data_size)) {
    std::fclose(file);
    return nullptr;
  }
  const auto length_ms =
      static_cast<std::int32_t>(static_cast<double>(data_size) * 1000.0 / format.average_bytes_per_second);
  return std::make_unique<WavReader>(file, format, data_offset, data_size, length_ms);
}

}  // namespace corvex
