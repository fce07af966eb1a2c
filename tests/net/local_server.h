// A local HTTP server for one test: tests/net/local_server.py on 127.0.0.1, serving a folder of the test,
// stopped when the object goes. Proxies from the environment are switched off meanwhile, so nothing the
// test asks for leaves the machine.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

namespace corvex::test {

class LocalServer {
 public:
  /// Starts the server over `folder`; Port() is 0 when it did not start.
  explicit LocalServer(const std::string& folder);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }
  /// "http://127.0.0.1:PORT" followed by `path` (which begins with '/').
  std::string Url(const std::string& path) const;

 private:
  std::vector<std::unique_ptr<ScopedEnv>> no_proxies_;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// The bytes the server's "/cut" answers begin with: byte i is i % 251.
std::string CutPattern(std::size_t count);

}  // namespace corvex::test
