/*
 * Parses the program's arguments against one static option table, which also produces the usage
 * text. Each argument that starts with a dash must match a table name exactly and takes the
 * following argument as its value when the option names one. Options with a mode other than
 * kWindow choose the command; the others only qualify it. Any other argument is the project. Once
 * every argument is read, the --frame, --time and --output options are checked against each other.
 */
#include "app/command_line.h"

#include "app/version.h"

namespace corvex {

const std::vector<OptionSpec>& Options() {
  static const std::vector<OptionSpec> kOptions{
      {"--version", nullptr, RunMode::kVersion, "print the program title and exit"},
      {"--help", nullptr, RunMode::kHelp, "print this help and exit"},
      {"--info", "PROJECT.tap", RunMode::kInfo, "print the clip tree of a project"},
      {"--frame", "PROJECT.tap", RunMode::kFrame, "compose one frame of a project into a BMP file"},
      {"--time", "MS", RunMode::kWindow, "with --frame: the project time of the frame (default 0)"},
      {"--output", "FILE.bmp", RunMode::kWindow, "with --frame: the picture file to write"},
  };
  return kOptions;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  RunMode chosen = RunMode::kWindow;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" is too short to be an option and is taken as the project.
    if (arg.size() > 1 && arg[0] == '-') {
      const OptionSpec* option = nullptr;
      for (const OptionSpec& o : Options()) {
        if (arg == o.name) option = &o;
      }
      if (!option) {
        cl.mode = RunMode::kError;
        cl.error = "unknown option " + arg;
        return cl;
      }
      std::string value;
      if (option->value_name) {
        if (i + 1 >= argc) {
          cl.mode = RunMode::kError;
          cl.error = arg + " needs " + option->value_name;
          return cl;
        }
        // The next argument is taken as the value even when it starts with a dash: "--time
        // --output" sets --time to "--output".
        value = argv[++i];
      }
      // Giving an option again overwrites its earlier value.
      cl.values[option->name] = value;
      if (option->mode != RunMode::kWindow) {
        // Repeating the same command is accepted; two different ones, such as "--version --help",
        // are an error.
        if (chosen != RunMode::kWindow && chosen != option->mode) {
          cl.mode = RunMode::kError;
          cl.error = "only one command may be given";
          return cl;
        }
        chosen = option->mode;
      }
      continue;
    }
    if (!cl.project.empty()) {
      cl.mode = RunMode::kError;
      cl.error = "only one project may be given";
      return cl;
    }
    cl.project = arg;
  }
  cl.mode = chosen;
  // Qualifiers belong to a command; a frame needs somewhere to go.
  if (chosen == RunMode::kFrame && !cl.values.count("--output")) {
    cl.mode = RunMode::kError;
    cl.error = "--frame needs --output FILE.bmp";
  } else if (chosen != RunMode::kFrame && (cl.values.count("--time") || cl.values.count("--output"))) {
    cl.mode = RunMode::kError;
    cl.error = "--time and --output go with --frame";
  }
  return cl;
}

std::string Usage() {
  std::string u = BuildTitle() + "\n\nusage: corvex [PROJECT.tap]\n";
  for (const OptionSpec& o : Options()) {
    // The first list shows only the commands; the qualifying options appear in the table below.
    if (o.mode == RunMode::kWindow) continue;
    u += "       corvex " + std::string(o.name) + (o.value_name ? std::string(" ") + o.value_name : "") + "\n";
  }
  u += "\n  PROJECT.tap   open this project in the window\n";
  for (const OptionSpec& o : Options()) {
    std::string left = std::string(o.name) + (o.value_name ? std::string(" ") + o.value_name : "");
    // Names are padded to 14 columns: "--help" gets 8 spaces before its help text. Longer names
    // are left as they are.
    if (left.size() < 14) left.resize(14, ' ');
    u += "  " + left + o.help + "\n";
  }
  return u;
}

}  // namespace corvex
