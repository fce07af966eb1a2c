#include "ui/grid_questions.h"

#include <limits>
#include <string>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"

namespace corvex {

int AskGridQuestion(TimeGrid& grid, StringId command) {
  if (command == kCmdBeatsPerMinute) {
    // The dialog takes any number: the grid clamps it (5 becomes 10, 300 becomes 240), where a dialog
    // limited to the range would refuse the one and cut the other short.
    const auto entered =
        AppDialogs().AskNumber(Text(kCmdBeatsPerMinute), Text(kCmdBeatsPerMinute), grid.Settings().beats_per_minute,
                               -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    return entered ? grid.SetTempo(*entered) : 0;
  }
  // Quantize modes are texts; the other settings are plain numbers.
  const bool labels_are_ids = command == kCmdQuantize;
  std::vector<MenuItem> menu;
  for (const int value : GridChoices(command)) {
    menu.emplace_back(value, labels_are_ids ? Text(value) : std::to_string(value));
    menu.back().checked = value == grid.ChoiceOf(command);
  }
  if (menu.empty()) return 0;
  return grid.Choose(command, AppDialogs().PopupMenu(menu));
}

}  // namespace corvex
