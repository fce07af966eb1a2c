// The command line of the corvex program: a project to open, or one of the commands.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvex {

/// What the program was asked to do.
enum class RunMode { kWindow, kVersion, kHelp, kInfo, kFrame, kError };

/// One option of the command line. An option with a mode picks what the program does; the others
/// qualify a mode (and carry a value when `value_name` is set).
struct OptionSpec {
  const char* name;        ///< "--version"
  const char* value_name;  ///< "MS" for "--time MS"; nullptr for a plain switch
  RunMode mode;            ///< kWindow for options that only qualify
  const char* help;
};

/// The parsed command line.
struct CommandLine {
  RunMode mode = RunMode::kWindow;
  std::string project;                        ///< the positional argument, when given
  std::map<std::string, std::string> values;  ///< option name → value ("" for switches)
  std::string error;                          ///< why parsing failed (mode kError)
};

/// The options the program knows.
const std::vector<OptionSpec>& Options();
CommandLine ParseCommandLine(int argc, const char* const* argv);
/// The usage text.
std::string Usage();

}  // namespace corvex
