#include "platform/display_probe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>

namespace corvex {

namespace {

std::string Variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

/// What the user named for the window system, in the order Qt looks at it.
std::string NamedDisplay() {
  if (std::string platform = Variable("QT_QPA_PLATFORM"); !platform.empty()) return "platform " + platform;
  if (std::string wayland = Variable("WAYLAND_DISPLAY"); !wayland.empty()) return wayland;
  return Variable("DISPLAY");
}

}  // namespace

bool CanOpenDisplay(std::string* what) {
  const std::string named = NamedDisplay();
  if (what) *what = named;
  if (named.empty()) return false;
  const pid_t child = ::fork();
  if (child < 0) return true;  // cannot try: let the application itself find out
  if (child == 0) {
    // The child says nothing: Qt's own complaint would mislead, the parent says what went wrong.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    int argc = 1;
    char name[] = "corvex";
    char* argv[] = {name, nullptr};
    { QGuiApplication probe(argc, argv); }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace corvex
