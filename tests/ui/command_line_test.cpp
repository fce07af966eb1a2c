/*
 * Tests the command-line parser and its usage text. Parse puts a program name in front of the
 * test's words and hands them to ParseCommandLine, and Picked reduces the result to the chosen
 * command's option, "" for opening the window, or "error". The cases check that qualifiers work
 * only with their own command, that commands reject stray positional words, and that errors name
 * the offending word. The help-row and option-name tests walk Commands() and each spec's
 * qualifiers, so they cover new entries on their own, while the usage-line test also demands a
 * case row for every command.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace corvex {
namespace {

CommandLine Parse(std::vector<const char*> args) {
  // The word at index 0 stands for the program name, so the test's words start at index 1 as they
  // would in a real argv; args is a by-value parameter, so the insert leaves the caller's list
  // alone.
  args.insert(args.begin(), "corvex");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

/// The option of the command a command line picked; "" for the window, "error" when it is malformed.
std::string Picked(const CommandLine& cl) {
  // The error is checked before the command, so a line that named a command but still failed reads
  // as "error".
  if (!cl.error.empty()) return "error";
  return cl.command ? cl.command->name : "";
}

TEST(CommandLine, ModesAndErrors) {
  EXPECT_EQ(Picked(Parse({})), "");
  EXPECT_EQ(Picked(Parse({"--version"})), "--version");
  EXPECT_EQ(Picked(Parse({"--help"})), "--help");
  const CommandLine bad = Parse({"--bogus"});
  EXPECT_EQ(Picked(bad), "error");
  EXPECT_NE(bad.error.find("--bogus"), std::string::npos);
  // Two project paths cannot both be opened, and two commands at once are refused as well.
  EXPECT_EQ(Picked(Parse({"a.tap", "b.tap"})), "error");
  EXPECT_EQ(Picked(Parse({"--version", "--help"})), "error");
  // An upper-case .TAP still counts as a project, and the path is kept exactly as given.
  const CommandLine project = Parse({"/home/me/show.TAP"});
  EXPECT_EQ(Picked(project), "");
  EXPECT_EQ(project.project, "/home/me/show.TAP");
}

TEST(CommandLine, QualifiersBelongToTheirCommand) {
  struct Case {
    std::vector<const char*> args;
    const char* picked;
    const char* error_part;
  };
  // The second case shows that qualifiers may come before their command; an empty error_part
  // matches any error text, even an empty one, because find("") returns 0 rather than npos.
  for (const Case& c : {Case{{"--frame", "p.tap", "--output", "f.bmp"}, "--frame", ""},
                        Case{{"--output", "f.bmp", "--time", "5", "--frame", "p.tap"}, "--frame", ""},
                        Case{{"--frame", "p.tap"}, "error", "--frame needs --output FILE.bmp"},
                        Case{{"--time", "5"}, "error", "--time and --output go with --frame"},
                        Case{{"--info", "p.tap", "--output", "f.bmp"}, "error", "go with --frame"},
                        Case{{"--info"}, "error", "--info needs PROJECT.tap"}}) {
    const CommandLine cl = Parse(c.args);
    EXPECT_EQ(Picked(cl), c.picked) << c.args.front();
    EXPECT_NE(cl.error.find(c.error_part), std::string::npos) << cl.error;
  }
  const CommandLine frame = Parse({"--frame", "p.tap", "--output", "f.bmp"});
  // Value returns the word that follows an option, and an absent qualifier gives back the default
  // passed as the second argument.
  EXPECT_EQ(frame.Value("--frame"), "p.tap");
  EXPECT_EQ(frame.Value("--time", "0"), "0");
}

TEST(CommandLine, ACommandTakesNoPositionalWord) {
  struct Case {
    std::vector<const char*> args;
    const char* word;  // the word the error names
  };
  // Only the first surplus word is named, even when more follow (b.tap, not c.tap), and a stray
  // word placed before the command is caught too.
  for (const Case& c : {Case{{"--info", "a.tap", "b.tap"}, "b.tap"}, Case{{"--version", "extra"}, "extra"},
                        Case{{"extra", "--version"}, "extra"}, Case{{"--help", "a.tap"}, "a.tap"},
                        Case{{"--frame", "p.tap", "--output", "f.bmp", "q.tap"}, "q.tap"},
                        Case{{"--info", "a.tap", "b.tap", "c.tap"}, "b.tap"}}) {
    const CommandLine cl = Parse(c.args);
    EXPECT_EQ(Picked(cl), "error") << c.word;
    EXPECT_NE(cl.error.find(std::string("unexpected argument ") + c.word), std::string::npos) << cl.error;
  }
}

TEST(CommandLine, HelpRowsLineUpWithTwoBlanksAfterTheLongestOption) {
  struct Row {
    std::string left;
    const char* help;
  };
  std::vector<Row> rows = {{"PROJECT.tap", "open this project in the window"}};
  // The left column is the option, plus a blank and its value name when the spec has one, for
  // example "--output FILE.bmp".
  const auto left = [](const char* name, const char* value_name) {
    return value_name ? std::string(name) + " " + value_name : std::string(name);
  };
  for (const CommandSpec& c : Commands()) {
    rows.push_back({left(c.name, c.value_name), c.help});
    for (const QualifierSpec& q : c.qualifiers) rows.push_back({left(q.name, q.value_name), q.help});
  }
  const std::string u = Usage();
  std::size_t column = std::string::npos;
  for (const Row& r : rows) {
    // A newline, the two-blank indent, the left text and two blanks together anchor the match to
    // the start of a row, so an option that only appears inside another row's help text is not
    // found by mistake.
    const std::size_t start = u.find("\n  " + r.left + "  ");
    ASSERT_NE(start, std::string::npos) << r.left << " is not followed by two blanks in\n" << u;
    // The cut starts after the newline and stops before the next one, so line begins with the
    // two-blank indent.
    const std::string line = u.substr(start + 1, u.find('\n', start + 1) - start - 1);
    const std::size_t help_at = line.find(r.help);
    ASSERT_NE(help_at, std::string::npos) << line;
    // The first non-blank character after the indent and the left text must be the help text
    // itself, so only blanks separate the two columns.
    EXPECT_EQ(line.find_first_not_of(' ', 2 + r.left.size()), help_at) << line;
    // The first row sets the help column, and every later row must start its help at that same
    // offset.
    if (column == std::string::npos) column = help_at;
    EXPECT_EQ(help_at, column) << line;
  }
}

TEST(CommandLine, UsageLinesShowRequiredQualifiersPlainAndOptionalOnesInBrackets) {
  struct Case {
    const char* command;
    const char* line;
  };
  const Case cases[] = {
      {"--version", "corvex --version"},
      {"--help", "corvex --help"},
      {"--writers", "corvex --writers"},
      {"--info", "corvex --info PROJECT.tap"},
      {"--frame", "corvex --frame PROJECT.tap --output FILE.bmp [--time MS]"},
      {"--edit", "corvex --edit PROJECT.tap --do STEP [--output OUT.tap]"},
      {"--make",
       "corvex --make PROJECT.tap --writer NAME --output FILE [--audio-only] [--start MS] [--end MS] [--frames "
       "FIRST:END] [--video-only] [--count]"},
      {"--check-update", "corvex --check-update"},
  };
  // Every command has its row here, so a new command or qualifier gets its usage line checked.
  ASSERT_EQ(std::size(cases), Commands().size());
  const std::string u = Usage();
  for (const Case& c : cases) {
    // The trailing newline makes the match run to the end of the line, so a longer line with extra
    // qualifiers would not pass.
    const std::string line = std::string(c.line) + "\n";
    // The first usage line starts with "usage: " and the following ones are indented by seven
    // blanks so they line up beneath it.
    EXPECT_TRUE(u.find("usage: " + line) != std::string::npos || u.find("       " + line) != std::string::npos)
        << c.line << " is not a usage line of\n"
        << u;
  }
  // Each spec's UsageLine must equal its case text, which carries no trailing newline.
  for (const CommandSpec& c : Commands()) {
    const auto it = std::find_if(std::begin(cases), std::end(cases),
                                 [&c](const Case& k) { return std::string(k.command) == c.name; });
    ASSERT_NE(it, std::end(cases)) << c.name;
    EXPECT_EQ(UsageLine(c), it->line);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string u = Usage();
  EXPECT_NE(u.find("corvex [PROJECT.tap]"), std::string::npos);
  for (const CommandSpec& c : Commands()) {
    EXPECT_NE(u.find(c.name), std::string::npos) << c.name;
    for (const QualifierSpec& q : c.qualifiers) EXPECT_NE(u.find(q.name), std::string::npos) << q.name;
  }
}

}  // namespace
}  // namespace corvex
