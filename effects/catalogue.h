// The effect catalogue: every effect type with its menu place, the variables it declares and the function
// that makes it, and the two factories built on it. It sits on top of the effect families.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "app/ids.h"
#include "app/string_table.h"
#include "model/variable.h"

namespace corvex {

class Application;
class Clip;
class Effect;
class SurfaceManager;
class TimedObject;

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

/// Whether an effect type does its work yet; one not yet written leaves the picture (or the sound) as it came.
enum class EffectState { kDone, kNotYetWritten };

/// One effect type.
struct CatalogueEntry {
  StringId type;        ///< also the effect's identity in the project file
  StringId name;        ///< the menu label
  StringId submenu;     ///< where the Add menu offers it
  bool audio;           ///< in the audio chain (no effect rectangle) rather than the video chain
  bool master;          ///< also offered for the root arrangement's master chain
  EffectGroups groups;  ///< what it declares after the effect rectangle
  EffectMaker make;     ///< makes its object
  EffectState state;    ///< whether it does its work yet
};

/// Every effect type in menu order.
std::span<const CatalogueEntry> EffectCatalogue();
/// The entry of `type` in the video or the audio catalogue; nullptr when that catalogue lacks it.
const CatalogueEntry* FindEffectType(StringId type, bool audio);
/// The types whose effects do not do their work yet, in catalogue order.
std::vector<StringId> UnfinishedEffectTypes();
/// How many variables an effect of the entry declares (effect rectangle included for video effects).
int DeclaredVariableCount(const CatalogueEntry& entry);

/// A new effect of a type of the video (or, with `audio`, the audio) catalogue, its variables declared,
/// owner and services set; nullptr for other types.
std::unique_ptr<TimedObject> CreateEffect(StringId type, bool audio, Clip* owner, Application* application,
                                          SurfaceManager* surfaces);
/// A new effect of a video type; nullptr for other types. The model's video effect factory.
std::unique_ptr<TimedObject> CreateVideoEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces);
/// A new effect of an audio type ("Volume/Pan"); nullptr for other types. The model's audio effect factory.
std::unique_ptr<TimedObject> CreateAudioEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces);

}  // namespace corvex
