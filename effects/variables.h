// The declaration groups every family shares: the effect rectangle each video effect starts with, the heading
// of single-group effects, and the adjuster group of "Adjuster" and the "Adjust With" keys. Each family
// declares its own groups in its header; the project file matches saved variables by these key names.
#pragma once

#include "app/ids.h"
#include "model/variable.h"

namespace corvex {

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

/// The adjuster group: also the second half of every "Adjust With" effect.
inline constexpr VariableDecl kAdjusterVariables[] = {
    {"IDS_ADJVARS_01", kHeadingAdjusterVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ADJ_RED", kVarAdjustRed, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_GREEN", kVarAdjustGreen, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_BLUE", kVarAdjustBlue, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_ADJ_SATURATION", kVarAdjustSaturation, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_ADJ_OPACITY", kVarAdjustOpacity, -1, 1, 0, -1, -1, kVarOrdinary},
};

}  // namespace corvex
