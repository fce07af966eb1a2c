// Downloads over the internet: one transfer handle kept for the run, addresses told from paths, and the
// private folder downloads land in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace corvex {

/// A file name for what `address` names: its last path component without query or fragment, with
/// separators, control characters and ".." taken out; "download" when nothing is left.
std::string SafeDownloadName(std::string_view address);

/// The run's private folder for downloads (made on first use, owner-only, removed when the program ends),
/// with a trailing '/'; empty when it cannot be made.
std::string DownloadFolder();

/// A path in DownloadFolder() for `address` that no earlier download of the run holds; empty when the
/// folder cannot be made.
std::string DownloadPathFor(const std::string& address);

/// The program's access to the internet: one transfer handle for the run, made on first use (agent
/// "corvex", the proxies of the usual environment variables), so connections to a server are reused.
class InternetAccess {
 public:
  InternetAccess();
  ~InternetAccess();
  InternetAccess(const InternetAccess&) = delete;
  InternetAccess& operator=(const InternetAccess&) = delete;

  /// Fetches `url` into the file `path`, writing as the data arrives, bypassing every cache. False when the
  /// handle cannot be made, the address cannot be reached, the server answers with a status of 400 or
  /// above, the transfer breaks off or a write fails; what arrived before a break stays in the file (the
  /// caller removes it). `reason` (when given) then says why in one line.
  bool Download(const std::string& url, const std::string& path, std::string* reason = nullptr);

  /// Seconds a connection may take to open, and seconds a transfer may stay below one byte a second.
  void SetTimeouts(long connect_seconds, long stall_seconds);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  long connect_seconds_ = 20;
  long stall_seconds_ = 30;
};

/// The run's internet access.
InternetAccess& Internet();

/// Downloads through Internet() (the model's hook for addresses).
bool DownloadAddress(const std::string& url, const std::string& path, std::string* reason);

}  // namespace corvex
