/*
 * Checks the generated roff manual page. It must start with the .TH title line and show the bare
 * invocation and every command's usage line. Each command and each of its qualifiers needs a
 * tagged paragraph with its help text, and every minus must be escaped. Plain strips the markup so
 * the checks match the words a reader sees.
 */
#include "ui/manual_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/command_line.h"

namespace corvex {
namespace {

/// The page as a reader sees its words: font changes dropped and "\-" a plain minus.
std::string Plain(const std::string& roff) {
  std::string out;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    // A font change is a backslash, f and one letter. Stepping two here and one more by the loop's
    // ++i drops all three, so "\fBsave\fR" becomes "save". The length check leaves a trailing "\f"
    // as text.
    if (roff.compare(i, 2, "\\f") == 0 && i + 2 < roff.size()) {
      i += 2;
    } else if (roff.compare(i, 2, "\\-") == 0) {
      out += '-';
      // Skips the minus that follows the backslash, since it was already written.
      ++i;
    } else {
      out += roff[i];
    }
  }
  return out;
}

TEST(ManualPage, ListsEveryCommandAndQualifierWithItsHelp) {
  const std::string page = ManualPage();
  // rfind from position 0 can only match at the very start, so this checks the page begins with
  // the title line.
  EXPECT_EQ(page.rfind(".TH CORVEX 1 ", 0), 0u) << page.substr(0, 40);
  const std::string plain = Plain(page);
  EXPECT_NE(plain.find("\ncorvex [PROJECT.tap]\n"), std::string::npos);
  for (const CommandSpec& c : Commands()) {
    EXPECT_NE(plain.find("\n" + UsageLine(c) + "\n"), std::string::npos) << UsageLine(c);
    struct Row {
      const char* name;
      const char* value_name;
      const char* help;
    };
    // The command itself is a row too, so its name and help need a .TP paragraph just like each
    // qualifier's.
    std::vector<Row> rows = {{c.name, c.value_name, c.help}};
    for (const QualifierSpec& q : c.qualifiers) rows.push_back({q.name, q.value_name, q.help});
    for (const Row& r : rows) {
      // A null value_name means the option takes no value and the tag is the bare name; otherwise
      // one space joins name and value name.
      const std::string option = std::string(r.name) + (r.value_name ? std::string(" ") + r.value_name : "");
      EXPECT_NE(plain.find(".TP\n" + option + "\n" + r.help), std::string::npos) << option;
    }
  }
  // Every minus is escaped, so options print as the characters a reader types.
  for (std::size_t at = page.find('-'); at != std::string::npos; at = page.find('-', at + 1)) {
    // Checked on the raw page, because Plain turns each escaped minus into a bare one.
    EXPECT_EQ(page[at - 1], '\\') << page.substr(at - 20, 40);
  }
}

}  // namespace
}  // namespace corvex
