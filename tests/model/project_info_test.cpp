/*
 * Checks that DescribeTree turns the nested test project into a text tree: the root's line carries
 * every field in order, each child clip gets its own line indented two spaces per level, and named
 * variable values appear in the text.
 */
#include "model/project_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/clip.h"
#include "tests/support/project_builders.h"

namespace corvex {
namespace {

TEST(ProjectInfo, OneLinePerClipIndentedByDepth) {
  auto root = test::NestedProject();
  const std::string info = DescribeTree(*root);
  EXPECT_EQ(info.substr(0, info.find('\n')),
            "\"show.tap\" type=0 start=0 length=4250 offset=0 track=0 mute=-- container=1 "
            "locators=[0,0,0,0,0,0,0,1234] audio_master=-1 video=[] audio=[] vars=[]");
  EXPECT_NE(info.find("\n  \"inner\" type=412 start=0 length=3000 offset=0 track=0 mute=-- container=1"),
            std::string::npos);
  EXPECT_NE(info.find("IDS_SRC_L:2"), std::string::npos);
  EXPECT_NE(info.find("IDS_START_OPACITY:1"), std::string::npos);
  EXPECT_NE(info.find("\n    \"y\" type=0 start=500 length=1000 offset=0 track=1"), std::string::npos);
  // Counts every line break, so a clip missing from or added to the description changes this
  // count.
  EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 5);
}

}  // namespace
}  // namespace corvex
