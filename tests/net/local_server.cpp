/*
 * Runs a Python HTTP server as a child process over a given folder and reads the port the child
 * prints on its standard output. Proxy variables stay blanked for the object's whole life, and the
 * destructor terminates and reaps the child.
 */
#include "tests/net/local_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace corvex::test {

LocalServer::LocalServer(const std::string& folder) {
  for (const char* name :
       {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY"}) {
    // Each ScopedEnv lives in no_proxies_, so the variables stay overridden until the LocalServer
    // is destroyed.
    no_proxies_.push_back(std::make_unique<ScopedEnv>(name, ""));
  }
  // A no_proxy value of "*" exempts every host from any proxy that is still configured.
  no_proxies_.push_back(std::make_unique<ScopedEnv>("no_proxy", "*"));
  int out[2];
  if (::pipe(out) != 0) return;
  pid_ = ::fork();
  // In the child, stdout becomes the pipe's write end. execl returns only on failure, and
  // _exit(127) then ends the child without running the parent's exit-time cleanup.
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(CORVEX_PYTHON, CORVEX_PYTHON, CORVEX_LOCAL_SERVER, folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid_ < 0) {
    ::close(out[0]);
    return;
  }
  // The server prints its port once it listens.
  std::FILE* lines = ::fdopen(out[0], "r");
  // The parent has already closed its write end, so fscanf either reads the printed port or hits
  // end of file if the child dies first. Anything other than a number leaves port_ at 0, which
  // Port() reports as "not started".
  if (!lines || std::fscanf(lines, "%d", &port_) != 1) port_ = 0;
  if (lines) std::fclose(lines);
}

LocalServer::~LocalServer() {
  // Only a child that was actually forked is signalled; waitpid reaps it so no zombie is left.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string LocalServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string CutPattern(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace corvex::test
