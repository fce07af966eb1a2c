// Fuzz target: loading arbitrary bytes as a project and composing a frame of what was read must never
// crash, leak, hang or allocate without bound (each input within a second and 500 MB). Media clips open
// small movie, AVI, sound and picture files, so their import and frame reading are fuzzed as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/clip.h"
#include "render/audio_mixer.h"
#include "render/compositor.h"
#include "tests/fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One root for the whole run: making a root starts its worker thread, which is too slow per input. The
  // factories are installed so that effects and generated clips are rebuilt from the bytes too.
  corvex::Clip* root = &corvex::fuzz::Root();
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!f) return 0;
  root->Load(f);
  std::fclose(f);
  // The frame at a time the input's last bytes choose, as a make would compose it.
  std::int32_t time = 0;
  if (size >= sizeof time) std::memcpy(&time, data + size - sizeof time, sizeof time);
  root->SetCurrentTime(time % 20000);
  corvex::ComposeArrangement(*root, corvex::kComposeMake);
  // And the sound of the next 100 ms, as a make would mix it.
  static std::int16_t mix[4410 * 2], work_a[4410 * 2], work_b[4410 * 2];
  std::memset(mix, 0, sizeof mix);
  corvex::LoadAudio(*root, 2);
  corvex::MixAudio(*root, mix, work_a, work_b, 100, sizeof mix);
  return 0;
}
