// Fuzz target: loading arbitrary bytes as a project must never crash, leak or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "model/clip.h"
#include "render/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One root for the whole run: making a root starts its worker thread, which is too slow per input. The
  // factories are installed so that effects and generated clips are rebuilt from the bytes too.
  static corvex::Clip* root = [] {
    corvex::RegisterRenderers();
    return corvex::Clip::MakeDetachedRoot().release();
  }();
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!f) return 0;
  root->Load(f);
  std::fclose(f);
  return 0;
}
