#include "tests/support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/message_box.h"
#include "platform/system.h"

namespace corvex::test {

TestEnv::TestEnv(int user_locale) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "corvex_test_XXXXXX").string();
  root_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp/corvex_test_fallback");
  program_dir_ = root_ + "/program/";
  std::filesystem::create_directories(program_dir_);
  SetProgramFolderForTesting(program_dir_);
  settings_path = root_ + "/config/pellamy.works/settings.ini";
  previous_ = InstallSettings(std::make_unique<GlobalSettings>(std::make_unique<SettingsStore>(settings_path), user_locale));
  InstallDialogs(&dialogs);
  SetShellOpenHook([this](const std::string& target) {
    opened.push_back(target);
    return true;
  });
}

TestEnv::~TestEnv() {
  SetShellOpenHook(nullptr);
  InstallDialogs(nullptr);
  InstallSettings(std::move(previous_));
  SetProgramFolderForTesting("");
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string TestEnv::WriteFile(const std::string& path, const std::string& text) const {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return path;
}

std::string TestEnv::ReadFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

GlobalSettings& TestEnv::Restart(int user_locale) {
  InstallSettings(std::make_unique<GlobalSettings>(std::make_unique<SettingsStore>(settings_path), user_locale));
  return corvex::Settings();
}

GlobalSettings& TestEnv::Settings() { return corvex::Settings(); }

}  // namespace corvex::test
