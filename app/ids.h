// The named ids of the program. Every id is a text id: a variable's id is its name's text, an effect type
// is its menu label, a command is its menu entry. The names come from the name column of the text table,
// one row per id, so an id is named once for every layer.
#pragma once

#include "app/string_table.h"
#include "ids/string_ids.h"
