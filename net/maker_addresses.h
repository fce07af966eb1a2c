// The maker's addresses and the fixed values the program is issued for the messenger, in one place. The export
// plug-ins carry their own copy of the web site (they see only their interface header); the program checks
// that both agree where it sees both.
#pragma once

#include <string>

namespace corvex::maker {

/// The maker's home page: where the root page's web link leads.
inline constexpr const char kHomePage[] = "https://www.pellamy.works/";
/// The product's page: where an accepted upgrade leads.
inline constexpr const char kProductPage[] = "https://www.pellamy.works/corvex/";
/// The support mail address, as the shortcut of "Email Support" opens it.
inline constexpr const char kSupportMail[] = "mailto:support@pellamy.works";
/// The version file of the update server, unless the settings or the environment name another.
inline constexpr const char kUpdateAddress[] = "https://www.pellamy.works/corvex/member/version.ini";
/// The environment variable that names another version file (a company mirror, a test server).
inline constexpr const char kUpdateAddressVariable[] = "CORVEX_UPDATE_URL";
/// Where the settings file names another version file: section and key.
inline constexpr const char kUpdateSettingsSection[] = "Internet";
inline constexpr const char kUpdateSettingsKey[] = "UpdateAddress";

/// The messenger client's licence values issued to the maker, and the maker's support contact there.
inline constexpr const char kMessengerLicensee[] = "pellamy.works";
inline constexpr const char kMessengerPassword[] = "20000404";
inline constexpr const char kMessengerKey[] = "5e1a7c0d93b24f68";
inline constexpr int kMessengerSupportNumber = 40022222;

/// The version file to ask: the environment variable when set, else `from_settings` when not empty, else
/// the maker's own server.
std::string UpdateAddress(const std::string& from_settings);

}  // namespace corvex::maker
