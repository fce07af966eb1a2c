/*
 * Builds the default preference tree and derives the stored names of its entries. Small factory
 * helpers make each kind of item, and DefaultPreferences nests them into a single global group
 * whose subgroups hold layout flags, output texts, skin pictures, time line colours and one skin
 * group per clip page button. SectionForPath turns a path of group ids into a settings section
 * name, one level per id, and ValueName names a single item by its id. The section names come from
 * a small seeded generator, so the same id always yields the same level text.
 */
#include "app/preferences.h"

#include <cstdio>

#include "app/ids.h"

namespace corvex {

namespace {
// A group carries only its id, its kind and its child items; its value and text stay at their
// defaults.
PrefItem Group(StringId id, std::vector<PrefItem> items) {
  PrefItem g;
  g.id = id;
  g.kind = PrefKind::kGroup;
  g.items = std::move(items);
  return g;
}
// A flag is stored as a number, 1 for on and 0 for off.
PrefItem Flag(StringId id, bool on) {
  PrefItem i;
  i.id = id;
  i.kind = PrefKind::kFlag;
  i.value = on ? 1 : 0;
  return i;
}
PrefItem Number(StringId id, std::int32_t v) {
  PrefItem i;
  i.id = id;
  i.kind = PrefKind::kNumber;
  i.value = v;
  return i;
}
// Text items start empty; their content is filled in from stored settings, not from a default.
PrefItem Text(StringId id) {
  PrefItem i;
  i.id = id;
  i.kind = PrefKind::kText;
  return i;
}
// `rgb` may be kNoColour, which marks a colour item that holds no colour.
PrefItem Colour(StringId id, std::int32_t rgb) {
  PrefItem i;
  i.id = id;
  i.kind = PrefKind::kColour;
  i.value = rgb;
  return i;
}
PrefItem Path(StringId id) {
  PrefItem i;
  i.id = id;
  i.kind = PrefKind::kPath;
  i.filter = "*.jpg;*.jpeg;*.bmp;*.png;*.gif;*.wmf;*.ico;*.cur";  // what the picture loader reads
  return i;
}
/// A skin group: a picture and, where the picture may be missing, the colours drawn instead.
PrefItem SkinGroup(StringId id, bool colours) {
  // The picture item comes first, so in groups with colours the two colour items follow it.
  std::vector<PrefItem> items{Path(pref::kSkinPicture)};
  if (colours) {
    // Both colours start as kNoColour, so nothing is drawn in their place until a colour is
    // chosen.
    items.push_back(Colour(pref::kSkinForeground, kNoColour));
    items.push_back(Colour(pref::kSkinBackground, kNoColour));
  }
  return Group(id, std::move(items));
}

/// The generator behind the section names: a linear congruential generator with 15-bit results.
class SectionGenerator {
 public:
  explicit SectionGenerator(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    // Works modulo 2^32 through unsigned wrap-around, so the same seed always gives the same
    // sequence.
    state_ = state_ * 214013u + 2531011u;
    // Keeps bits 16 to 30 of the state, so each result lies in 0 … 32767 and fits in seven hex
    // digits.
    return (state_ >> 16) & 0x7FFFu;
  }

 private:
  std::uint32_t state_;
};
}  // namespace

PrefItem DefaultPreferences(int language) {
  std::vector<PrefItem> controls;
  // Each button caption gets its own skin group with colours, in the order of kClipPageCaptions.
  for (StringId caption : kClipPageCaptions) controls.push_back(SkinGroup(caption, true));
  // The logo group is built without colours, while the other three skin groups and every button
  // group have them.
  return Group(
      pref::kGlobal,
      {
          Group(pref::kLayout, {Flag(pref::kShowStatusMessages, false), Flag(pref::kLocatorsInRoot, true),
                                Flag(pref::kLocatorsInDetail, false), Flag(pref::kInfoInDetail, true),
                                Flag(pref::kInfoInArrangement, false), Flag(pref::kUseToolTips, true),
                                Flag(pref::kExampleProjectMenu, true), Number(pref::kLanguage, language)}),
          Group(pref::kOutputInfo,
                {Flag(pref::kWriteTags, true), Flag(pref::kQuickMake, false), Flag(pref::kOpenWhenMade, true),
                 Text(pref::kComments), Text(pref::kCopyright), Text(pref::kAuthor)}),
          SkinGroup(pref::kBackgroundImage, true),
          SkinGroup(pref::kBackgroundDark, true),
          SkinGroup(pref::kLogoImage, false),
          SkinGroup(pref::kHelpBackground, true),
          // The colours the time line gives each kind of clip and its own parts.
          Group(pref::kColourCoding, {Colour(pref::kColourMovie, 0x3A6EA5), Colour(pref::kColourSound, 0x3C8D5A),
                                      Colour(pref::kColourPicture, 0x8E6BB5), Colour(pref::kColourGenerated, 0xB5843C),
                                      Colour(pref::kColourArrangement, 0x4F7F8C),
                                      Colour(pref::kColourSelected, 0xF2C230), Colour(pref::kColourLanes, 0x20252E),
                                      Colour(pref::kColourRulers, 0x343B48), Colour(pref::kColourMakeStrip, 0xC0503A)}),
          Group(pref::kControlSkins, std::move(controls)),
      });
}

std::string SectionForPath(const std::vector<StringId>& path) {
  if (path.empty()) return "temporary keys";
  std::string section;
  // Each level is seeded from its own id alone, so a group's level text is the same at any depth
  // of the path.
  for (StringId id : path) {
    SectionGenerator gen(static_cast<std::uint32_t>(id) + 1604367137u);
    const std::uint32_t a = gen.Next();
    const std::uint32_t b = gen.Next();
    char level[32];
    // Three seven-digit fields make 21 characters. A negative id prints as eight digits, and the
    // total still fits within the 32-byte buffer.
    std::snprintf(level, sizeof level, "%07x%07x%07x", static_cast<unsigned>(id), a, b);
    // Levels are joined by a backslash; the first level gets none in front of it.
    if (!section.empty()) section += "\\";
    section += level;
  }
  return section;
}

std::string ValueName(StringId id) {
  char buf[16];
  // For example, id 42 gives "000002a"; any id fits in 16 bytes.
  std::snprintf(buf, sizeof buf, "%07x", static_cast<unsigned>(id));
  return buf;
}

}  // namespace corvex
