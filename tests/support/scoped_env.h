// An environment variable set for the length of one test.
#pragma once

#include <optional>
#include <string>

namespace corvex::test {

/// Sets `name` to `value`; at the end gives it back the value it had, or unsets it when it had none.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace corvex::test
