// The command line of the corvex program: a project to open in the window, or one headless command with
// its qualifiers. Every command is one row of a table: its option, its value, the qualifiers it takes and
// the function that runs it.
#pragma once

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace corvex {

struct CommandLine;

/// Runs a command; returns the process status (0 done, 1 the work failed, 2 a malformed command line).
using CommandHandler = int (*)(const CommandLine& command_line);

/// An option that qualifies a command ("--time MS" of "--frame").
struct QualifierSpec {
  const char* name;        ///< "--time"
  const char* value_name;  ///< "MS"; nullptr for a plain switch
  bool required;           ///< the command cannot run without it
  const char* help;
  bool repeatable = false;  ///< may be given more than once ("--do STEP"); every value is kept in order
};

/// A command of the program: an option that picks what the program does.
struct CommandSpec {
  const char* name;        ///< "--frame"
  const char* value_name;  ///< "PROJECT.tap"; nullptr for a plain switch
  const char* help;
  CommandHandler run;
  std::span<const QualifierSpec> qualifiers;
};

/// The parsed command line.
struct CommandLine {
  const CommandSpec* command = nullptr;       ///< nullptr: open the window
  std::string project;                        ///< the project to open in the window; commands take none
  std::map<std::string, std::string> values;  ///< option name → value ("" for switches; the last one given)
  std::vector<std::pair<std::string, std::string>> given;  ///< every option with its value, in order
  std::string error;                                       ///< why parsing failed; empty when it did not
  int argc = 0;                                            ///< the program's own arguments, for the GUI application
  char** argv = nullptr;

  /// The value of an option, or `fallback` when it was not given.
  std::string Value(const std::string& option, const std::string& fallback = {}) const;
  /// Every value an option was given, in order.
  std::vector<std::string> AllValues(const std::string& option) const;
};

/// The commands the program knows, in the order the usage lists them.
std::span<const CommandSpec> Commands();
/// Parses the program's arguments; a malformed command line comes back with `error` set.
CommandLine ParseCommandLine(int argc, const char* const* argv);
/// The usage text.
std::string Usage();
/// The usage line of a command: "corvex --frame PROJECT.tap --output FILE.bmp [--time MS]".
std::string UsageLine(const CommandSpec& command);

}  // namespace corvex
