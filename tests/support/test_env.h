// A private world for one test: temporary program and configuration folders, fresh settings, scripted
// dialogs and a recorded shell.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/global_settings.h"
#include "platform/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace corvex::test {

/// Sets up a temporary program folder (with "9" and "7" language folders when asked), a settings store
/// in a temporary configuration folder, fresh global settings and scripted dialogs; undoes it all at the end.
class TestEnv {
 public:
  explicit TestEnv(int user_locale = 0x0409);
  ~TestEnv();
  TestEnv(const TestEnv&) = delete;
  TestEnv& operator=(const TestEnv&) = delete;

  /// The temporary program folder, with a trailing '/'.
  const std::string& ProgramDir() const { return program_dir_; }
  /// A path inside the temporary folder.
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  /// Writes a text file (folders are made as needed) and returns its path.
  std::string WriteFile(const std::string& path, const std::string& text) const {
    return folder_.WriteFile(path, text);
  }
  std::string ReadFile(const std::string& path) const { return folder_.ReadFile(path); }
  /// Makes new global settings (as a new run of the program would) over the same store file.
  GlobalSettings& Restart(int user_locale = 0x0409);
  GlobalSettings& Settings();

  ScriptedDialogs dialogs;
  std::vector<std::string> opened;  ///< what ShellOpen was asked to open
  std::string settings_path;

 private:
  TempFolder folder_;
  std::string program_dir_;
  std::unique_ptr<GlobalSettings> previous_;
};

}  // namespace corvex::test
