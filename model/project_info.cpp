#include "model/project_info.h"

#include <sstream>

#include "model/clip.h"

namespace corvex {

namespace {
void DescribeClip(const Clip& clip, int depth, std::ostringstream& out) {
  const ClipRecord& r = clip.Record();
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << '"' << clip.Name() << '"' << " type=" << clip.Type()
      << " start=" << clip.GetStart() << " length=" << clip.GetLength() << " offset=" << clip.GetOffset()
      << " track=" << r.track << " mute=" << (r.audio_mute ? 'A' : '-') << (r.video_mute ? 'V' : '-')
      << " container=" << (clip.IsContainer() ? 1 : 0);
  const auto types = [&out](const char* label, int count, const std::int32_t* list) {
    out << ' ' << label << "=[";
    const int n = count < 0 ? 0 : count > kMaxEffects ? kMaxEffects : count;
    for (int i = 0; i < n; ++i) out << (i ? "," : "") << list[i];
    out << ']';
  };
  types("video", r.video_effect_count, r.video_effect_types);
  types("audio", r.audio_effect_count, r.audio_effect_types);
  out << " vars=[";
  const VariableSet& vars = clip.Variables();
  for (int i = 0; i < vars.Count(); ++i) {
    out << (i ? "," : "") << vars.At(i).Key() << ':' << vars.At(i).KeyCount();
  }
  out << "]\n";
  for (int i = 0; i < clip.SubClipCount(); ++i) DescribeClip(*clip.SubClip(i), depth + 1, out);
}
}  // namespace

std::string DescribeTree(const Clip& root) {
  std::ostringstream out;
  DescribeClip(root, 0, out);
  return out.str();
}

}  // namespace corvex
