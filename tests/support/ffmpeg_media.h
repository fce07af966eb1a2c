// Media files for tests, made with the ffmpeg command so no binary file lives in the repository.
#pragma once

#include <string>

namespace corvex::test {

/// Runs ffmpeg with `arguments` (its inputs and options) writing `path`, replacing it; true when ffmpeg
/// succeeded.
bool MakeWithFfmpeg(const std::string& arguments, const std::string& path);

}  // namespace corvex::test
