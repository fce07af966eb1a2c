#include "platform/system.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_THREAD__)
// FFmpeg's decoders run threads of their own and hand buffers between them with atomics inside libraries
// that were built without the thread sanitizer, which therefore sees an allocation in one thread and its
// release in another without the ordering between them. Every program of a thread-sanitized build links
// this file, so the runtime takes these suppressions in all of them, build-time tools included.
// Qt's raster painter does the same: it hands parts of large fills and lines to the threads of Qt's pool.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libavcodec.so\n"
         "called_from_lib:libavutil.so\n"
         "called_from_lib:libavformat.so\n"
         "called_from_lib:libQt6Gui.so\n"
         "called_from_lib:libQt6Core.so\n";
}
#endif

namespace corvex {

namespace {
std::string& ProgramFolderOverride() {
  static std::string folder;
  return folder;
}
std::function<bool(const std::string&)>& ShellHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}
std::string HomeFolder() {
  return EnvOr("HOME", "/tmp");
}
}  // namespace

std::string ProgramFolder() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void SetProgramFolderForTesting(const std::string& folder) {
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  ProgramFolderOverride() = f;
}

std::string TempFolder() {
  std::string t = EnvOr("TMPDIR", "/tmp");
  if (t.back() != '/') t += '/';
  return t;
}

std::string ConfigFolder() {
  return EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config");
}
std::string DataFolder() {
  return EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SetShellOpenHook(std::function<bool(const std::string&)> hook) {
  ShellHook() = std::move(hook);
}

bool IsInternetAddress(std::string_view text) {
  for (const std::string_view prefix : {"http://", "https://", "ftp://"}) {
    if (text.size() < prefix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i) {
      const char c = text[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == prefix[i];
    }
    if (same) return true;
  }
  return false;
}

bool ShellOpen(const std::string& target) {
  if (ShellHook()) return ShellHook()(target);
  std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The opener may outlive any call; reap it in the background so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

std::uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

SharedLibrary::~SharedLibrary() {
  Close();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_), error_(std::move(other.error_)) {
  other.handle_ = nullptr;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    error_ = std::move(other.error_);
    other.handle_ = nullptr;
  }
  return *this;
}

bool SharedLibrary::Open(const std::string& path) {
  Close();
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "cannot load " + path;
    return false;
  }
  error_.clear();
  return true;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  return ::dlsym(handle_, name);
}

void SharedLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace corvex
