/*
 * Shared test helpers. Decl fills a declaration with both colours set to kNoVarColour, and ClipSet
 * declares the clip variables into a fresh set. Times, Values and StrictlyIncreasing walk a
 * variable's keys by index from 0 to KeyCount.
 */
#include "tests/model/variable_builders.h"

namespace corvex::test {

VariableDecl Decl(const char* key, StringId id, double minimum, double maximum, double value, std::int32_t kind) {
  return {key, id, minimum, maximum, value, kNoVarColour, kNoVarColour, kind};
}

VariableSet ClipSet() {
  VariableSet set;
  set.DeclareAll(kClipVariables);
  return set;
}

std::vector<std::int32_t> Times(const Variable& v) {
  std::vector<std::int32_t> times;
  for (int i = 0; i < v.KeyCount(); ++i) times.push_back(v.KeyAt(i).time);
  return times;
}

std::vector<double> Values(const Variable& v) {
  std::vector<double> values;
  for (int i = 0; i < v.KeyCount(); ++i) values.push_back(v.KeyAt(i).value);
  return values;
}

bool StrictlyIncreasing(const Variable& v) {
  for (int i = 1; i < v.KeyCount(); ++i) {
    // Equal neighbouring times also return false, so repeated keys are caught.
    if (v.KeyAt(i - 1).time >= v.KeyAt(i).time) return false;
  }
  return true;
}

}  // namespace corvex::test
