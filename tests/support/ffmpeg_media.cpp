/*
 * Builds one quiet, overwriting ffmpeg command line, runs it through the shell and treats exit
 * status 0 as success.
 */
#include "tests/support/ffmpeg_media.h"

#include <cstdlib>

namespace corvex::test {

bool MakeWithFfmpeg(const std::string& arguments, const std::string& path) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + path + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace corvex::test
