// The tree of preference items: global preferences, output information and skin settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ids.h"

namespace corvex {

/// What a preference item holds and how it is edited.
enum class PrefKind : int {
  kGroup = 1,
  kFlag = 2,
  kNumber = 3,
  kColour = 4,
  kHidden = 5,  ///< stored nowhere
  kText = 6,
  kPath = 7,
  kNumber2 = 8,
};

/// Label comes from the program's own texts, not from the translatable table.
inline constexpr int kPrefBuiltInLabel = 4;
/// A colour item that holds no colour.
inline constexpr std::int32_t kNoColour = -1;
/// Characters a text or path item holds, including the terminating zero.
inline constexpr std::size_t kPrefTextSize = 256;

/// One entry of a group: a group of its own, or a value.
struct PrefItem {
  StringId id = 0;
  PrefKind kind = PrefKind::kHidden;
  std::string filter;  ///< file-dialog filter of a path item
  int flags = 0;
  std::int32_t value = 0;       ///< flag 0/1, number, or colour 0x00RRGGBB
  std::string text;             ///< text or path
  std::vector<PrefItem> items;  ///< a group's own items

  bool IsStored() const { return kind != PrefKind::kGroup && kind != PrefKind::kHidden; }
};

/// The push buttons of a clip's page, by caption; each carries a skin group of its own.
inline constexpr StringId kClipPageCaptions[] = {kCmdImportVideoClip,
                                                 kCmdNewMediaClip,
                                                 kCmdClipInfo,
                                                 kCmdClipTypeIcon,
                                                 kCmdMuteAudio,
                                                 kCmdMuteVideo,
                                                 kCmdApply,
                                                 kCmdUndo,
                                                 kCmdVideoFormat,
                                                 kCmdAudioFormat,
                                                 kCmdFrameRate,
                                                 kCmdScaleWorkspaceOutput,
                                                 kCmdMakeAudio,
                                                 kCmdMakeVideo,
                                                 kCmdMakeStart,
                                                 kCmdMakeEnd,
                                                 kCmdStop,
                                                 kCmdAddAudioEffect,
                                                 kCmdAddVideoEffect,
                                                 kCmdBackward,
                                                 kCmdForward,
                                                 kCmdEdit,
                                                 kCmdHelpHome,
                                                 kCmdEmailSupport,
                                                 kCmdMessengerSupport,
                                                 kCmdPreferences,
                                                 kSettingShowStatusMessages};

/// The whole tree with its built-in defaults; `language` is the value of the language item.
PrefItem DefaultPreferences(int language);

/// The settings section of a group path (from the top group down): each level is the group id and two
/// numbers of a generator seeded with the id + 1604367137, each "%07x", levels joined by "\\".
/// An empty path gives "temporary keys".
std::string SectionForPath(const std::vector<StringId>& path);

/// The value name of an item: its id as "%07x".
std::string ValueName(StringId id);

}  // namespace corvex
