/*
 * Remembers the variable's old value, if it had one, then sets the new value; the destructor
 * restores the old value or unsets the variable.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace corvex::test {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) previous_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_, previous_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

}  // namespace corvex::test
