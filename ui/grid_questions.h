// The questions of the grid panel: the tempo asked as a number, the other settings offered as menus.
#pragma once

#include "app/string_table.h"
#include "model/time_grid.h"

namespace corvex {

/// Asks what grid command `command` sets (336 tempo, 337 units per bar, 338 unit size, 339 quantize) and
/// sets it; returns 0x10 when the grid changed, 0 otherwise.
int AskGridQuestion(TimeGrid& grid, StringId command);

}  // namespace corvex
