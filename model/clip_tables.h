// The fixed tables of clips: video formats, frame rates, audio formats and the variables clips declare.
#pragma once

#include <cstdint>
#include <span>

#include "app/ids.h"
#include "model/variable.h"

namespace corvex {

/// The effect types that shape what a clip shows (its opacity and colours) and what it sounds like; a
/// loaded clip's page opens on the last of them.
inline constexpr StringId kOpacityEffectTypes[] = {kEffectOpacity, kEffectMapper, kEffectExtraOutput, kEffectAdjuster};
inline constexpr StringId kVolumeEffectTypes[] = {kEffectVolumePan};
inline constexpr StringId kDefaultVideoFormat = kVideo320x240;
inline constexpr StringId kDefaultAudioFormat = kAudio16BitStereo44k;
inline constexpr StringId kDefaultFrameRate = kRate15Fps;

struct VideoFormat {
  StringId id;
  int width;
  int height;
};
/// Video formats in chooser order.
inline constexpr VideoFormat kVideoFormats[] = {
    {kVideo160x120, 160, 120}, {kVideo240x180, 240, 180}, {kVideo320x240, 320, 240}, {kVideo352x240, 352, 240},
    {kVideo352x288, 352, 288}, {kVideo400x300, 400, 300}, {kVideo480x360, 480, 360}, {kVideo640x480, 640, 480},
    {kVideo800x600, 800, 600}, {kVideoDvNtsc, 720, 480},  {kVideoDvPal, 720, 576}};
/// The size of a video format; 320 × 240 for an unknown id.
VideoFormat VideoFormatSize(StringId id);

struct FrameRate {
  StringId id;
  int fps;
};
/// Frame rates in chooser order.
inline constexpr FrameRate kFrameRates[] = {{kRate1Fps, 1},   {kRate2Fps, 2},   {kRate5Fps, 5},
                                            {kRate10Fps, 10}, {kRate15Fps, 15}, {kRate20Fps, 20},
                                            {kRate24Fps, 24}, {kRate25Fps, 25}, {kRate30Fps, 30}};
/// Frames per second of a frame-rate id; 10 for an unknown id.
int FramesPerSecond(StringId id);

struct AudioFormat {
  StringId id;
  int bits;
  int channels;
  int samples_per_second;
};
/// Audio formats in chooser order.
inline constexpr AudioFormat kAudioFormats[] = {
    {kAudio8BitMono11k, 8, 1, 11025},   {kAudio8BitStereo11k, 8, 2, 11025},  {kAudio8BitMono22k, 8, 1, 22050},
    {kAudio8BitStereo22k, 8, 2, 22050}, {kAudio16BitMono22k, 16, 1, 22050},  {kAudio16BitStereo22k, 16, 2, 22050},
    {kAudio16BitMono44k, 16, 1, 44100}, {kAudio16BitStereo44k, 16, 2, 44100}};
/// The audio format of an id; an unknown id counts as 8 bits, mono, 11,025 Hz.
AudioFormat AudioFormatOf(StringId id);
bool IsKnownAudioFormat(StringId id);

/// The source and destination rectangle groups every picture clip declares.
inline constexpr VariableDecl kRectangleVariables[] = {
    {"IDS_SRC_RECT", kHeadingSourceRectangle, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_SRC_L", kVarSourceLeft, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SRC_T", kVarSourceTop, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SRC_R", kVarSourceRight, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_SRC_B", kVarSourceBottom, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_DST_RECT", kHeadingDestinationRectangle, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_DST_L", kVarDestLeft, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_DST_T", kVarDestTop, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_DST_R", kVarDestRight, -20, 20, 1, -1, -1, kVarOrdinary},
    {"IDS_DST_B", kVarDestBottom, -20, 20, 1, -1, -1, kVarOrdinary},
};
inline constexpr VariableDecl kClipVariablesHeading = {"IDS_CLIP_VARS", kHeadingClipVariables, 0, 0, 0, -1, -1,
                                                       kVarHeading};
inline constexpr VariableDecl kClipTimeMapperDecl = {"IDS_CLIPTIMEMAPPER", kVarClipTimeMapper, 0, 1, 0, -1, -1,
                                                     kVarOrdinary};
inline constexpr VariableDecl kPreEffectOpacityDecl = {"IDS_START_OPACITY", kVarPreEffectOpacity, -1, 1, 1, -1, -1,
                                                       kVarOrdinary};
/// An arrangement's envelope: a variable outside the set, never stored in the project file. A fresh
/// arrangement's starts with default 0; Reset gives it kEnvelopeResetDefault.
inline constexpr VariableDecl kEnvelopeDecl = {"IDS_ENVELOPE", 0, 0, 1, 0, -1, -1, kVarOrdinary};
inline constexpr double kEnvelopeResetDefault = 0.5;

/// Colour components carry their channel's colour in the panel (0x00BBGGRR).
inline constexpr std::int32_t kPanelRed = 0x0000FF;
inline constexpr std::int32_t kPanelGreen = 0x00FF00;
inline constexpr std::int32_t kPanelBlue = 0xFF0000;

/// What a text clip declares after the clip variables, in order.
inline constexpr VariableDecl kTextVariables[] = {
    {"IDS_COLOR_FG", kHeadingForegroundColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_FG_R", kVarForegroundRed, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_FG_G", kVarForegroundGreen, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_FG_B", kVarForegroundBlue, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_FG_A", kVarForegroundAlpha, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_BG", kHeadingBackgroundColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_BG_R", kVarBackgroundRed, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_BG_G", kVarBackgroundGreen, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_BG_B", kVarBackgroundBlue, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_BG_A", kVarBackgroundAlpha, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_STR_FONTVARS", kHeadingFont, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_STR_FONTSIZE", kVarFontSize, 5, 500, 32, -1, -1, kVarOrdinary},
    {"IDS_STR_FONTWEIGHT", kVarFontWeight, 0, 1, 0.5, -1, -1, kVarOrdinary},
    {"IDS_STR_ITALIC", kVarItalic, 0, 1, 0, -1, -1, kVarSwitch},
    {"IDS_STR_UNDERLINE", kVarUnderlined, 0, 1, 0, -1, -1, kVarSwitch},
    {"IDS_STR_SHADOWVARS", kHeadingShadow, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_STR_SDIST", kVarShadowDistance, 0, 1, 0.02, -1, -1, kVarOrdinary},
    {"IDS_STR_SANG", kVarShadowAngle, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_STR_SINS", kVarShadowInside, 0, 1, 0, -1, -1, kVarOrdinary},
};

/// What a gradient clip declares: four corner colours, each a heading and its components.
inline constexpr VariableDecl kGradientVariables[] = {
    {"IDS_COLOR_LT", kHeadingLeftTopColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_LT_R", kVarLeftTopRed, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_LT_G", kVarLeftTopGreen, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_LT_B", kVarLeftTopBlue, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_LT_A", kVarLeftTopAlpha, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_LB", kHeadingLeftBottomColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_LB_R", kVarLeftBottomRed, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_LB_G", kVarLeftBottomGreen, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_LB_B", kVarLeftBottomBlue, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_LB_A", kVarLeftBottomAlpha, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_RT", kHeadingRightTopColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_RT_R", kVarRightTopRed, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_RT_G", kVarRightTopGreen, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_RT_B", kVarRightTopBlue, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_RT_A", kVarRightTopAlpha, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_COLOR_RB", kHeadingRightBottomColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_RB_R", kVarRightBottomRed, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_RB_G", kVarRightBottomGreen, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_RB_B", kVarRightBottomBlue, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_RB_A", kVarRightBottomAlpha, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The colour of a colour group at time `t`: each component clamped to [0, 1], times 255, truncated;
/// 0xAARRGGBB.
std::uint32_t ColourGroupAt(const VariableSet& set, StringId red, StringId green, StringId blue, StringId alpha,
                            std::int32_t t);

}  // namespace corvex
