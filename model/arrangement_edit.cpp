// The editing operations of an arrangement on its sub-clips: copies, splits, deletion of the selection,
// lanes, the audio master, the offset menu and the shaping effects.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/result_flags.h"
#include "app/string_table.h"
#include "app/time_math.h"
#include "model/clip.h"
#include "platform/messages.h"

namespace corvex {

namespace {

/// Where a clip lies on its arrangement's time axis; clips that only touch do not overlap.
bool Overlap(const Clip& a, const Clip& b) {
  const std::int64_t a_start = a.GetStart(), b_start = b.GetStart();
  return std::max(a_start, b_start) < std::min(a_start + a.GetLength(), b_start + b.GetLength());
}

/// Says on the status line that an operation is done, when there is a window to say it in.
void SayDone(Clip& container) {
  if (PageFrame* frame = container.RootClip()->Frame()) frame->SetStatusText(Text(kTextDone));
}

}  // namespace

void Clip::SelectClip(Clip* clip, WParam keys) {
  // Emptying the selection makes the first clip current and selected; a plain click must leave the clicked
  // clip alone selected, or a following Delete would take the first clip with it.
  if ((keys & MK_CONTROL) == 0 && clip) selection_count_ = 0;
  SetCurrentClip(clip);
}

std::unique_ptr<Clip> Clip::Duplicate(Clip& clip) {
  // The copy goes through the same records as the project file, held in memory: no file is shared with
  // other programs or users, and nothing is left behind.
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  if (!out) return nullptr;
  const bool written = clip.Save(out) != 0;
  const bool flushed = std::fclose(out) == 0;
  const std::unique_ptr<char, void (*)(void*)> bytes(data, &std::free);
  if (!written || !flushed || size == 0) return nullptr;
  std::FILE* in = fmemopen(data, size, "rb");
  if (!in) return nullptr;
  auto copy = std::make_unique<Clip>();
  copy->parent_ = this;
  copy->SetServices(surface_manager_, application_);
  const bool read = copy->Load(in) != 0;
  std::fclose(in);
  if (!read) return nullptr;
  return copy;
}

int Clip::DuplicateClip(Clip& clip) {
  if (!container_ || sub_count_ >= kMaxSubClips) return 0;
  std::unique_ptr<Clip> copy = Duplicate(clip);
  if (!copy) return 0;
  // The copy takes the clip's lane; the clip and everything on that lane or below move one down.
  const std::int32_t lane = clip.record_.track;
  copy->record_.track = lane;
  InsertLane(lane);
  copy->Apply();
  SayDone(*this);
  return AddSubClip(std::move(copy));
}

int Clip::SplitAtCurrentTime(Clip& clip) {
  if (!container_ || sub_count_ >= kMaxSubClips) return 0;
  const std::int32_t t = grid_.Snap(current_time_);
  const std::int64_t cut = static_cast<std::int64_t>(t) - clip.start_;
  if (cut <= 0 || cut >= clip.length_) return 0;
  std::unique_ptr<Clip> copy = Duplicate(clip);
  if (!copy) return 0;
  copy->record_.track = clip.record_.track;
  Clip* rest = copy.get();
  if (AddSubClip(std::move(copy)) == 0) return 0;
  // The first part ends at the cut; the copy starts there and shows its source from the same point on.
  const auto cut32 = static_cast<std::int32_t>(cut);
  clip.SetLength(cut32);
  rest->SetOffset(TimeSum(rest->offset_, cut32));
  rest->Apply();
  SayDone(*this);
  return kResultRedraw;
}

int Clip::DeleteSelection() {
  if (!container_ || selection_count_ == 0) return 0;
  std::string text = Text(kTextDeleteQuestion);
  // The question's text ends in a colon already; the list follows after a blank line.
  if (text.empty() || text.back() != ':') text += ':';
  text += "\n\n";
  std::vector<Clip*> going(selection_.begin(), selection_.begin() + selection_count_);
  for (const Clip* c : going) text += "\t- " + c->Name() + "\n";
  if (AppDialogs().MessageBox(Text(kTextQuestion), text, MessageButtons::kYesNo, MessageIcon::kQuestion) !=
      MessageAnswer::kYes) {
    return 0;
  }
  for (Clip* c : going) DeleteSubClip(c);
  FitToContents();
  if (sub_count_ == 0) SetAutoAdjust(true);
  return CompactLanes() | kResultRedraw;
}

int Clip::LaneCount() const {
  int lanes = 0;
  for (int i = 0; i < sub_count_; ++i) lanes = std::max(lanes, SubClip(i)->record_.track + 1);
  return lanes;
}

void Clip::InsertLane(int lane) {
  for (int i = 0; i < sub_count_; ++i) {
    std::int32_t& track = SubClip(i)->record_.track;
    if (track >= lane && track < 2147483647) ++track;
  }
}

int Clip::CompactLanes() {
  if (!container_) return 0;
  // The clips of each lane, kept up to date as clips move, so that a pass looks only at the lane above
  // each clip; a map, since a damaged file may name lanes far apart.
  std::map<std::int32_t, std::vector<Clip*>> lanes;
  for (int i = 0; i < sub_count_; ++i) lanes[SubClip(i)->record_.track].push_back(SubClip(i));
  bool moved_any = false;
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = 0; i < sub_count_; ++i) {
      Clip* c = SubClip(i);
      const std::int32_t lane = c->record_.track;
      if (lane <= 0) continue;
      std::vector<Clip*>& above = lanes[lane - 1];
      if (std::any_of(above.begin(), above.end(), [c](const Clip* other) { return Overlap(*c, *other); })) continue;
      std::vector<Clip*>& here = lanes[lane];
      here.erase(std::find(here.begin(), here.end(), c));
      above.push_back(c);
      c->record_.track = lane - 1;
      moved = moved_any = true;
    }
  }
  return moved_any ? kResultChanged : 0;
}

bool Clip::OffersLaneMove(const Clip& clip, StringId command) const {
  if (command == kCmdLaneTop || command == kCmdLaneUp) return clip.record_.track > 0;
  if (command == kCmdLaneDown || command == kCmdLaneBottom) return clip.record_.track < LaneCount() - 1;
  return false;
}

int Clip::MoveToLane(Clip& clip, StringId command) {
  if (!container_ || !OffersLaneMove(clip, command)) return 0;
  const std::int32_t lane = clip.record_.track;
  if (command == kCmdLaneUp) {
    InsertLane(lane - 1);
    clip.record_.track = lane - 1;
  } else if (command == kCmdLaneDown) {
    InsertLane(lane + 2);
    clip.record_.track = lane + 2;
  } else if (command == kCmdLaneTop) {
    InsertLane(0);
    clip.record_.track = 0;
  } else {
    clip.record_.track = LaneCount();
  }
  CompactLanes();
  return kResultChanged;
}

bool Clip::OffersAudioMaster(const Clip& clip) {
  return clip.HasSound() && !clip.HasPicture();
}

bool Clip::OffersOffsetCommand(StringId command) const {
  if (command == kCmdReset) return offset_ != 0;
  if (command == kCmdSetToCurrentTime) {
    const std::int64_t now = current_time_;
    return -static_cast<std::int64_t>(offset_) < now && now < static_cast<std::int64_t>(length_) - offset_;
  }
  return false;
}

int Clip::RunOffsetCommand(StringId command) {
  if (!OffersOffsetCommand(command)) return 0;
  return SetOffset(command == kCmdReset ? 0 : TimeSum(current_time_, 0, offset_));
}

int Clip::WorkWithShapingEffects(bool video) {
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->WorkWithShapingEffects(video);
  EffectChain& chain = Effects(video);
  const auto shaping = [video](StringId type) {
    if (video)
      return std::find(std::begin(kOpacityEffectTypes), std::end(kOpacityEffectTypes), type) !=
             std::end(kOpacityEffectTypes);
    return std::find(std::begin(kVolumeEffectTypes), std::end(kVolumeEffectTypes), type) !=
           std::end(kVolumeEffectTypes);
  };
  for (int i = chain.Count() - 1; i >= 0; --i) {
    if (!shaping(chain.At(i)->Type())) continue;
    SelectEffect(video, i);
    break;
  }
  return kResultRedraw;
}

}  // namespace corvex
