// A stand-in for the messenger's client library: it answers the five client calls and records each one, in
// order, with its arguments, so a test can check what the program asked and when. A call named by
// StandInFailAt answers with failure.
#include <cstdlib>
#include <cstring>
#include <string>

#define STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string& Calls() {
  static std::string calls;
  return calls;
}
std::string& Failing() {
  static std::string failing;
  return failing;
}
unsigned char* Owner() {
  static unsigned char owner[612];
  return owner;
}
bool Answer(const char* name, const std::string& arguments) {
  Calls() += std::string(name) + "(" + arguments + ")\n";
  return Failing() != name;
}
}  // namespace

STAND_IN_EXPORT const char* StandInCalls() {
  return Calls().c_str();
}
STAND_IN_EXPORT void StandInReset(const char* failing) {
  Calls().clear();
  Failing() = failing ? failing : "";
}

STAND_IN_EXPORT int ICQAPICall_SetLicenseKey(const char* licensee, const char* password, const char* key) {
  return Answer("SetLicenseKey", std::string(licensee) + "," + password + "," + key);
}
STAND_IN_EXPORT int ICQAPICall_GetVersion(int* version) {
  *version = 7;
  return Answer("GetVersion", "");
}
STAND_IN_EXPORT int ICQAPICall_GetFullOwnerData(void** record, int version) {
  // Each call hands out a fresh record, as the client allocates one; its bytes say which byte they are.
  auto* owner = static_cast<unsigned char*>(std::malloc(612));
  for (int i = 0; i < 612; ++i) owner[i] = static_cast<unsigned char>(i * 7);
  *record = owner;
  std::memcpy(Owner(), owner, 612);
  const bool ok = Answer("GetFullOwnerData", std::to_string(version));
  if (!ok) {
    std::free(owner);
    *record = nullptr;
  }
  return ok;
}
STAND_IN_EXPORT void ICQAPIUtil_FreeUser(int reserved, void* record) {
  const bool same = std::memcmp(record, Owner(), 612) == 0;
  std::free(record);
  Answer("FreeUser", std::to_string(reserved) + (same ? ",record" : ",other"));
}
STAND_IN_EXPORT int ICQAPICall_SendMessage(int number, const char* text) {
  return Answer("SendMessage", std::to_string(number) + "," + text) ? 1 : 0;
}
