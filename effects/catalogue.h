// The effect catalogue: every effect type with its menu place, the variables it declares and the function
// that makes it; the two factories and their registration with the model.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "app/string_table.h"
#include "model/clip_tables.h"
#include "model/variable.h"

namespace corvex {

class Application;
class Clip;
class Effect;
class SurfaceManager;
class TimedObject;

// ---------------------------------------------------------------------------------------------------------
// Variable ids the algorithms read.

inline constexpr StringId kVarVolume = 123;
inline constexpr StringId kVarPan = 150;
inline constexpr StringId kVarEffectLevel = 74;
inline constexpr StringId kVarOpacity = 104;
inline constexpr StringId kVarSmoothing = 277;
inline constexpr StringId kVarProgress = 276;
inline constexpr StringId kVarAdjustRed = 107;
inline constexpr StringId kVarAdjustGreen = 108;
inline constexpr StringId kVarAdjustBlue = 109;
inline constexpr StringId kVarAdjustSaturation = 240;
inline constexpr StringId kVarAdjustOpacity = 110;
inline constexpr StringId kVarMapRed1 = 113;
inline constexpr StringId kVarMapRed0 = 112;
inline constexpr StringId kVarMapGreen1 = 115;
inline constexpr StringId kVarMapGreen0 = 114;
inline constexpr StringId kVarMapBlue1 = 117;
inline constexpr StringId kVarMapBlue0 = 116;
inline constexpr StringId kVarMapOpacity1 = 119;
inline constexpr StringId kVarMapOpacity0 = 118;
inline constexpr StringId kVarRadius1 = 187;
inline constexpr StringId kVarRadius2 = 188;
inline constexpr StringId kVarSize1 = 249;
inline constexpr StringId kVarSize2 = 250;
inline constexpr StringId kVarBrightness1 = 286;
inline constexpr StringId kVarBrightness2 = 287;
inline constexpr StringId kVarDistortX = 298;
inline constexpr StringId kVarDistortY = 299;
inline constexpr StringId kVarCenterX = 269;
inline constexpr StringId kVarCenterY = 270;
inline constexpr StringId kVarAngle = 267;
inline constexpr StringId kVarRotations = 268;
inline constexpr StringId kVarWipeAngle = 283;
inline constexpr StringId kVarPatternDisplacement = 441;
inline constexpr StringId kVarKeyRed = 38;
inline constexpr StringId kVarKeyGreen = 39;
inline constexpr StringId kVarKeyBlue = 40;
inline constexpr StringId kVarRedTolerance = 42;
inline constexpr StringId kVarGreenTolerance = 43;
inline constexpr StringId kVarBlueTolerance = 44;
inline constexpr StringId kVarChromaTolerance = 242;
inline constexpr StringId kVarLumaTolerance = 246;
inline constexpr StringId kVarShadowSize = 678;
inline constexpr StringId kVarFrameSize = 685;
inline constexpr StringId kVarFrameShading = 686;
inline constexpr StringId kVarMatrixSize = 73;

// ---------------------------------------------------------------------------------------------------------
// Declaration groups, in declaration order; the project file matches saved variables by these key names.

/// What every video effect declares first: the area it works on, in fractions of the picture.
inline constexpr VariableDecl kEffectRectangleVariables[] = {
    {"IDS_EFF_RECT", 424, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_EFF_L", kVarEffectLeft, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_EFF_T", kVarEffectTop, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_EFF_R", kVarEffectRight, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_EFF_B", kVarEffectBottom, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The heading most single-group effects start with.
inline constexpr VariableDecl kEffectVariablesHeading = {"IDS_EFFECT_VARS", 428, 0, 0, 0, -1, -1, kVarHeading};

inline constexpr VariableDecl kVolumePanVariables[] = {
    kEffectVariablesHeading,
    {"IDS_VOLUME", kVarVolume, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_PAN", kVarPan, -1, 1, 0, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kOpacityVariables[] = {
    kEffectVariablesHeading,
    {"IDS_OPACITY", kVarOpacity, -1, 1, 0, -1, -1, kVarOrdinary},
};

/// The adjuster group: also the second half of every "Adjust With" effect.
inline constexpr VariableDecl kAdjusterVariables[] = {
    {"IDS_ADJVARS_01", 430, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ADJ_RED", kVarAdjustRed, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_GREEN", kVarAdjustGreen, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_BLUE", kVarAdjustBlue, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_SATURATION", kVarAdjustSaturation, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_ADJ_OPACITY", kVarAdjustOpacity, -1, 1, 0, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kMapperVariables[] = {
    {"IDS_MAPVARS_01", 431, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_MAP_RED_1", kVarMapRed1, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_MAP_RED_0", kVarMapRed0, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_MAP_GREEN_1", kVarMapGreen1, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_MAP_GREEN_0", kVarMapGreen0, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_MAP_BLUE_1", kVarMapBlue1, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_MAP_BLUE_0", kVarMapBlue0, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_MAP_OPACITY_1", kVarMapOpacity1, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_MAP_OPACITY_0", kVarMapOpacity0, 0, 1, 0, -1, -1, kVarOrdinary},
};

/// The destination rectangle group of clips, which "Extra Output" declares for its second picture.
inline constexpr std::span<const VariableDecl> kDestinationRectangleVariables =
    std::span<const VariableDecl>(kRectangleVariables).subspan(5, 5);

inline constexpr VariableDecl kRgbKeyVariables[] = {
    {"IDS_RGBKEYVARS", 436, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_RED", kVarKeyRed, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_GREEN", kVarKeyGreen, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_BLUE", kVarKeyBlue, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_RED_TOLERANCE", kVarRedTolerance, 0, 1, 0.1, kPanelRed, -1, kVarOrdinary},
    {"IDS_GREEN_TOLERANCE", kVarGreenTolerance, 0, 1, 0.1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_BLUE_TOLERANCE", kVarBlueTolerance, 0, 1, 0.1, kPanelBlue, -1, kVarOrdinary},
};

/// The chroma key's colour has no panel rows: only the colour picker sets it.
inline constexpr VariableDecl kChromaKeyVariables[] = {
    {"IDS_YUVKEYVARS", 437, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_RED", kVarKeyRed, 0, 1, 0, kPanelRed, -1, kVarHidden},
    {"IDS_GREEN", kVarKeyGreen, 0, 1, 0, kPanelGreen, -1, kVarHidden},
    {"IDS_BLUE", kVarKeyBlue, 0, 1, 0, kPanelBlue, -1, kVarHidden},
    {"IDS_CHROMA_TOLERANCE", kVarChromaTolerance, 0, 1, 0.1, kPanelRed, kPanelBlue, kVarOrdinary},
    {"IDS_LUMA_TOLERANCE", kVarLumaTolerance, 0, 1, 0.1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kBrightnessVariables[] = {
    kEffectVariablesHeading,
    {"IDS_BRIGHTNESS1", kVarBrightness1, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_BRIGHTNESS2", kVarBrightness2, 0, 1, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kSizeVariables[] = {
    {"IDS_SIZE_01", 433, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_SIZE1", kVarSize1, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_SIZE2", kVarSize2, 0, 1, 0.5, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kRadiiVariables[] = {
    {"IDS_RADII_01", 432, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_RADIUS_1", kVarRadius1, 0, 1, 0.5, -1, -1, kVarOrdinary},
    {"IDS_RADIUS_2", kVarRadius2, 0, 1, 0.25, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kMatrixVariables[] = {
    {"IDS_MATRIXVARS_01", 438, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_MATRIX_SIZE", kVarMatrixSize, 3, 32, 3, -1, -1, kVarOrdinary},
    {"IDS_EFFECT_LEVEL", kVarEffectLevel, 0, 1, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kBlendLoopVariables[] = {
    kEffectVariablesHeading,
    {"IDS_EFF_PATDIS", kVarPatternDisplacement, 0, 100, 0, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kRotateXVariables[] = {
    {"IDS_EFF_ROTX", 443, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ROTX_TOP_POS", 445, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTX_TOP_FREQ", 448, 0.1, 10, 1, -1, -1, kVarOrdinary},
    {"IDS_ROTX_BOT_POS", 447, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTX_BOT_FREQ", 455, 0.1, 10, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kRotateYVariables[] = {
    {"IDS_EFF_ROTY", 449, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ROTY_LEF_POS", 451, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTY_LEF_FREQ", 454, 0.1, 10, 1, -1, -1, kVarOrdinary},
    {"IDS_ROTY_RIT_POS", 453, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTY_RIT_FREQ", 456, 0.1, 10, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kWipeVariables[] = {
    kEffectVariablesHeading,
    {"IDS_WIPEANGLE", kVarWipeAngle, 0, 360, 0, -1, -1, kVarOrdinary},
    {"IDS_PROGRESS", kVarProgress, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SMOOTHING", kVarSmoothing, 0.7, 0.99, 0.7, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kRotatorVariables[] = {
    kEffectVariablesHeading,
    {"IDS_ANGLE", kVarAngle, -360, 360, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTATIONS", kVarRotations, -100, 100, 0, -1, -1, kVarOrdinary},
    {"IDS_CENTERX", kVarCenterX, 0, 1, 0.5, -1, -1, kVarOrdinary},
    {"IDS_CENTERY", kVarCenterY, 0, 1, 0.5, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kSquareRootVariables[] = {
    kEffectVariablesHeading,
    {"IDS_DISTORTX", kVarDistortX, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_DISTORTY", kVarDistortY, -1, 1, 0, -1, -1, kVarOrdinary},
};

/// The bubble's colour is visible in the panel, unlike the chroma key's.
inline constexpr VariableDecl kBubbleVariables[] = {
    kEffectVariablesHeading,
    {"IDS_RED", kVarKeyRed, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_GREEN", kVarKeyGreen, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_BLUE", kVarKeyBlue, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
};

inline constexpr VariableDecl kShadowVariables[] = {
    kEffectVariablesHeading,
    {"IDS_SHADOW_SIZE", kVarShadowSize, 0, 1, 0.25, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kFrameColourVariables[] = {
    {"IDS_COLOR_FRAME", 680, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_FRAME_R", 681, 0, 1, 0.5, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_G", 682, 0, 1, 0.5, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_B", 683, 0, 1, 0.5, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_A", 684, 0, 1, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kFrameVariables[] = {
    kEffectVariablesHeading,
    {"IDS_FRAME_SIZE", kVarFrameSize, 0, 0.25, 0.1, -1, -1, kVarOrdinary},
    {"IDS_FRAME_SHADING", kVarFrameShading, -1, 1, 0, -1, -1, kVarOrdinary},
};

// ---------------------------------------------------------------------------------------------------------
// Menu places.

/// Submenu headings of the Add Video Effect menu, which are string ids as well.
inline constexpr StringId kMenuBasicEffects = 105;
inline constexpr StringId kMenuKeyEffects = 75;
inline constexpr StringId kMenuConvolutionFilters = 77;
inline constexpr StringId kMenuAdjustWith = 251;
inline constexpr StringId kMenuPatterns = 442;
inline constexpr StringId kMenuOthers = 271;
inline constexpr StringId kMenuFrames = 675;
/// The place of the entries after the separator at the end of the video menu (and of audio entries).
inline constexpr StringId kMenuTopLevel = 0;

/// One submenu of the Add Video Effect menu: its heading and the submenu it lies in (kMenuTopLevel for the
/// menu itself).
struct EffectSubmenu {
  StringId heading;
  StringId parent;
};
/// The submenus in menu order; a nested submenu follows the entries of its parent.
inline constexpr EffectSubmenu kVideoEffectSubmenus[] = {
    {kMenuBasicEffects, kMenuTopLevel}, {kMenuKeyEffects, kMenuTopLevel}, {kMenuConvolutionFilters, kMenuTopLevel},
    {kMenuAdjustWith, kMenuTopLevel},   {kMenuPatterns, kMenuTopLevel},   {kMenuOthers, kMenuTopLevel},
    {kMenuFrames, kMenuOthers},
};

// ---------------------------------------------------------------------------------------------------------
// The catalogue.

/// Makes an effect object of a catalogue type; the catalogue then declares its variables.
using EffectMaker = std::unique_ptr<Effect> (*)(StringId type, Clip* owner);

/// Declaration groups an effect declares after its effect rectangle, in order; unused slots are empty.
using EffectGroups = std::array<std::span<const VariableDecl>, 3>;

/// One effect type.
struct CatalogueEntry {
  StringId type;     ///< also the effect's identity in the project file
  StringId name;     ///< the menu label
  StringId submenu;  ///< where the Add menu offers it
  bool audio;        ///< in the audio chain (no effect rectangle) rather than the video chain
  bool master;       ///< also offered for the root arrangement's master chain
  EffectGroups groups;
  EffectMaker make;
};

/// Every effect type in menu order.
std::span<const CatalogueEntry> EffectCatalogue();
/// The entry of `type` in the video or the audio catalogue; nullptr when that catalogue lacks it.
const CatalogueEntry* FindEffectType(StringId type, bool audio);
/// How many variables an effect of the entry declares (effect rectangle included for video effects).
int DeclaredVariableCount(const CatalogueEntry& entry);

/// A new effect of a video type, its variables declared, owner and services set; nullptr for other types.
std::unique_ptr<TimedObject> CreateVideoEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces);
/// A new effect of an audio type ("Volume/Pan"); nullptr for other types.
std::unique_ptr<TimedObject> CreateAudioEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces);

/// Gives the model the two factories and the Add Effect command.
void RegisterEffects();

}  // namespace corvex
