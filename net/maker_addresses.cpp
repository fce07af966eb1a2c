/*
 * Chooses the version-file address: non-empty environment variable first, then non-empty settings
 * value, then the built-in default.
 */
#include "net/maker_addresses.h"

#include <cstdlib>

namespace corvex::maker {

std::string UpdateAddress(const std::string& from_settings) {
  const char* variable = std::getenv(kUpdateAddressVariable);
  if (variable && variable[0]) return variable;
  return from_settings.empty() ? kUpdateAddress : from_settings;
}

}  // namespace corvex::maker
