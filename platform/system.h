// Folders, the shell's "open", shared libraries and the clock: the small services the page logic asks of the
// operating system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace corvex {

/// The folder of the running program file, with a trailing '/'.
std::string ProgramFolder();
/// Makes ProgramFolder() answer `folder` (tests); an empty text goes back to the real folder.
void SetProgramFolderForTesting(const std::string& folder);
/// The folder for temporary files, with a trailing '/'.
std::string TempFolder();
/// The per-user configuration folder ($XDG_CONFIG_HOME, else ~/.config), without a trailing '/'.
std::string ConfigFolder();
/// The per-user data folder ($XDG_DATA_HOME, else ~/.local/share), without a trailing '/'.
std::string DataFolder();
/// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);
bool FileExists(const std::string& path);

/// True for "http://", "https://" and "ftp://" addresses, their prefix compared without regard to case.
bool IsInternetAddress(std::string_view text);

/// Opens a file or address with the desktop's program for it (xdg-open); true when it was started.
bool ShellOpen(const std::string& target);
/// Routes ShellOpen to `hook` instead of starting a program (tests record what would be opened);
/// an empty function restores the real behaviour.
void SetShellOpenHook(std::function<bool(const std::string&)> hook);

/// Milliseconds of a steady clock, for tool-tip timing and polling.
std::uint32_t TickCount();

/// A shared library loaded with dlopen; closed when the object goes.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  /// Loads `path`; false with Error() set when it cannot be loaded.
  bool Open(const std::string& path);
  bool IsOpen() const { return handle_ != nullptr; }
  /// The address of an exported symbol, or nullptr.
  void* Symbol(const char* name) const;
  const std::string& Error() const { return error_; }
  void Close();

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace corvex
