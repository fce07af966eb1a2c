#include "ui/manual_page.h"

#include <cstdio>
#include <sstream>

#include "app/version.h"
#include "ui/command_line.h"

namespace corvex {

namespace {

/// `text` safe inside a roff line: a backslash would start an escape, and a plain '-' may print as a hyphen
/// that a reader cannot paste or search for.
std::string Roff(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\\') {
      out += "\\e";
    } else if (ch == '-') {
      out += "\\-";
    } else {
      out += ch;
    }
  }
  // A line starting with a dot or an apostrophe would be read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

/// An option in bold and its value in italics.
std::string Option(const char* name, const char* value_name) {
  std::string out = "\\fB" + Roff(name) + "\\fR";
  if (value_name) out += " \\fI" + Roff(value_name) + "\\fR";
  return out;
}

/// A usage line with the program and options in bold and the values in italics, brackets kept plain.
std::string Synopsis(const std::string& usage_line) {
  std::istringstream words(usage_line);
  std::string word;
  std::string out;
  bool first = true;
  while (words >> word) {
    std::string open;
    std::string close;
    if (word.front() == '[') {
      open = "[";
      word.erase(0, 1);
    }
    if (word.back() == ']') {
      close = "]";
      word.pop_back();
    }
    const bool bold = first || word.front() == '-';
    out += (first ? "" : " ") + open + (bold ? "\\fB" : "\\fI") + Roff(word) + "\\fR" + close;
    first = false;
  }
  return out;
}

/// "Apr 4 2000": the build date with the alignment blank of the title dropped.
std::string PageDate() {
  std::istringstream parts(kBuildDate);
  std::string month, day, year;
  parts >> month >> day >> year;
  return month + " " + day + " " + year;
}

}  // namespace

std::string ManualPage() {
  char version[32];
  std::snprintf(version, sizeof version, "%s %d.%02d", kProductName, kVersionBig, kVersionSmall);
  std::string page = ".TH CORVEX 1 \"" + PageDate() + "\" \"" + version + "\" \"User Commands\"\n";
  page +=
      ".SH NAME\n"
      "corvex \\- desktop media compositor\n"
      ".SH SYNOPSIS\n"
      ".nf\n" +
      Synopsis("corvex [PROJECT.tap]") + "\n";
  for (const CommandSpec& c : Commands()) page += Synopsis(UsageLine(c)) + "\n";
  page +=
      ".fi\n"
      ".SH DESCRIPTION\n"
      "Corvex lays out movies, sounds, still pictures, generated text and gradients on the lanes of a time "
      "line, animates every parameter with key frames and chains pixel and audio effects onto clips.\n"
      ".PP\n"
      "Without a command the program opens its window, with the project \\fIPROJECT.tap\\fR when one is named "
      "(its name ends in .tap, in any case). A command works without a window and exits; it takes no "
      "project beside its own value.\n"
      ".SH OPTIONS\n";
  for (const CommandSpec& c : Commands()) {
    page += ".TP\n" + Option(c.name, c.value_name) + "\n" + Roff(c.help) + "\n";
    for (const QualifierSpec& q : c.qualifiers) {
      page += ".TP\n" + Option(q.name, q.value_name) + "\n" + Roff(q.help) + "\n";
    }
  }
  page +=
      ".SH EXIT STATUS\n"
      ".TP\n0\nthe command did its work, or the window was closed normally\n"
      ".TP\n1\nthe work failed; a one\\-line reason goes to standard error\n"
      ".TP\n2\nthe command line is malformed; the usage goes to standard error\n"
      ".SH ENVIRONMENT\n"
      ".TP\nCORVEX_REGISTER\n"
      "An installed program registers the project type (application/x\\-corvex\\-project, *.tap) and its "
      "desktop entry under the user's data folder at start; a program run from a build folder does not. "
      "1 registers always, 0 never.\n"
      ".TP\nXDG_CONFIG_HOME\n"
      "The settings live in \\fI$XDG_CONFIG_HOME/pellamy.works/settings.ini\\fR (\\fI~/.config\\fR by "
      "default).\n"
      ".TP\nXDG_DATA_HOME\n"
      "Where the project type is registered (\\fI~/.local/share\\fR by default).\n"
      ".SH FILES\n"
      "The language folders \\fI9\\fR (English) and \\fI7\\fR (German) with their \\fIdefault.skn\\fR text "
      "files and the \\fIplugins\\fR folder sit beside the program file, in \\fI/usr/lib/corvex\\fR when "
      "installed from the package.\n";
  return page;
}

}  // namespace corvex
