// Fuzz target: any bytes opened as a wave file and read second by second must never crash, leak, hang or
// allocate without bound (each input within a second and 500 MB).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/readers.h"

namespace {

/// One file for the whole run, removed at its end: the reader opens paths, not memory.
class InputFile {
 public:
  InputFile() {
    char name[] = "/tmp/corvex_wav_fuzz_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    path_ = name;
  }
  ~InputFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

/// Where the sum of every block goes, so that reading the blocks is not optimised away.
volatile unsigned g_sink = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const InputFile input;
  std::FILE* f = std::fopen(input.Path().c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  auto wave = corvex::OpenWavReader(input.Path());
  if (!wave) return 0;
  // The first seconds, the last, the edges of the length and times no mixer asks for; every byte of a block
  // is touched so that a block shorter than it claims shows.
  const std::int32_t length = wave->LengthMs();
  unsigned sum = 0;
  for (const std::int32_t t : {0, 999, 1000, 2500, length - 1, length, -1, INT32_MAX}) {
    if (const std::uint8_t* block = wave->ReadAudio(t)) {
      for (std::size_t i = 0; i < wave->AudioBlockBytes(); ++i) sum += block[i];
    }
  }
  g_sink = sum;
  return 0;
}
