/*
 * Tests downloading against a local HTTP server: byte-exact transfers, reuse of one InternetAccess
 * across transfers, error statuses, broken transfers, request headers, scheme prefixes in
 * capitals, naming of downloaded files, the download folder's permissions, and which strings count
 * as internet addresses. The Downloads fixture makes two temporary folders, one served and one
 * local, then a server over the served one. Member order matters: server is built from
 * served.Root(), so served must be declared before it. SetUp stops a test at once when the server
 * reported no port.
 */
#include "net/internet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/system.h"
#include "tests/net/local_server.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(server.Port(), 0); }

  test::TempFolder served;
  test::TempFolder local;
  // Built after `served`, so the folder exists when the server starts; members are destroyed in
  // reverse, so the server stops before its folder goes.
  test::LocalServer server{served.Root()};
  InternetAccess internet;
};

std::string AllBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // Byte i is (i * 131 + i / 256) & 0xFF. Because 131 is odd, each run of 256 consecutive i takes
  // every byte value once, and i / 256 shifts the start of each run. For example, i = 0 gives 0, i
  // = 1 gives 131, and i = 256 gives (33536 + 1) & 0xFF = 1.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
  return bytes;
}

TEST_F(Downloads, AFileArrivesByteForByte) {
  // Larger than many reads, and every byte value, a zero among them.
  const std::string bytes = AllBytes(300000);
  served.WriteFile(served.Path("clip.bin"), bytes);
  const std::string path = local.Path("clip.bin");
  std::string reason;
  // On failure, `reason` holds the text that is streamed after the assertion.
  ASSERT_TRUE(internet.Download(server.Url("/clip.bin"), path, &reason)) << reason;
  EXPECT_EQ(local.ReadFile(path), bytes);
  // The same handle again: a second file over the connection kept from the first.
  served.WriteFile(served.Path("empty.bin"), "");
  ASSERT_TRUE(internet.Download(server.Url("/empty.bin"), local.Path("empty.bin"), &reason)) << reason;
  // Even an empty body must leave a file behind, so its existence is checked separately from its
  // contents.
  EXPECT_TRUE(FileExists(local.Path("empty.bin")));
  EXPECT_EQ(local.ReadFile(local.Path("empty.bin")), "");
}

TEST_F(Downloads, AnErrorStatusIsAFailureAndLeavesNoFile) {
  for (const char* path : {"/gone", "/no-such-file.png"}) {
    std::string reason;
    // Both paths are expected to answer 404. The reason must name the status, and no file may be
    // created at the target.
    EXPECT_FALSE(internet.Download(server.Url(path), local.Path("page"), &reason)) << path;
    EXPECT_NE(reason.find("404"), std::string::npos) << reason;
    EXPECT_FALSE(FileExists(local.Path("page"))) << path;
  }
}

TEST_F(Downloads, ABrokenTransferFailsAndKeepsWhatArrived) {
  const std::string path = local.Path("cut.bin");
  std::string reason;
  // Download reports failure, but the test expects exactly the first 5000 bytes of CutPattern to
  // have been kept at `path`.
  EXPECT_FALSE(internet.Download(server.Url("/cut/5000/20000"), path, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(local.ReadFile(path), test::CutPattern(5000));
  // The handle still serves the next transfer.
  served.WriteFile(served.Path("after.txt"), "after");
  // The call without a reason pointer must also work.
  EXPECT_TRUE(internet.Download(server.Url("/after.txt"), local.Path("after.txt")));
  EXPECT_EQ(local.ReadFile(local.Path("after.txt")), "after");
}

TEST_F(Downloads, TheAgentIsCorvexAndNoCacheAnswers) {
  ASSERT_TRUE(internet.Download(server.Url("/headers"), local.Path("headers.txt")));
  const std::string headers = local.ReadFile(local.Path("headers.txt"));
  // The server's answer is saved as a file, and each header is searched for as "Name: value"
  // followed by a newline.
  EXPECT_NE(headers.find("User-Agent: corvex\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Cache-Control: no-cache\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Pragma: no-cache\n"), std::string::npos) << headers;
}

TEST_F(Downloads, APrefixInCapitalsIsTheSameAddress) {
  served.WriteFile(served.Path("Tone.WAV"), "RIFF");
  // Built by hand because Url() always writes the scheme in lower case.
  const std::string address = "HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/Tone.WAV";
  ASSERT_TRUE(IsInternetAddress(address));
  ASSERT_TRUE(internet.Download(address, local.Path("tone.wav")));
  EXPECT_EQ(local.ReadFile(local.Path("tone.wav")), "RIFF");
}

TEST_F(Downloads, AnAddressEndingInASlashIsNamedDownload) {
  served.WriteFile(served.Path("index.html"), "<html>home</html>");
  const std::string address = server.Url("/");
  // For an address whose path is just "/", DownloadPathFor picks the name "download" inside
  // DownloadFolder().
  const std::string path = DownloadPathFor(address);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path, DownloadFolder() + "download");
  ASSERT_TRUE(internet.Download(address, path));
  EXPECT_EQ(local.ReadFile(path), "<html>home</html>");
  // A second download of the same name gets a file of its own, so the first stays as it was.
  EXPECT_EQ(DownloadPathFor(address), DownloadFolder() + "2-download");
  // DownloadFolder() is not one of the fixture's temporary folders, so the file is removed here;
  // otherwise a later run's first name would also be prefixed.
  std::remove(path.c_str());
}

TEST_F(Downloads, OnlyTheProtocolsOfAddressesAreFetched) {
  served.WriteFile(served.Path("secret"), "secret");
  // Only network schemes are fetched, and a file: address must leave no copy behind.
  EXPECT_FALSE(internet.Download("file://" + served.Path("secret"), local.Path("copy")));
  EXPECT_FALSE(FileExists(local.Path("copy")));
}

TEST(DownloadNames, AreSafeFileNames) {
  const struct {
    const char* address;
    const char* name;
  } cases[] = {
      {"http://host/media/clip.avi", "clip.avi"},
      {"HTTPS://host/a/b/still.png?size=2&x=a/b#top", "still.png"},
      {"ftp://host/dir/", "download"},
      {"http://host", "host"},
      {"http://host/..", "download"},
      {"http://host/a/...", "download"},
      {"http://host/a\\..\\..\\evil.tap", "evil.tap"},
      {"http://host/tab\there", "tabhere"},
      {"http://host:8080/", "download"},
  };
  // SafeDownloadName keeps the last path segment. It drops the query and fragment, treats
  // backslashes as separators and removes control characters such as the tab. It falls back to
  // "download" when the segment is empty or made only of dots, and uses the host when there is no
  // path.
  for (const auto& c : cases) EXPECT_EQ(SafeDownloadName(c.address), c.name) << c.address;
}

TEST(DownloadNames, TheFolderIsPrivate) {
  const std::string folder = DownloadFolder();
  ASSERT_FALSE(folder.empty());
  // The folder ends in '/' so that callers can append a file name directly.
  EXPECT_EQ(folder.back(), '/');
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The folder must lie under TempFolder().
  EXPECT_EQ(folder.rfind(TempFolder(), 0), 0u);
}

TEST(Addresses, AreToldFromPaths) {
  const struct {
    const char* text;
    bool address;
  } cases[] = {{"http://a/b", true},
               {"HtTp://a/b", true},
               {"https://a", true},
               {"HTTPS://a", true},
               {"ftp://a/b.wav", true},
               {"FTP://a", true},
               {"file:///tmp/a", false},
               {"/tmp/http://a", false},
               {"http:/a", false},
               {"httpx://a", false},
               {"", false},
               {"ftp:", false}};
  // An address starts with http, https or ftp in any mix of case, followed by "://". Anything
  // else, including a scheme found later in the text, counts as a path.
  for (const auto& c : cases) EXPECT_EQ(IsInternetAddress(c.text), c.address) << c.text;
}

}  // namespace
}  // namespace corvex
