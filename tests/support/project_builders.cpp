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
  std::vector<unsigned char> bytes(data, data + size);
  std::free(data);
  if (!ok) bytes.clear();
  return bytes;
}

std::FILE* StreamOf(const std::vector<unsigned char>& bytes) {
  // fmemopen refuses a zero size; an empty stream is a one-byte buffer read from its end.
  static unsigned char empty = 0;
  if (bytes.empty()) {
    std::FILE* f = fmemopen(&empty, 1, "rb");
    std::fgetc(f);
    return f;
  }
  return fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
}

}  // namespace corvex::test
