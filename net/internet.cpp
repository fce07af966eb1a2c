#include "net/internet.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/system.h"

namespace corvex {

namespace {

std::string& DownloadFolderPath() {
  static std::string folder;
  return folder;
}

void RemoveDownloadFolder() {
  std::error_code ec;
  if (!DownloadFolderPath().empty()) std::filesystem::remove_all(DownloadFolderPath(), ec);
}

/// Where the bytes of one transfer go: the local file is made when the first bytes arrive (or at the end of
/// an empty transfer), so an address that cannot be reached or answers with an error leaves no file.
struct Sink {
  const std::string* path = nullptr;
  std::FILE* file = nullptr;
  bool open_failed = false;

  bool Open() {
    if (file) return true;
    // Never through a link someone placed where the file goes.
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) file = ::fdopen(fd, "wb");
    if (!file) {
      if (fd >= 0) ::close(fd);
      open_failed = true;
    }
    return file != nullptr;
  }
  ~Sink() {
    if (file) std::fclose(file);
  }
};

std::size_t WriteArrived(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (!sink->Open()) return 0;
  // A short write stops the transfer as a failed one; what was written stays.
  return std::fwrite(data, 1, bytes, sink->file);
}

}  // namespace

std::string SafeDownloadName(std::string_view address) {
  if (const auto scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  if (const auto end = address.find_first_of("?#"); end != std::string_view::npos) address = address.substr(0, end);
  if (const auto last = address.find_last_of("/:\\"); last != std::string_view::npos) address.remove_prefix(last + 1);
  std::string name;
  for (const char c : address) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
  }
  // Only dots would name the folder itself or the one above it.
  if (name.find_first_not_of('.') == std::string::npos) name.clear();
  return name.empty() ? "download" : name;
}

std::string DownloadFolder() {
  static std::once_flag made;
  std::call_once(made, [] {
    std::string pattern = TempFolder() + "corvex-downloads-XXXXXX";
    // mkdtemp makes the folder for its owner alone.
    if (::mkdtemp(pattern.data())) {
      DownloadFolderPath() = pattern + "/";
      std::atexit(RemoveDownloadFolder);
    }
  });
  return DownloadFolderPath();
}

std::string DownloadPathFor(const std::string& address) {
  const std::string folder = DownloadFolder();
  if (folder.empty()) return {};
  const std::string name = SafeDownloadName(address);
  // A clip keeps reading the file it was imported from, so a later download of the same name must not
  // overwrite it.
  std::string path = folder + name;
  for (int n = 2; FileExists(path); ++n) path = folder + std::to_string(n) + "-" + name;
  return path;
}

struct InternetAccess::Handle {
  CURL* curl = nullptr;
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

InternetAccess::InternetAccess() = default;
InternetAccess::~InternetAccess() = default;

void InternetAccess::SetTimeouts(long connect_seconds, long stall_seconds) {
  connect_seconds_ = connect_seconds;
  stall_seconds_ = stall_seconds;
}

bool InternetAccess::Download(const std::string& url, const std::string& path, std::string* reason) {
  auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (!handle_) {
    static std::once_flag initialised;
    static CURLcode global = CURLE_OK;
    std::call_once(initialised, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (global != CURLE_OK) return fail("cannot start the internet access");
    auto handle = std::make_unique<Handle>();
    handle->curl = curl_easy_init();
    if (!handle->curl) return fail("cannot start the internet access");
    handle_ = std::move(handle);
  }
  CURL* curl = handle_->curl;
  // Options go back to their defaults for every transfer; the connections the handle holds stay for reuse.
  curl_easy_reset(curl);
  Sink sink;
  sink.path = &path;
  char error[CURL_ERROR_SIZE] = {};
  // Always the server's own copy: ask every cache on the way to pass the request on.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "corvex");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 8L);
  // An error page is no file.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_seconds_);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall_seconds_);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteArrived);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  if (code != CURLE_OK) {
    if (sink.open_failed) return fail("cannot write " + path);
    return fail("cannot download " + url + ": " + (error[0] ? error : curl_easy_strerror(code)));
  }
  // An empty file is still a file.
  if (!sink.Open()) return fail("cannot write " + path);
  const bool flushed = std::fflush(sink.file) == 0;
  if (!flushed) return fail("cannot write " + path);
  return true;
}

InternetAccess& Internet() {
  static InternetAccess access;
  return access;
}

bool DownloadAddress(const std::string& url, const std::string& path, std::string* reason) {
  return Internet().Download(url, path, reason);
}

}  // namespace corvex
