/*
 * Points the program at a fresh program folder inside a temporary folder and installs new global
 * settings over a settings file there. It also installs scripted dialogs and a shell hook that
 * records targets instead of opening them. The destructor undoes these steps in reverse order and
 * puts back the settings that were installed before the constructor ran.
 */
#include "tests/support/test_env.h"

#include <filesystem>

#include "app/message_box.h"
#include "platform/system.h"

namespace corvex::test {

TestEnv::TestEnv(int user_locale) {
  program_dir_ = folder_.Path("program/");
  std::filesystem::create_directories(program_dir_);
  SetProgramFolderForTesting(program_dir_);
  settings_path = folder_.Path("config/pellamy.works/settings.ini");
  // InstallSettings hands back the settings it replaced; they are kept so the destructor can put
  // them back.
  previous_ = InstallSettings(std::make_unique<GlobalSettings>(std::make_unique<SettingsStore>(settings_path), user_locale));
  InstallDialogs(&dialogs);
  SetShellOpenHook([this](const std::string& target) {
    opened.push_back(target);
    // Each target is recorded and reported as opened.
    return true;
  });
}

TestEnv::~TestEnv() {
  SetShellOpenHook(nullptr);
  InstallDialogs(nullptr);
  InstallSettings(std::move(previous_));
  SetProgramFolderForTesting("");
}

GlobalSettings& TestEnv::Restart(int user_locale) {
  // The settings this replaces are dropped, not kept: the destructor restores only those saved by
  // the constructor.
  InstallSettings(std::make_unique<GlobalSettings>(std::make_unique<SettingsStore>(settings_path), user_locale));
  return corvex::Settings();
}

GlobalSettings& TestEnv::Settings() { return corvex::Settings(); }

}  // namespace corvex::test
