// Fuzz target: projects of any shape built from a few bytes each (hundreds of clips on any lanes, nested
// sub-arrangements of any format, generated clips), saved, loaded again and composed. Reaches what a project
// file cannot carry in a small input: many clips, far-apart lanes and the memory they may take. Each input
// must stay within a second and 500 MB.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/ids.h"
#include "media/generators.h"
#include "model/clip.h"
#include "model/clip_tables.h"
#include "model/project_file.h"
#include "render/compositor.h"
#include "tests/fuzz/fuzz_root.h"
#include "platform/surface.h"

namespace {

/// Reads the input a little at a time; zeros once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<std::int32_t>(v);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

/// One clip of a kind the next byte picks, filled into `parent` (sub-arrangements recursively).
void AddClips(Bytes& in, corvex::Clip& parent, int depth, int& budget, int& generated) {
  const int count = in.Byte() % 64 + (in.Byte() % 8 == 0 ? 448 : 0);  // mostly few, sometimes hundreds
  for (int i = 0; i < count && budget > 0 && !in.Empty(); ++i, --budget) {
    const std::uint8_t kind = in.Byte() % 4;
    std::unique_ptr<corvex::Clip> clip;
    if (kind == 0 && depth < 4) {
      clip = corvex::Clip::MakeContainer();
      clip->SetType(corvex::kTypeSubArrangement);
      clip->DeclareClipVariables(true);
      clip->SetVideoFormat(corvex::kVideoFormats[in.Byte() % std::size(corvex::kVideoFormats)].id);
      AddClips(in, *clip, depth + 1, budget, generated);
    } else if (kind == 1 && generated < 16) {
      // Generated pictures are large; a few of them reach every path they take.
      clip = std::make_unique<corvex::Clip>();
      corvex::MakeGenerator(*clip, in.Byte() % 2 ? corvex::kTypeText : corvex::kTypeGradient);
      ++generated;
    } else {
      clip = std::make_unique<corvex::Clip>();
      clip->DeclareClipVariables(false);
      clip->SetPicture(corvex::Surface::Create(1 + in.Byte() % 16, 1 + in.Byte() % 16));
    }
    clip->SetRange(in.Int() % 5000, 1 + (in.Int() & 0x3FFF));
    parent.AddSubClip(std::move(clip));
    parent.SubClip(parent.SubClipCount() - 1)->Record().track = in.Int();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvex::Clip* loaded = &corvex::fuzz::Root();
  Bytes in(data, size);
  // The project is built in a root of its own, kept for the run like the one it is loaded into.
  static corvex::Clip* root = corvex::Clip::MakeDetachedRoot().release();
  root->Reset();
  root->SetVideoFormat(corvex::kVideoFormats[in.Byte() % std::size(corvex::kVideoFormats)].id);
  int budget = corvex::kMaxSubClips;
  int generated = 0;
  AddClips(in, *root, 0, budget, generated);
  const std::int32_t time = in.Int() % 6000;
  // Through the project file and back, then one frame as a make composes it.
  static std::vector<char> bytes(16 << 20);  // holds the largest project the shapes make
  std::FILE* out = fmemopen(bytes.data(), bytes.size(), "wb");
  if (!out) return 0;
  const bool saved = root->Save(out) != 0;
  const long length = std::ftell(out);
  std::fclose(out);
  if (!saved || length <= 0) return 0;
  std::FILE* back = fmemopen(bytes.data(), static_cast<std::size_t>(length), "rb");
  if (!back) return 0;
  const corvex::LoadOutcome outcome = corvex::LoadProjectStream(*loaded, back);
  std::fclose(back);
  if (!outcome.read_whole) __builtin_trap();  // what was just written must read back whole
  loaded->SetCurrentTime(time);
  corvex::ComposeArrangement(*loaded, corvex::kComposeMake);
  return 0;
}
