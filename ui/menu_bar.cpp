#include "ui/menu_bar.h"

#include <algorithm>
#include <span>
#include <string>

#include "app/global_settings.h"
#include "app/ids.h"

namespace corvex {

namespace {

/// One menu of the bar: its title and its entries, 0 standing for a separator.
struct MenuLayout {
  StringId title;
  std::span<const StringId> entries;
};

constexpr StringId kSeparator = 0;

constexpr StringId kFileEntries[] = {kCmdNewProject,  kCmdOpenProject, kCmdOpenProjectUrl, kCmdExampleProject,
                                     kCmdSaveProject, kCmdSaveAs,      kCmdRevertToSaved,  kSeparator,
                                     kCmdMakeVideo,   kCmdMakeAudio,   kSeparator,         kCmdQuit};
constexpr StringId kEditEntries[] = {kCmdUndo,       kCmdApply,  kSeparator,     kCmdDuplicate, kCmdSplitAtCurrentTime,
                                     kCmdDeleteClip, kSeparator, kCmdPreferences};
constexpr StringId kClipEntries[] = {kCmdNewMediaClip,   kCmdImportVideoClip, kCmdImportClipUrl, kSeparator,
                                     kCmdAddAudioEffect, kCmdAddVideoEffect,  kSeparator,        kCmdClipInfo,
                                     kCmdMuteAudio,      kCmdMuteVideo};
constexpr StringId kViewEntries[] = {kCmdFullView};
constexpr StringId kPlaybackEntries[] = {kCmdPlay, kCmdStop, kSeparator, kCmdBackward, kCmdForward};
constexpr StringId kHelpEntries[] = {kCmdHelpHome, kCmdBack, kSeparator, kCmdEmailSupport, kCmdMessengerSupport};

constexpr MenuLayout kMenus[] = {
    {kMenuFile, kFileEntries}, {kMenuEdit, kEditEntries},         {kMenuClip, kClipEntries},
    {kMenuView, kViewEntries}, {kMenuPlayback, kPlaybackEntries}, {kMenuHelp, kHelpEntries},
};

// F1 is left to the page: its release shows the help of the control under the pointer, which is what the
// key does everywhere on the page; "Help Home" is one click away in the Help menu. Space and the arrow
// keys stay the page's too.
// clang-format off
constexpr MenuShortcut kMenuShortcuts[] = {
    // command             keys
    {kCmdNewProject,       "Ctrl+N"},
    {kCmdOpenProject,      "Ctrl+O"},
    {kCmdSaveProject,      "Ctrl+S"},
    {kCmdSaveAs,           "Ctrl+Shift+S"},
    {kCmdMakeVideo,        "Ctrl+M"},
    {kCmdQuit,             "Ctrl+Q"},
    {kCmdUndo,             "Ctrl+Z"},
    {kCmdDuplicate,        "Ctrl+D"},
    {kCmdDeleteClip,       "Del"},
    {kCmdPreferences,      "Ctrl+,"},
};
// clang-format on

}  // namespace

std::string_view MenuShortcutOf(StringId command) {
  const auto found = std::find_if(std::begin(kMenuShortcuts), std::end(kMenuShortcuts),
                                  [command](const MenuShortcut& s) { return s.command == command; });
  return found == std::end(kMenuShortcuts) ? std::string_view() : found->keys;
}

std::vector<MenuItem> MainMenus() {
  std::vector<MenuItem> menus;
  for (const MenuLayout& layout : kMenus) {
    std::vector<MenuItem> entries;
    for (StringId command : layout.entries) {
      if (command == kSeparator) {
        entries.emplace_back();
        continue;
      }
      entries.emplace_back(command, Text(command));
      entries.back().shortcut = std::string(MenuShortcutOf(command));
    }
    menus.emplace_back(layout.title, Text(layout.title), std::move(entries));
  }
  return menus;
}

void InstallMainMenus(HostWindow& window) {
  window.SetMenuBar(MainMenus());
}

}  // namespace corvex
