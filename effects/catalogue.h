// The effect catalogue: every effect type with its menu place, the variables it declares and the function
// that makes it; the two factories and their registration with the model.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "app/ids.h"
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
// Declaration groups, in declaration order; the project file matches saved variables by these key names.

/// What every video effect declares first: the area it works on, in fractions of the picture.
inline constexpr VariableDecl kEffectRectangleVariables[] = {
    {"IDS_EFF_RECT", kHeadingEffectRectangle, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_EFF_L", kVarEffectLeft, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_EFF_T", kVarEffectTop, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_EFF_R", kVarEffectRight, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_EFF_B", kVarEffectBottom, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The heading most single-group effects start with.
inline constexpr VariableDecl kEffectVariablesHeading = {"IDS_EFFECT_VARS", kHeadingEffectVariables, 0, 0, 0, -1, -1,
                                                         kVarHeading};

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
    {"IDS_ADJVARS_01", kHeadingAdjusterVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ADJ_RED", kVarAdjustRed, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_GREEN", kVarAdjustGreen, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_BLUE", kVarAdjustBlue, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_SATURATION", kVarAdjustSaturation, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_ADJ_OPACITY", kVarAdjustOpacity, -1, 1, 0, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kMapperVariables[] = {
    {"IDS_MAPVARS_01", kHeadingMapperVariables, 0, 0, 0, -1, -1, kVarHeading},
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
    {"IDS_RGBKEYVARS", kHeadingRgbKeyVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_RED", kVarKeyRed, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_GREEN", kVarKeyGreen, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_BLUE", kVarKeyBlue, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_RED_TOLERANCE", kVarRedTolerance, 0, 1, 0.1, kPanelRed, -1, kVarOrdinary},
    {"IDS_GREEN_TOLERANCE", kVarGreenTolerance, 0, 1, 0.1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_BLUE_TOLERANCE", kVarBlueTolerance, 0, 1, 0.1, kPanelBlue, -1, kVarOrdinary},
};

/// The chroma key's colour has no panel rows: only the colour picker sets it.
inline constexpr VariableDecl kChromaKeyVariables[] = {
    {"IDS_YUVKEYVARS", kHeadingChromaKeyVariables, 0, 0, 0, -1, -1, kVarHeading},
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
    {"IDS_SIZE_01", kHeadingSizeVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_SIZE1", kVarSize1, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_SIZE2", kVarSize2, 0, 1, 0.5, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kRadiiVariables[] = {
    {"IDS_RADII_01", kHeadingRadii, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_RADIUS_1", kVarRadius1, 0, 1, 0.5, -1, -1, kVarOrdinary},
    {"IDS_RADIUS_2", kVarRadius2, 0, 1, 0.25, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kMatrixVariables[] = {
    {"IDS_MATRIXVARS_01", kHeadingMatrixVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_MATRIX_SIZE", kVarMatrixSize, 3, 32, 3, -1, -1, kVarOrdinary},
    {"IDS_EFFECT_LEVEL", kVarEffectLevel, 0, 1, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kBlendLoopVariables[] = {
    kEffectVariablesHeading,
    {"IDS_EFF_PATDIS", kVarPatternDisplacement, 0, 100, 0, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kRotateXVariables[] = {
    {"IDS_EFF_ROTX", kEffectRotateX, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ROTX_TOP_POS", kVarTopPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTX_TOP_FREQ", kVarTopFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
    {"IDS_ROTX_BOT_POS", kVarBottomPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTX_BOT_FREQ", kVarBottomFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kRotateYVariables[] = {
    {"IDS_EFF_ROTY", kEffectRotateY, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ROTY_LEF_POS", kVarLeftPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTY_LEF_FREQ", kVarLeftFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
    {"IDS_ROTY_RIT_POS", kVarRightPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTY_RIT_FREQ", kVarRightFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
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
    {"IDS_COLOR_FRAME", kHeadingFrameColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_FRAME_R", kVarFrameRed, 0, 1, 0.5, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_G", kVarFrameGreen, 0, 1, 0.5, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_B", kVarFrameBlue, 0, 1, 0.5, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_A", kVarFrameAlpha, 0, 1, 1, -1, -1, kVarOrdinary},
};

inline constexpr VariableDecl kFrameVariables[] = {
    kEffectVariablesHeading,
    {"IDS_FRAME_SIZE", kVarFrameSize, 0, 0.25, 0.1, -1, -1, kVarOrdinary},
    {"IDS_FRAME_SHADING", kVarFrameShading, -1, 1, 0, -1, -1, kVarOrdinary},
};

// ---------------------------------------------------------------------------------------------------------
// Menu places.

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
