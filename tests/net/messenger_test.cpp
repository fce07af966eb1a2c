/*
 * Tests Messenger's start-up sequence and its message sending against a library that records every
 * client call with its arguments. StandIn opens that library with dlopen and fetches two exported
 * functions: one returns the call log, and the other clears it and names a call that should fail.
 * Each test resets the log, drives the Messenger, and then compares the log with the exact
 * sequence of calls expected.
 */
#include "net/messenger.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "net/maker_addresses.h"
#include "platform/system.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

/// The stand-in client library, opened beside the messenger to read what it was asked.
class StandIn {
 public:
  StandIn() {
    // RTLD_NOW resolves every symbol as the library opens.
    handle_ = ::dlopen(CORVEX_STAND_IN_MESSENGER "/ICQMAPI.so", RTLD_NOW);
    if (handle_) {
      calls_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "StandInCalls"));
      // If either lookup fails, its pointer stays null and Loaded() reports false. Tests assert
      // Loaded() before they call Calls() or Reset().
      reset_ = reinterpret_cast<void (*)(const char*)>(::dlsym(handle_, "StandInReset"));
    }
  }
  ~StandIn() {
    if (handle_) ::dlclose(handle_);
  }
  bool Loaded() const { return calls_ && reset_; }
  std::string Calls() const { return calls_(); }
  void Reset(const char* failing = nullptr) { reset_(failing); }

 private:
  void* handle_ = nullptr;
  const char* (*calls_)() = nullptr;
  void (*reset_)(const char*) = nullptr;
};

// The first logged call is built from the maker constants, so the expectation follows their
// values.
const std::string kLicence = std::string("SetLicenseKey(") + maker::kMessengerLicensee + "," +
                             maker::kMessengerPassword + "," + maker::kMessengerKey + ")\n";

TEST(Messenger, StartsUpInTheClientsOrder) {
  StandIn stand_in;
  ASSERT_TRUE(stand_in.Loaded());
  stand_in.Reset();
  Messenger messenger;
  ASSERT_TRUE(messenger.Startup(CORVEX_STAND_IN_MESSENGER "/"));
  EXPECT_TRUE(messenger.Available());
  EXPECT_EQ(messenger.Version(), 7);
  // The library fills the owner record with byte i = i * 7 truncated to 8 bits. For byte 611 that
  // is 4277 mod 256 = 181.
  EXPECT_EQ(messenger.OwnerRecord()[611], static_cast<std::uint8_t>(611 * 7));
  // The log shows the licence key first, then the version query, then the owner data requested
  // with version 7, and last the record freed with 0 and the same bytes that were handed out
  // ("record" rather than "other").
  EXPECT_EQ(stand_in.Calls(), kLicence + "GetVersion()\nGetFullOwnerData(7)\nFreeUser(0,record)\n");
  // Once it has succeeded, a further start-up asks nothing.
  stand_in.Reset();
  EXPECT_TRUE(messenger.Startup(CORVEX_STAND_IN_MESSENGER "/"));
  EXPECT_EQ(stand_in.Calls(), "");
  // SendMessage returns 1 when the client call succeeds.
  EXPECT_EQ(messenger.SendMessage(maker::kMessengerSupportNumber, "Help"), 1);
  EXPECT_EQ(stand_in.Calls(), "SendMessage(" + std::to_string(maker::kMessengerSupportNumber) + ",Help)\n");
}

TEST(Messenger, AFailedStepLeavesItUnavailable) {
  StandIn stand_in;
  ASSERT_TRUE(stand_in.Loaded());
  const struct {
    const char* failing;
    std::string calls;
  } cases[] = {
      {"SetLicenseKey", kLicence},
      {"GetVersion", kLicence + "GetVersion()\n"},
      {"GetFullOwnerData", kLicence + "GetVersion()\nGetFullOwnerData(7)\n"},
  };
  // In each case the log stops at the failing call, which shows that no later step is attempted
  // after a failure.
  for (const auto& c : cases) {
    stand_in.Reset(c.failing);
    Messenger messenger;
    EXPECT_FALSE(messenger.Startup(CORVEX_STAND_IN_MESSENGER "/")) << c.failing;
    EXPECT_FALSE(messenger.Available()) << c.failing;
    EXPECT_EQ(stand_in.Calls(), c.calls) << c.failing;
  }
  // The support message does not ask whether the start-up succeeded: the client answers for itself.
  stand_in.Reset("SendMessage");
  Messenger messenger;
  messenger.Startup(CORVEX_STAND_IN_MESSENGER "/");
  // The client's 0 is passed straight back to the caller.
  EXPECT_EQ(messenger.SendMessage(1, "Help"), 0);
}

TEST(Messenger, WithoutTheClientEverythingStaysSilent) {
  test::TempFolder empty;
  Messenger messenger;
  // The empty folder holds no client library, so Startup fails and later calls do nothing.
  EXPECT_FALSE(messenger.Startup(empty.Root() + "/"));
  EXPECT_FALSE(messenger.Available());
  EXPECT_EQ(messenger.SendMessage(maker::kMessengerSupportNumber, "Help"), 0);
}

}  // namespace
}  // namespace corvex
