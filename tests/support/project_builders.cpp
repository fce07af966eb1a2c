/*
 * Builds clips and whole projects for the model tests, and turns an element into saved bytes and
 * bytes back into a read stream. NestedProject puts a sub-arrangement with variable keys and two
 * clips under a detached root, next to a top-level clip. It then gives the root grid, locator,
 * frame rate and video format settings and applies them. SavedBytes and StreamOf work as a pair: a
 * stream over the bytes one returns can be read by the other.
 */
#include "tests/support/project_builders.h"

namespace corvex::test {

std::unique_ptr<Clip> PlainClip(const std::string& name, std::int32_t start, std::int32_t length, int track) {
  auto c = std::make_unique<Clip>();
  c->SetName(name);
  c->SetRange(start, length);
  c->Record().track = track;
  return c;
}

std::unique_ptr<Clip> SubArrangement(const std::string& name) {
  auto c = Clip::MakeContainer();
  c->SetType(kTypeSubArrangement);
  c->DeclareClipVariables(true);
  c->SetName(name);
  return c;
}

std::vector<unsigned char> SavedBytes(Element& element) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  const int ok = element.Save(f);
  std::fclose(f);
  // open_memstream sets data and size only when the stream is flushed or closed, so the bytes are
  // copied after fclose.
  std::vector<unsigned char> bytes(data, data + size);
  std::free(data);
  // A failed Save yields an empty result, even if some bytes were written before it failed.
  if (!ok) bytes.clear();
  return bytes;
}

std::FILE* StreamOf(const std::vector<unsigned char>& bytes) {
  // fmemopen refuses a zero size; an empty stream is a one-byte buffer read from its end.
  static unsigned char empty = 0;
  if (bytes.empty()) {
    std::FILE* f = fmemopen(&empty, 1, "rb");
    // Reading the single byte puts the stream at its end, so readers see an immediate end of file.
    std::fgetc(f);
    return f;
  }
  return fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
}

std::unique_ptr<Clip> NestedProject() {
  auto root = Clip::MakeDetachedRoot();
  root->SetName("show.tap");
  auto sub = SubArrangement("inner");
  sub->Variables().SetKey(45, 0, 0.25);
  sub->Variables().SetKey(45, 1500, 0.75);
  sub->Variables().SetKey("IDS_START_OPACITY", 200, -0.5);
  root->AddSubClip(std::move(sub));
  // AddSubClip takes ownership of sub, so the inner clip is reached again through the root.
  Clip* inner = root->SubClip(0);
  inner->AddSubClip(PlainClip("x", 0, 3000, 0));
  inner->AddSubClip(PlainClip("y", 500, 1000, 1));
  root->AddSubClip(PlainClip("top", 250, 4000, 2));
  GridSettings g;
  g.quantize = 162;
  g.beats_per_minute = 90;
  root->Grid().SetSettings(g);
  root->PropagateGrid();
  root->Record().locators[7] = 1234;
  root->SetFrameRate(136);
  root->SetVideoFormat(85);
  root->Apply();
  return root;
}

}  // namespace corvex::test
