// The main window's menu bar: which commands it offers, in which menus, under which keys.
#pragma once

#include <string_view>
#include <vector>

#include "app/string_table.h"
#include "platform/dialogs.h"
#include "platform/host_window.h"

namespace corvex {

/// A key that runs a menu entry, in portable key-sequence text.
struct MenuShortcut {
  StringId command;
  std::string_view keys;
};

/// The key of `command` in the menus; empty when it has none.
std::string_view MenuShortcutOf(StringId command);

/// The menus of the main window (File, Edit, Clip, View, Playback, Help), labelled with the current texts;
/// an entry's id is the command it runs, 0 for a separator.
std::vector<MenuItem> MainMenus();

/// Gives `window` the menus of MainMenus().
void InstallMainMenus(HostWindow& window);

}  // namespace corvex
