/*
 * Checks the program's arguments against one table of commands, each with its own qualifiers, and
 * builds the usage text from the same table. ParseCommandLine records every option and its value,
 * then checks stray words, which command each qualifier belongs to, repeats and required
 * qualifiers. Any failure returns a CommandLine whose command is null and whose error is set. The
 * handlers named in the table run afterwards on the parsed CommandLine; the three defined here
 * print to standard output and return 0.
 */
#include "ui/command_line.h"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "app/version.h"
#include "export/plugin_host.h"
#include "ui/headless.h"
#include "ui/internet_commands.h"

namespace corvex {

namespace {

int PrintVersion(const CommandLine&) {
  std::cout << BuildTitle() << "\n";
  return 0;
}

/// The writers the program would offer, from the plug-ins folder beside it, and the files it passed over.
int PrintWriters(const CommandLine&) {
  std::cout << FormatWriterList(AppPlugins());
  return 0;
}

int PrintHelp(const CommandLine&) {
  std::cout << Usage();
  return 0;
}

// These qualifiers are accepted only beside --frame; ParseCommandLine rejects them next to any
// other command or with no command.
constexpr QualifierSpec kFrameQualifiers[] = {
    {"--time", "MS", false, "with --frame: the project time of the frame (default 0)"},
    {"--output", "FILE.bmp", true, "with --frame: the picture file to write"},
};

constexpr QualifierSpec kMakeQualifiers[] = {
    {"--writer", "NAME", true, "with --make: the writer, by its name in any case (see --writers)"},
    {"--output", "FILE", true, "with --make: the file to make"},
    {"--audio-only", nullptr, false, "with --make: make the sound alone"},
    {"--start", "MS", false, "with --make: where the make begins instead of the project's make start"},
    {"--end", "MS", false, "with --make: where it ends instead of the project's make end"},
    {"--frames", "FIRST:END", false, "with --make: only frames FIRST to END-1 of the make, as the whole make has them"},
    {"--video-only", nullptr, false, "with --make: make the pictures alone, without the sound"},
    {"--count", nullptr, false, "with --make: print the make's frames, start, duration and rate, and make nothing"},
};

// --do is given once per step, and AllValues hands the steps back in command-line order.
constexpr QualifierSpec kEditQualifiers[] = {
    {"--do", "STEP", true,
     "with --edit: a step, in order: time=MS, import=PATH, select=I[,J...], cmd=ID, rect=ID, var=ID, "
     "release=ID:MS, locator=N:set|goto, offset=reset|current",
     true},
    {"--output", "OUT.tap", false, "with --edit: save here instead of over PROJECT.tap"},
};

// clang-format off
constexpr CommandSpec kCommands[] = {
    // option      value          what it does                                         handler       qualifiers
    {"--version", nullptr,       "print the program title and exit",                  &PrintVersion, {}},
    {"--help",    nullptr,       "print this help and exit",                          &PrintHelp,    {}},
    {"--writers", nullptr,       "list the output writers of the plug-ins folder",    &PrintWriters, {}},
    {"--info",    "PROJECT.tap", "print the clip tree of a project",                  &RunInfo,      {}},
    {"--frame",   "PROJECT.tap", "compose one frame of a project into a BMP file",    &RunFrame,     kFrameQualifiers},
    {"--edit",    "PROJECT.tap", "run editing steps on a project and save it",        &RunEdit,      kEditQualifiers},
    {"--make",    "PROJECT.tap", "make a project's make range into a file",           &RunMakeCommand, kMakeQualifiers},
    {"--check-update", nullptr,  "ask the update server whether a newer version is offered", &RunCheckUpdate, {}},
};
// clang-format on

const CommandSpec* FindCommand(const std::string& name) {
  // Names match exactly and case-sensitively; the first table entry wins.
  for (const CommandSpec& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

/// The qualifier `name` of any command, and the command it belongs to.
const QualifierSpec* FindQualifier(const std::string& name, const CommandSpec** owner) {
  // --output is listed by three commands, so the owner reported for it is --frame, the first
  // command in the table that lists it.
  for (const CommandSpec& c : kCommands) {
    for (const QualifierSpec& q : c.qualifiers) {
      if (name != q.name) continue;
      *owner = &c;
      return &q;
    }
  }
  return nullptr;
}

std::string Joined(const char* name, const char* value_name) {
  // Joined("--time", "MS") gives "--time MS"; a null value name gives the bare name.
  return std::string(name) + (value_name ? std::string(" ") + value_name : "");
}

/// "--time and --output go with --frame": the qualifiers of a command, named together.
std::string QualifierList(const CommandSpec& command) {
  std::string list;
  for (std::size_t i = 0; i < command.qualifiers.size(); ++i) {
    // Two qualifiers give "--time and --output", three give "a, b and c", and one gives its name
    // alone.
    if (i > 0) list += i + 1 == command.qualifiers.size() ? " and " : ", ";
    list += command.qualifiers[i].name;
  }
  return list;
}

CommandLine Failed(CommandLine cl, std::string error) {
  // A null command is how callers recognise a failure; everything parsed before the failure is
  // kept.
  cl.command = nullptr;
  cl.error = std::move(error);
  return cl;
}

}  // namespace

std::string CommandLine::Value(const std::string& option, const std::string& fallback) const {
  // values keeps only the last value given for an option, so a repeated option yields its final
  // value here.
  const auto it = values.find(option);
  return it == values.end() ? fallback : it->second;
}

std::span<const CommandSpec> Commands() {
  return kCommands;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  cl.argc = argc;
  cl.argv = const_cast<char**>(argv);
  std::vector<std::string> words;  // the arguments that are neither options nor their values
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" has size 1, so it is treated as a project word rather than an option.
    if (arg.size() > 1 && arg[0] == '-') {
      const CommandSpec* command = FindCommand(arg);
      const CommandSpec* owner = nullptr;
      const QualifierSpec* qualifier = command ? nullptr : FindQualifier(arg, &owner);
      if (!command && !qualifier) return Failed(std::move(cl), "unknown option " + arg);
      const char* value_name = command ? command->value_name : qualifier->value_name;
      std::string value;
      if (value_name) {
        // The next argument is taken as the value even when it starts with a dash, so "--time -5"
        // gives "-5".
        if (i + 1 >= argc) return Failed(std::move(cl), arg + " needs " + value_name);
        value = argv[++i];
      }
      // values keeps the last occurrence for lookups, and given keeps every occurrence in order
      // for the checks below and for AllValues.
      cl.values[arg] = value;
      cl.given.emplace_back(arg, value);
      if (command) {
        // Naming the same command twice is allowed; only two different commands are refused.
        if (cl.command && cl.command != command) return Failed(std::move(cl), "only one command may be given");
        cl.command = command;
      }
      continue;
    }
    words.push_back(arg);
  }
  // A command's project is its option's value, so a word of its own beside a command is a mistake, and the
  // window opens one project at most.
  if (cl.command && !words.empty()) {
    return Failed(std::move(cl), "unexpected argument " + words.front() + " with " + cl.command->name);
  }
  if (words.size() > 1) return Failed(std::move(cl), "only one project may be given");
  if (!words.empty()) cl.project = words.front();
  // Qualifiers belong to their command (given before or after it), and a command needs the ones it cannot do
  // without; only some may be given twice.
  std::map<std::string, int> counts;
  for (const auto& [option, value] : cl.given) {
    // The command's own entry in given is not a qualifier, so it is skipped.
    if (cl.command && option == cl.command->name) continue;
    const QualifierSpec* taken = nullptr;
    if (cl.command) {
      for (const QualifierSpec& q : cl.command->qualifiers) {
        if (option == q.name) taken = &q;
      }
    }
    // Every option got this far as a command or a qualifier, so FindQualifier finds an owner here.
    // For example, --time given with --make gives "--time and --output go with --frame".
    if (!taken) {
      const CommandSpec* owner = nullptr;
      FindQualifier(option, &owner);
      return Failed(std::move(cl), QualifierList(*owner) + " go with " + owner->name);
    }
    if (++counts[option] > 1 && !taken->repeatable) return Failed(std::move(cl), option + " may be given only once");
  }
  if (cl.command) {
    for (const QualifierSpec& q : cl.command->qualifiers) {
      // This checks values, so a qualifier given with an empty value still counts as present.
      if (q.required && !cl.values.count(q.name)) {
        return Failed(std::move(cl), std::string(cl.command->name) + " needs " + Joined(q.name, q.value_name));
      }
    }
  }
  return cl;
}

std::vector<std::string> CommandLine::AllValues(const std::string& option) const {
  std::vector<std::string> all;
  // Values come back in command-line order, one per occurrence, including empty ones.
  for (const auto& [name, value] : given) {
    if (name == option) all.push_back(value);
  }
  return all;
}

std::string UsageLine(const CommandSpec& command) {
  std::string line = "corvex " + Joined(command.name, command.value_name);
  // What the command cannot run without comes first; the brackets then hold what it can do without.
  for (const bool required : {true, false}) {
    for (const QualifierSpec& q : command.qualifiers) {
      if (q.required != required) continue;
      const std::string qualifier = Joined(q.name, q.value_name);
      line += required ? " " + qualifier : " [" + qualifier + "]";
    }
  }
  return line;
}

std::string Usage() {
  std::string u = BuildTitle() + "\n\nusage: corvex [PROJECT.tap]\n";
  for (const CommandSpec& c : kCommands) u += "       " + UsageLine(c) + "\n";
  // Rows list the project form, then each command, then each command's qualifiers; --output
  // therefore appears once for each command that takes it.
  std::vector<std::pair<std::string, const char*>> rows = {{"PROJECT.tap", "open this project in the window"}};
  for (const CommandSpec& c : kCommands) rows.emplace_back(Joined(c.name, c.value_name), c.help);
  for (const CommandSpec& c : kCommands) {
    for (const QualifierSpec& q : c.qualifiers) rows.emplace_back(Joined(q.name, q.value_name), q.help);
  }
  // The help starts in one column, two blanks past the longest option, so no option runs into its help.
  std::size_t width = 0;
  // The longest left column is "--frame PROJECT.tap" at 19 characters, so width is 19.
  for (const auto& [left, help] : rows) width = std::max(width, left.size());
  u += "\n";
  // Each left cell is padded in place to width + 2: with width 19, "--version" gets 12 spaces, and
  // every help text starts 23 characters into its line.
  for (auto& [left, help] : rows) u += "  " + left.append(width + 2 - left.size(), ' ') + help + "\n";
  return u;
}

}  // namespace corvex
