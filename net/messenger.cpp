/*
 * Loads the messenger client library at run time and registers with it. Startup calls Load,
 * resolves the exported functions by name and calls them in order: licence key, version, owner
 * record. Only a complete run sets the available flag, so a failed one can be tried again.
 */
#include "net/messenger.h"

#include <cstring>

#include "net/maker_addresses.h"

namespace corvex {

namespace {
template <typename Function>
Function Find(const SharedLibrary& library, const char* name) {
  return reinterpret_cast<Function>(library.Symbol(name));
}
}  // namespace

bool Messenger::Load(const std::string& program_folder) {
  if (library_.IsOpen()) return true;
  // A copy in the program folder is preferred; if opening it fails, the system's library search is
  // tried instead.
  if (!program_folder.empty() && FileExists(program_folder + kMessengerLibrary) &&
      library_.Open(program_folder + kMessengerLibrary)) {
    return true;
  }
  return library_.Open(kMessengerLibrary);
}

bool Messenger::Startup(const std::string& program_folder) {
  if (available_) return true;
  if (!Load(program_folder)) return false;
  const auto set_key = Find<MessengerSetLicenseKey>(library_, "ICQAPICall_SetLicenseKey");
  const auto get_version = Find<MessengerGetVersion>(library_, "ICQAPICall_GetVersion");
  const auto get_owner = Find<MessengerGetFullOwnerData>(library_, "ICQAPICall_GetFullOwnerData");
  const auto free_user = Find<MessengerFreeUser>(library_, "ICQAPIUtil_FreeUser");
  if (!set_key || !set_key(maker::kMessengerLicensee, maker::kMessengerPassword, maker::kMessengerKey)) return false;
  int version = 0;
  if (!get_version || !get_version(&version)) return false;
  void* record = nullptr;
  if (!get_owner || !get_owner(&record, version) || !record) return false;
  // Copies exactly the record size's bytes, so this relies on the client's record being at least
  // that long.
  std::memcpy(owner_.data(), record, owner_.size());
  if (free_user) free_user(0, record);
  version_ = version;
  available_ = true;
  return true;
}

int Messenger::SendMessage(int number, const std::string& text) {
  // The function is looked up again on every send rather than kept from Startup.
  const auto send = library_.IsOpen() ? Find<MessengerSendMessage>(library_, "ICQAPICall_SendMessage") : nullptr;
  return send ? send(number, text.c_str()) : 0;
}

Messenger& AppMessenger() {
  static Messenger messenger;
  return messenger;
}

}  // namespace corvex
