// The instant messenger's client API, loaded at run time: registration at start-up and the support
// message. Without the client's library everything stays silent and unavailable.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/system.h"

namespace corvex {

/// The file name of the messenger's client library.
inline constexpr const char kMessengerLibrary[] = "ICQMAPI.so";
/// Bytes of the owner record the client hands out for the signed-in user.
inline constexpr std::size_t kMessengerOwnerRecordSize = 612;

/// The client API functions, by their exported names.
extern "C" {
using MessengerSetLicenseKey = int (*)(const char* licensee, const char* password, const char* key);
using MessengerGetVersion = int (*)(int* version);
using MessengerGetFullOwnerData = int (*)(void** record, int version);
using MessengerFreeUser = void (*)(int reserved, void* record);
using MessengerSendMessage = int (*)(int number, const char* text);
}

/// The messenger state of the run.
class Messenger {
 public:
  /// Loads the client library from `program_folder` (with a trailing '/'), else through the system's
  /// library search, and registers with it: licence key, version, the owner's record (copied, then given
  /// back). Once it has succeeded a further call returns at once. True when the messenger is available.
  bool Startup(const std::string& program_folder);
  /// True after a successful Startup.
  bool Available() const { return available_; }
  /// The client's API version.
  int Version() const { return version_; }
  /// The copy of the signed-in owner's record.
  const std::array<std::uint8_t, kMessengerOwnerRecordSize>& OwnerRecord() const { return owner_; }
  /// Sends `text` to the messenger number `number`: the client's answer, 0 without the library's function
  /// (it does not ask whether Startup succeeded, as the client itself decides).
  int SendMessage(int number, const std::string& text);

 private:
  bool Load(const std::string& program_folder);

  SharedLibrary library_;
  bool available_ = false;
  int version_ = 0;
  std::array<std::uint8_t, kMessengerOwnerRecordSize> owner_{};
};

/// The run's messenger.
Messenger& AppMessenger();

}  // namespace corvex
