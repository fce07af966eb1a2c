// `corvex --frame` on a project whose clip carries a chain of effects with key-framed variables: the frame
// holds the pixels the effects give at their values at that time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ids.h"
#include "media/bmp_reader.h"
#include "media/generators.h"
#include "model/clip.h"
#include "model/media_parts.h"
#include "model/project_file.h"
#include "render/registry.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

/// A gradient of one colour everywhere, (51, 102, 153) opaque, over the whole 320 × 240 frame (its effects
/// work at that size), with a yellow frame ring, a mapper that turns red around and a circle key, in that
/// order.
std::unique_ptr<Clip> ChainedProject() {
  RegisterRenderers();
  auto root = Clip::MakeDetachedRoot();
  auto clip = std::make_unique<Clip>();
  MakeGenerator(*clip, kTypeGradient);
  for (const auto& corner : {std::array{kVarLeftTopRed, kVarLeftTopGreen, kVarLeftTopBlue},
                             std::array{kVarRightTopRed, kVarRightTopGreen, kVarRightTopBlue},
                             std::array{kVarLeftBottomRed, kVarLeftBottomGreen, kVarLeftBottomBlue},
                             std::array{kVarRightBottomRed, kVarRightBottomGreen, kVarRightBottomBlue}}) {
    clip->Variables().SetKey(corner[0], 0, 0.2);
    clip->Variables().SetKey(corner[1], 0, 0.4);
    clip->Variables().SetKey(corner[2], 0, 0.6);
  }
  Clip* c = clip.get();
  root->AddSubClip(std::move(clip));
  // The ring grows from nothing at 0 ms to 0.02 of (320 + 240) at 1000 ms: 5 pixels at 500, 11 at 1000.
  auto frame = Factories().video_effect(kEffectFrameStyle1, c, nullptr, nullptr);
  frame->Variables().SetKey(kVarFrameSize, 0, 0);
  frame->Variables().SetKey(kVarFrameSize, 1000, 0.02);
  frame->Variables().SetKey(kVarFrameRed, 0, 1);
  frame->Variables().SetKey(kVarFrameGreen, 0, 1);
  frame->Variables().SetKey(kVarFrameBlue, 0, 0);
  c->AppendEffect(true, std::move(frame));
  // Red runs from 255 down to 0 (Map Red 0 = 1, Map Red 1 = 0); every alpha becomes 255.
  auto mapper = Factories().video_effect(kEffectMapper, c, nullptr, nullptr);
  mapper->Variables().SetKey(kVarMapRed0, 0, 1);
  mapper->Variables().SetKey(kVarMapRed1, 0, 0);
  mapper->Variables().SetKey(kVarMapOpacity0, 0, 1);
  c->AppendEffect(true, std::move(mapper));
  // Radius 0.5 of R = 320 / 2 − 2 = 158: everything 158 pixels or more from (160, 120) goes.
  auto circle = Factories().video_effect(kEffectCircleKey, c, nullptr, nullptr);
  circle->Variables().SetKey(kVarRadius1, 0, 0.5);
  circle->Variables().SetKey(kVarRadius2, 0, 0.5);
  c->AppendEffect(true, std::move(circle));
  root->Apply();
  return root;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(FrameCommand, AChainOfEffectsGivesItsPixelsAtTheKeyFramedValues) {
  test::TempFolder folder;
  const std::string project = folder.Path("chain.tap");
  {
    auto root = ChainedProject();
    ASSERT_TRUE(SaveProjectFile(*root, project));
  }
  struct Probe {
    int x, y;
    std::uint32_t colour;
  };
  // The mapper: red 51 → 255 + (−255 · 51) / 256 = 205, green 102 → (255 · 102) / 256 = 101, blue 153 → 152;
  // the ring's (255, 255, 0) → (1, 254, 0). Placing the opaque picture on the frame takes each channel c to
  // (c · 255) >> 8: (204, 100, 151) inside and (0, 253, 0) on the ring. The cut shows the black frame.
  constexpr std::uint32_t kInside = 0xFFCC6497, kRing = 0xFF00FD00, kCut = 0xFF000000;
  struct Case {
    int time;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {0, {{160, 120, kInside}, {160, 0, kInside}, {3, 120, kInside}, {2, 120, kCut}, {2, 2, kCut}}},
      {500,
       {{160, 120, kInside},
        {160, 4, kRing},
        {160, 5, kInside},
        {3, 120, kRing},
        {2, 120, kCut},
        {315, 120, kRing},
        {314, 120, kInside},
        {160, 235, kRing},
        {160, 234, kInside},
        {2, 2, kCut}}},
      {1000, {{160, 10, kRing}, {160, 11, kInside}, {160, 229, kRing}, {2, 2, kCut}, {317, 237, kCut}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::string output = folder.Path("frame" + std::to_string(c.time) + ".bmp");
    const std::string command = std::string(CORVEX_PROGRAM) + " --frame '" + project + "' --time " +
                                std::to_string(c.time) + " --output '" + output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto bytes = FileBytes(output);
    auto picture = DecodeBitmap(bytes);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width(), 320);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(picture->PixelAt(p.x, p.y) | 0xFF000000u, p.colour) << p.x << "," << p.y;
    }
  }
}

/// Runs the program with `arguments`; its exit status.
int Corvex(const std::string& arguments) {
  const std::string command = std::string(CORVEX_PROGRAM) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A movie imported on the command line is part of the project: it is opened again when the project is
// loaded, and the frame command shows the movie's frame of each time. Frame n of the movie is grey 10 · n.
TEST(FrameCommand, AnImportedMovieShowsTheFrameOfEachTime) {
  test::TempFolder folder;
  const std::string movie = folder.Path("numbered.avi");
  ASSERT_TRUE(
      test::MakeWithFfmpeg("-f lavfi -i \"color=c=black:s=32x24:r=10:d=2,format=rgb24,"
                           "geq=r='10*N':g='10*N':b='10*N'\" -c:v rawvideo -pix_fmt bgr24",
                           movie));
  const std::string project = folder.Path("movie.tap");
  ASSERT_EQ(Corvex("--edit '" + project + "' --do import='" + movie + "'"), 0);
  struct Case {
    int time;
    int frame;
  };
  // Frame n is shown from n · 100 ms up to the next frame's time; before the end the last one stays.
  const Case cases[] = {{0, 0}, {99, 0}, {100, 1}, {999, 9}, {1000, 10}, {1050, 10}, {1999, 19}, {300, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::string output = folder.Path("f" + std::to_string(c.time) + ".bmp");
    ASSERT_EQ(Corvex("--frame '" + project + "' --time " + std::to_string(c.time) + " --output '" + output + "'"), 0);
    auto picture = DecodeBitmap(FileBytes(output));
    ASSERT_NE(picture, nullptr);
    // Drawn opaque onto the frame, each channel c becomes (c · 255) >> 8.
    const std::uint32_t grey = static_cast<std::uint32_t>(10 * c.frame * 255 >> 8);
    EXPECT_EQ(picture->PixelAt(160, 120) & 0xFFFFFFu, grey << 16 | grey << 8 | grey);
  }
}

}  // namespace
}  // namespace corvex
