/*
 * Produces command-line descriptions of a clip tree. MediaKind classifies a clip by which media
 * reader it holds. ClipsMissingMedia walks the tree collecting the clips it calls "missing".
 * DescribeTree prints one line per clip through the recursive DescribeClip, which also uses
 * MediaKind to decide whether media details appear.
 */
#include "model/project_info.h"

#include <sstream>

#include "model/clip.h"

namespace corvex {

// Containers and generated clips come first and give "" whatever reader they hold; the readers are
// then tried in a fixed order.
std::string MediaKind(const Clip& clip) {
  if (clip.IsContainer() || clip.Generator()) return "";
  if (clip.AviSource()) return "AVI";
  if (clip.WaveSource()) return "sound";
  // A movie file without video counts as "sound".
  if (clip.MovieSource()) return clip.MovieSource()->HasVideo() ? "movie" : "sound";
  if (clip.Picture()) return "picture";
  // A named path with none of the readers is "missing"; no path means a plain clip.
  return clip.MediaPath().empty() ? "" : "missing";
}

// Pre-order: each clip comes before those below it, and children keep their order.
std::vector<const Clip*> ClipsMissingMedia(const Clip& root) {
  std::vector<const Clip*> missing;
  if (MediaKind(root) == "missing") missing.push_back(&root);
  for (int i = 0; i < root.SubClipCount(); ++i) {
    for (const Clip* c : ClipsMissingMedia(*root.SubClip(i))) missing.push_back(c);
  }
  return missing;
}

namespace {
void DescribeClip(const Clip& clip, int depth, std::ostringstream& out) {
  const ClipRecord& r = clip.Record();
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << '"' << clip.Name() << '"' << " type=" << clip.Type()
      << " start=" << clip.GetStart() << " length=" << clip.GetLength() << " offset=" << clip.GetOffset()
      << " track=" << r.track << " mute=" << (r.audio_mute ? 'A' : '-') << (r.video_mute ? 'V' : '-')
      << " container=" << (clip.IsContainer() ? 1 : 0);
  const auto types = [&out](const char* label, int count, const std::int32_t* list) {
    out << ' ' << label << "=[";
    // A count from the record is clamped to 0 … kMaxEffects before the list is read, so a negative
    // count prints "[]".
    const int n = count < 0 ? 0 : count > kMaxEffects ? kMaxEffects : count;
    for (int i = 0; i < n; ++i) out << (i ? "," : "") << list[i];
    out << ']';
  };
  const std::string kind = MediaKind(clip);
  if (!kind.empty()) {
    out << " media=" << kind;
    const MediaSource* source = clip.MovieSource() ? clip.MovieSource()
                                : clip.AviSource() ? clip.AviSource()
                                                   : clip.WaveSource();
    if (source) out << " source_length=" << source->LengthMs();
  }
  if (clip.IsContainer()) {
    out << " locators=[";
    for (int i = 0; i < kLocatorCount; ++i) out << (i ? "," : "") << r.locators[i];
    // The audio master prints as its index among the direct children, or -1 when none of them is
    // it.
    int master = -1;
    for (int i = 0; i < clip.SubClipCount(); ++i) {
      if (clip.SubClip(i) == clip.AudioMaster()) master = i;
    }
    out << "] audio_master=" << master;
  }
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
