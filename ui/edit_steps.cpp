/*
 * Checks and runs the NAME=VALUE steps of a headless edit on a root clip. EditStepIsWellFormed
 * tests only the form of a value, so a typo is rejected without loading anything. RunEditStep
 * repeats that test, dispatches on the name and relies on it when it dereferences parsed numbers.
 * Steps that act on one clip take the arrangement's current clip, and cmd= goes through
 * RunCommand. Every refusal or failure returns false with its reason in why.
 */
#include "ui/edit_steps.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/ids.h"
#include "app/time_math.h"
#include "media/import.h"
#include "model/clip.h"
#include "model/envelope.h"
#include "model/rectangle_editor.h"
#include "platform/messages.h"
#include "ui/import_command.h"

namespace corvex {

namespace {

/// A whole number that fits in 32 bits, and nothing else.
std::optional<std::int32_t> Whole(const std::string& text) {
  // from_chars must consume the whole text, so "12a" stops at 'a' and is refused. Empty text,
  // leading spaces, a leading '+' and values beyond 32 bits are refused too.
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

/// "A,B,C" as whole numbers; nothing when one part is not.
std::optional<std::vector<std::int32_t>> WholeList(const std::string& text) {
  // Each comma-separated part must pass Whole: "3,7" gives {3,7}, while "1,,2", "1," and "" fail
  // on an empty part.
  std::vector<std::int32_t> list;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    const auto part = Whole(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (!part) return std::nullopt;
    list.push_back(*part);
    if (comma == std::string::npos) return list;
    from = comma + 1;
  }
}

/// "A:B" split at its first colon.
bool SplitPair(const std::string& text, std::string& a, std::string& b) {
  // Later colons stay in b: "177:5:6" gives a="177" and b="5:6", which Whole then refuses.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  a = text.substr(0, colon);
  b = text.substr(colon + 1);
  return true;
}

/// The step's command runs on the arrangement's current clip; this says why it cannot.
Clip* CurrentClip(Clip& root, std::string& why) {
  Clip* clip = root.CurrentClip();
  if (!clip) why = "the arrangement has no current clip (select=I chooses one)";
  return clip;
}

// Always returns false, so a caller can return its result directly.
bool Refused(std::string& why, const std::string& command) {
  why = "the window does not offer command " + command + " here";
  return false;
}

/// cmd=ID: a command of the arrangement's page or of its current clip's strip menu.
bool RunCommand(Clip& root, StringId command, std::string& why) {
  // Release commands are turned away here because they need a time, which only release=ID:MS
  // supplies. Envelope commands come first, then the commands of the whole arrangement, which need
  // no current clip. Only the remaining commands ask for one, so a project without a current clip
  // can still run the earlier ones.
  const std::string name = std::to_string(command);
  if (IsEnvelopeCommand(command)) {
    if (command == kCmdForwardRelease || command == kCmdBackwardRelease || command == kCmdBidirectionalRelease) {
      why = "a release needs its time: release=" + name + ":MS";
      return false;
    }
    if (!EnvelopeCommandOffered(root, command)) return Refused(why, name);
    if (!RunEnvelopeCommand(root, command)) {
      why = "command " + name + " could not be done";
      return false;
    }
    return true;
  }
  switch (command) {
    case kCmdAutoAdjust:
      root.SetAutoAdjust(true);
      root.FitToContents();
      return true;
    case kCmdMakeStart:
    case kCmdMakeEnd:
      // The window asks for the time; a headless run takes the arrangement's current time.
      if (root.SetMakeRange(command == kCmdMakeStart, root.CurrentTime()) == 0) {
        why = "the current time cannot be the make range's " + std::string(command == kCmdMakeStart ? "start" : "end");
        return false;
      }
      return true;
    case kCmdWorkWithOpacities:
    case kCmdWorkWithVolumes: root.WorkWithShapingEffects(command == kCmdWorkWithOpacities); return true;
    case kCmdMusicTimeChange: root.PropagateGrid(); return true;
    default: break;
  }
  Clip* clip = CurrentClip(root, why);
  if (!clip) return false;
  switch (command) {
    case kCmdDuplicate:
      if (root.DuplicateClip(*clip) == 0) {
        why = "the clip could not be copied";
        return false;
      }
      return true;
    case kCmdSplitAtCurrentTime:
      // Offered on every clip of an arrangement; outside the clip it changes nothing, as in the window.
      root.SplitAtCurrentTime(*clip);
      return true;
    case kCmdLaneUp:
    case kCmdLaneDown:
    case kCmdLaneTop:
    case kCmdLaneBottom:
      if (!root.OffersLaneMove(*clip, command)) return Refused(why, name);
      root.MoveToLane(*clip, command);
      return true;
    case kCmdDeleteClip: root.DeleteSelection(); return true;
    case kCmdMakeAudioMaster:
      if (!Clip::OffersAudioMaster(*clip)) return Refused(why, name);
      root.SetAudioMaster(clip);
      return true;
    case kCmdMuteAudio:
    case kCmdMuteVideo:
      // Muting audio needs a clip with sound, and muting video needs one with a picture.
      // ToggleMute takes true for the picture.
      if (!(command == kCmdMuteAudio ? clip->HasSound() : clip->HasPicture())) return Refused(why, name);
      clip->ToggleMute(command == kCmdMuteVideo);
      return true;
    default: break;
  }
  // Any ID that neither switch handles ends here, including numbers that are not commands at all.
  why = "command " + name + " is not one a step can run";
  return false;
}

}  // namespace

bool EditStepIsWellFormed(const std::string& step, std::string& why) {
  // The first '=' splits the step, so "import=a=b.mp4" imports "a=b.mp4". A step with no '=' is
  // refused before its name is looked at.
  const std::size_t equals = step.find('=');
  if (equals == std::string::npos) {
    why = std::string("a step is NAME=VALUE (") + kEditStepList + ")";
    return false;
  }
  const std::string name = step.substr(0, equals);
  const std::string value = step.substr(equals + 1);
  std::string a, b;
  bool ok = false;
  if (name == "time" || name == "cmd" || name == "rect" || name == "var") {
    ok = Whole(value).has_value();
  } else if (name == "import") {
    ok = !value.empty();
  } else if (name == "select") {
    ok = value.empty() || WholeList(value).has_value();
  } else if (name == "release") {
    ok = SplitPair(value, a, b) && Whole(a) && Whole(b);
  } else if (name == "locator") {
    // The locator index is kept within 0 to kLocatorCount - 1 here, and RunEditStep relies on that
    // when it indexes the locators without a check.
    ok = SplitPair(value, a, b) && Whole(a) && *Whole(a) >= 0 && *Whole(a) < kLocatorCount &&
         (b == "set" || b == "goto");
  } else if (name == "offset") {
    ok = value == "reset" || value == "current";
  } else {
    why = "there is no step \"" + name + "\" (" + kEditStepList + ")";
    return false;
  }
  if (!ok) why = "the value does not fit the step (" + std::string(kEditStepList) + ")";
  return ok;
}

bool RunEditStep(Clip& root, const std::string& step, std::string& why) {
  // Re-checking here is what guarantees that every *Whole and *WholeList below holds a value, even
  // when a caller skipped the earlier check.
  if (!EditStepIsWellFormed(step, why)) return false;
  const std::size_t equals = step.find('=');
  const std::string name = step.substr(0, equals);
  const std::string value = step.substr(equals + 1);
  std::string a, b;
  if (name == "time") {
    root.SetRootTime(*Whole(value));
    return true;
  }
  if (name == "import") {
    // The project keeps the path it was given; a relative one would only hold from this folder.
    std::error_code ec;
    // A value containing "://" is taken as a URL and kept as given; anything else is made absolute
    // against the current folder.
    const std::string path =
        value.find("://") != std::string::npos ? value : std::filesystem::absolute(value, ec).string();
    if (ImportClipInto(root, path, &why) == 0) {
      // The import can fail without giving a reason, so a general one fills an empty why.
      if (why.empty()) why = "the import failed";
      return false;
    }
    return true;
  }
  if (name == "select") {
    if (value.empty()) {
      root.ClearSelection();
      return true;
    }
    const std::vector<std::int32_t> indexes = *WholeList(value);
    // Every index is checked before any is selected. A bad one, such as 5 in an arrangement of 3,
    // therefore leaves the selection as it was.
    for (std::int32_t i : indexes) {
      if (i < 0 || i >= root.SubClipCount()) {
        why = "there is no clip " + std::to_string(i) + " (the arrangement has " + std::to_string(root.SubClipCount()) +
              ")";
        return false;
      }
    }
    // As clicks: the first alone, the others with the Control key.
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      // For "select=2,0", clip 2 is selected alone and clip 0 is then added to it.
      root.SelectClip(root.SubClip(indexes[k]), k == 0 ? 0 : MK_CONTROL);
    }
    return true;
  }
  if (name == "cmd") return RunCommand(root, *Whole(value), why);
  if (name == "rect") {
    Clip* clip = CurrentClip(root, why);
    if (!clip) return false;
    if (!RunRectangleCommand(*clip, *Whole(value), nullptr)) return Refused(why, value);
    return true;
  }
  if (name == "var") {
    Clip* clip = CurrentClip(root, why);
    if (!clip) return false;
    if (!clip->Variables().SetCurrentVariable(*Whole(value))) {
      why = "the current clip has no variable " + value + " to select";
      return false;
    }
    return true;
  }
  if (name == "release") {
    SplitPair(value, a, b);
    const StringId command = *Whole(a);
    // The form check accepted any two whole numbers; only here are the command kind and a
    // non-negative time enforced.
    if (command != kCmdForwardRelease && command != kCmdBackwardRelease && command != kCmdBidirectionalRelease) {
      why = "a release is command 177, 178 or 179";
      return false;
    }
    if (*Whole(b) < 0) {
      why = "a release time is not negative";
      return false;
    }
    if (!EnvelopeCommandOffered(root, command)) return Refused(why, a);
    return RunEnvelopeCommand(root, command, *Whole(b));
  }
  if (name == "locator") {
    SplitPair(value, a, b);
    // This is a reference into the root's record, so set writes the locator itself, while goto
    // moves the root time instead.
    std::int32_t& locator = root.Record().locators[*Whole(a)];
    if (b == "set") {
      locator = root.CurrentTime();
    } else {
      root.MoveRootTime(TimeSum(locator, 0, root.CurrentTime()));
    }
    return true;
  }
  // offset=reset|current on the current clip.
  Clip* clip = CurrentClip(root, why);
  if (!clip) return false;
  const StringId command = value == "reset" ? kCmdReset : kCmdSetToCurrentTime;
  if (!clip->OffersOffsetCommand(command))
    return Refused(why, value == "reset" ? "\"Reset\"" : "\"Set To Current Time\"");
  clip->RunOffsetCommand(command);
  return true;
}

}  // namespace corvex
