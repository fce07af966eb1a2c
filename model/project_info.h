// A plain-text listing of a project's clip tree, for the command line.
#pragma once

#include <string>
#include <vector>

namespace corvex {

class Clip;

/// One line per clip, indented two blanks per level: name, type, times, track, mutes, container flag, the
/// effect types the clip's record lists, and each variable's key name with its key count.
std::string DescribeTree(const Clip& root);

/// The kind of a media clip by the reader that opened its file: "movie", "AVI", "sound", "picture", or
/// "missing" when it names a file it could not open; "" for arrangements, generated and plain clips.
std::string MediaKind(const Clip& clip);
/// The clips under `root` (itself included) that name a media file they could not open, in tree order.
std::vector<const Clip*> ClipsMissingMedia(const Clip& root);

}  // namespace corvex
