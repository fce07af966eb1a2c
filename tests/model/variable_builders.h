// What the tests of variables, variable sets and their file records share: a clip's declarations, the
// keys of a variable listed in order, and a fixture with its own string table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/variable.h"
#include "tests/support/test_env.h"

namespace corvex::test {

// The variables a media clip declares, in its order.
inline constexpr VariableDecl kClipVariables[] = {
    {"IDS_SRC_RECT", 422, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_SRC_L", 45, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SRC_T", 46, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SRC_R", 47, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_SRC_B", 48, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_DST_RECT", 423, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_DST_L", 49, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_DST_T", 50, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_DST_R", 51, -20, 20, 1, -1, -1, kVarOrdinary},
    {"IDS_DST_B", 52, -20, 20, 1, -1, -1, kVarOrdinary},
    {"IDS_CLIP_VARS", 425, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_CLIPTIMEMAPPER", 231, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_START_OPACITY", 554, -1, 1, 1, -1, -1, kVarOrdinary},
};

/// An ordinary (or `kind`) variable without colours.
VariableDecl Decl(const char* key, StringId id, double minimum, double maximum, double value,
                  std::int32_t kind = kVarOrdinary);

/// A set holding the clip variables.
VariableSet ClipSet();

/// The times and the values of a variable's keys, in order.
std::vector<std::int32_t> Times(const Variable& v);
std::vector<double> Values(const Variable& v);

/// True when every key comes strictly after the one before it.
bool StrictlyIncreasing(const Variable& v);

// Every test gets its own string table so display names do not depend on the user's settings.
class VariableFixture : public testing::Test {
 protected:
  TestEnv env_;
};

}  // namespace corvex::test
