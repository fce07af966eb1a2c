// The fixed tables of clips: video formats, frame rates, audio formats and the variables clips declare.
#pragma once

#include <cstdint>
#include <span>

#include "app/string_table.h"
#include "model/variable.h"

namespace corvex {

inline constexpr StringId kTypeSubArrangement = 412;
inline constexpr StringId kTypeText = 172;
inline constexpr StringId kTypeGradient = 568;
/// The effect types that shape what a clip shows (its opacity and colours) and what it sounds like; a
/// loaded clip's page opens on the last of them.
inline constexpr StringId kOpacityEffectTypes[] = {103, 111, 182, 106};
inline constexpr StringId kVolumeEffectTypes[] = {142};
inline constexpr StringId kDefaultVideoFormat = 82;
inline constexpr StringId kDefaultAudioFormat = 95;
inline constexpr StringId kDefaultFrameRate = 134;

/// Variable ids the renderers and the page read from clips.
inline constexpr StringId kVarSourceRect = 422;
inline constexpr StringId kVarDestRect = 423;
inline constexpr StringId kVarClipVariables = 425;
inline constexpr StringId kVarClipTimeMapper = 231;
inline constexpr StringId kVarPreEffectOpacity = 554;

struct VideoFormat {
  StringId id;
  int width;
  int height;
};
/// Video formats in chooser order.
inline constexpr VideoFormat kVideoFormats[] = {
    {80, 160, 120}, {81, 240, 180}, {82, 320, 240}, {639, 352, 240}, {640, 352, 288}, {83, 400, 300},
    {84, 480, 360}, {85, 640, 480}, {86, 800, 600}, {321, 720, 480}, {320, 720, 576}};
/// The size of a video format; 320 × 240 for an unknown id.
VideoFormat VideoFormatSize(StringId id);

struct FrameRate {
  StringId id;
  int fps;
};
/// Frame rates in chooser order.
inline constexpr FrameRate kFrameRates[] = {{128, 1},  {129, 2},  {132, 5},  {133, 10}, {134, 15},
                                            {137, 20}, {638, 24}, {135, 25}, {136, 30}};
/// Frames per second of a frame-rate id; 10 for an unknown id.
int FramesPerSecond(StringId id);

struct AudioFormat {
  StringId id;
  int bits;
  int channels;
  int samples_per_second;
};
/// Audio formats in chooser order.
inline constexpr AudioFormat kAudioFormats[] = {{93, 8, 1, 11025},  {92, 8, 2, 11025},  {121, 8, 1, 22050},
                                                {120, 8, 2, 22050}, {91, 16, 1, 22050}, {90, 16, 2, 22050},
                                                {122, 16, 1, 44100}, {95, 16, 2, 44100}};
/// The audio format of an id; an unknown id counts as 93.
AudioFormat AudioFormatOf(StringId id);
bool IsKnownAudioFormat(StringId id);

/// The source and destination rectangle groups every picture clip declares.
inline constexpr VariableDecl kRectangleVariables[] = {
    {"IDS_SRC_RECT", 422, 0, 0, 0, -1, -1, kVarHeading},  {"IDS_SRC_L", 45, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SRC_T", 46, 0, 1, 0, -1, -1, kVarOrdinary},     {"IDS_SRC_R", 47, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_SRC_B", 48, 0, 1, 1, -1, -1, kVarOrdinary},     {"IDS_DST_RECT", 423, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_DST_L", 49, -20, 20, 0, -1, -1, kVarOrdinary},  {"IDS_DST_T", 50, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_DST_R", 51, -20, 20, 1, -1, -1, kVarOrdinary},  {"IDS_DST_B", 52, -20, 20, 1, -1, -1, kVarOrdinary},
};
inline constexpr VariableDecl kClipVariablesHeading = {"IDS_CLIP_VARS", 425, 0, 0, 0, -1, -1, kVarHeading};
inline constexpr VariableDecl kClipTimeMapperDecl = {"IDS_CLIPTIMEMAPPER", 231, 0, 1, 0, -1, -1, kVarOrdinary};
inline constexpr VariableDecl kPreEffectOpacityDecl = {"IDS_START_OPACITY", 554, -1, 1, 1, -1, -1, kVarOrdinary};

/// Colour components carry their channel's colour in the panel (0x00BBGGRR).
inline constexpr std::int32_t kPanelRed = 0x0000FF;
inline constexpr std::int32_t kPanelGreen = 0x00FF00;
inline constexpr std::int32_t kPanelBlue = 0xFF0000;

/// What a text clip declares after the clip variables, in order.
inline constexpr VariableDecl kTextVariables[] = {
    {"IDS_COLOR_FG", 394, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_FG_R", 399, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_FG_G", 400, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_FG_B", 401, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_FG_A", 402, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_BG", 393, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_BG_R", 395, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_BG_G", 396, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_BG_B", 397, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_BG_A", 398, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_STR_FONTVARS", 426, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_STR_FONTSIZE", 280, 5, 500, 32, -1, -1, kVarOrdinary},
    {"IDS_STR_FONTWEIGHT", 281, 0, 1, 0.5, -1, -1, kVarOrdinary},
    {"IDS_STR_ITALIC", 388, 0, 1, 0, -1, -1, kVarSwitch},
    {"IDS_STR_UNDERLINE", 389, 0, 1, 0, -1, -1, kVarSwitch},
    {"IDS_STR_SHADOWVARS", 427, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_STR_SDIST", 390, 0, 1, 0.02, -1, -1, kVarOrdinary},
    {"IDS_STR_SANG", 391, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_STR_SINS", 392, 0, 1, 0, -1, -1, kVarOrdinary},
};

/// What a gradient clip declares: four corner colours, each a heading and its components.
inline constexpr VariableDecl kGradientVariables[] = {
    {"IDS_COLOR_LT", 655, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_LT_R", 656, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_LT_G", 657, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_LT_B", 658, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_LT_A", 659, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_LB", 670, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_LB_R", 671, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_LB_G", 672, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_LB_B", 673, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_LB_A", 674, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_RT", 660, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_RT_R", 661, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_RT_G", 662, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_RT_B", 663, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_RT_A", 664, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_RB", 665, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_RB_R", 666, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_RB_G", 667, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_RB_B", 668, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_RB_A", 669, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The colour of a colour group at time `t`: each component clamped to [0, 1], times 255, truncated;
/// 0xAARRGGBB.
std::uint32_t ColourGroupAt(const VariableSet& set, StringId red, StringId green, StringId blue, StringId alpha,
                            std::int32_t t);

}  // namespace corvex
