// A plain-text listing of a project's clip tree, for the command line.
#pragma once

#include <string>

namespace corvex {

class Clip;

/// One line per clip, indented two blanks per level: name, type, times, track, mutes, container flag, the
/// effect types the clip's record lists, and each variable's key name with its key count.
std::string DescribeTree(const Clip& root);

}  // namespace corvex
