/*
 * Lists every effect type once, in menu order, with its catalogue (video or audio), its menu
 * place, whether the root arrangement's master chain offers it, the declaration groups it adds
 * after the effect rectangle, the function that makes its object and whether it does its work.
 * FindEffectType matches a type only within the chosen catalogue. CreateEffect then calls that
 * entry's maker, hands the effect its services and declares its variables: the effect rectangle
 * first for video types, then each group in slot order. DeclaredVariableCount counts by the same
 * rule, so the two must change together. The menus read the same table through EffectCatalogue.
 */
#include "effects/catalogue.h"

#include <cstddef>
#include <iterator>

#include "effects/audio.h"
#include "effects/colour.h"
#include "effects/filters.h"
#include "effects/geometry.h"
#include "effects/keys.h"
#include "effects/variables.h"
#include "model/clip.h"

namespace corvex {

namespace {

// One instantiation per effect class, each with the EffectMaker signature, so its address can sit
// in a table row. Several types share one class: MirrorEffect serves kEffectLeftSideRight and
// kEffectUpSideDown, and ColourKeyEffect serves four key types. Each object therefore receives the
// type it was made for.
template <class T>
std::unique_ptr<Effect> Make(StringId type, Clip* owner) {
  // The unique_ptr<T> converts to unique_ptr<Effect> on return. No variable is declared here;
  // CreateEffect declares them after the object exists.
  return std::make_unique<T>(type, owner);
}

// Packs up to three declaration groups into the fixed three-slot EffectGroups, and a slot left out
// stays an empty span. Groups() with no arguments therefore gives an entry that declares nothing
// beyond the effect rectangle, as both mirror rows do. Being constexpr, it can fill the constant
// table at compile time.
constexpr EffectGroups Groups(std::span<const VariableDecl> a = {}, std::span<const VariableDecl> b = {},
                              std::span<const VariableDecl> c = {}) {
  return EffectGroups{a, b, c};
}

// Named column values keep each table row readable: kVideo and kAudio fill the audio field, and
// kEverywhere and kClipsOnly fill the master field. Within one submenu, the row order is the order
// in which the menu lists its entries.
constexpr bool kVideo = false;
constexpr bool kAudio = true;
constexpr bool kEverywhere = true;  // also in the root arrangement's master chain
constexpr bool kClipsOnly = false;  // keys, the key smoother and the extra output mean nothing there
// Every row of the table carries this state, so UnfinishedEffectTypes currently returns nothing.
constexpr EffectState kDone = EffectState::kDone;
// Every type is written now; the mark stays for a new type that is listed before it does its work.
[[maybe_unused]] constexpr EffectState kStub = EffectState::kNotYetWritten;  // it still leaves the copy it is given

// clang-format off
constexpr CatalogueEntry kCatalogue[] = {
    // type                              name                                submenu                  chain   master       variables after the effect rectangle                      class                           state
    {kEffectOpacity,                     kEffectOpacity,                     kMenuBasicEffects,       kVideo, kEverywhere, Groups(kOpacityVariables),                                &Make<OpacityEffect>,           kDone},
    {kEffectAdjuster,                    kEffectAdjuster,                    kMenuBasicEffects,       kVideo, kEverywhere, Groups(kAdjusterVariables),                               &Make<AdjusterEffect>,          kDone},
    {kEffectMapper,                      kEffectMapper,                      kMenuBasicEffects,       kVideo, kEverywhere, Groups(kMapperVariables),                                 &Make<MapperEffect>,            kDone},
    {kEffectLeftSideRight,               kEffectLeftSideRight,               kMenuBasicEffects,       kVideo, kEverywhere, Groups(),                                                 &Make<MirrorEffect>,            kDone},
    {kEffectUpSideDown,                  kEffectUpSideDown,                  kMenuBasicEffects,       kVideo, kEverywhere, Groups(),                                                 &Make<MirrorEffect>,            kDone},
    {kEffectRgbKey,                      kEffectRgbKey,                      kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRgbKeyVariables),                                 &Make<ColourKeyEffect>,         kDone},
    {kEffectRgbKeyInverted,              kEffectRgbKeyInverted,              kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRgbKeyVariables),                                 &Make<ColourKeyEffect>,         kDone},
    {kEffectChromaKey,                   kEffectChromaKey,                   kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kChromaKeyVariables),                              &Make<ColourKeyEffect>,         kDone},
    {kEffectChromaKeyInverted,           kEffectChromaKeyInverted,           kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kChromaKeyVariables),                              &Make<ColourKeyEffect>,         kDone},
    {kEffectRedKey,                      kEffectRedKey,                      kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectRedKeyInverted,              kEffectRedKeyInverted,              kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectGreenKey,                    kEffectGreenKey,                    kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectGreenKeyInverted,            kEffectGreenKeyInverted,            kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectBlueKey,                     kEffectBlueKey,                     kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectBlueKeyInverted,             kEffectBlueKeyInverted,             kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectBrightnessKey,               kEffectBrightnessKey,               kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectBrightnessKeyInverted,       kEffectBrightnessKeyInverted,       kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>,     kDone},
    {kEffectRectangleKeyOutside,         kEffectRectangleKeyOutside,         kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kSizeVariables),                                   &Make<ShapeKeyEffect>,          kDone},
    {kEffectRectangleKeyInside,          kEffectRectangleKeyInside,          kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kSizeVariables),                                   &Make<ShapeKeyEffect>,          kDone},
    {kEffectCircleKey,                   kEffectCircleKey,                   kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>,          kDone},
    {kEffectCircleKeyInside,             kEffectCircleKeyInside,             kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>,          kDone},
    {kEffectOvalKeyOutside,              kEffectOvalKeyOutside,              kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>,          kDone},
    {kEffectOvalKeyInside,               kEffectOvalKeyInside,               kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>,          kDone},
    {kEffectKeySmoother,                 kEffectKeySmoother,                 kMenuConvolutionFilters, kVideo, kClipsOnly,  Groups(kMatrixVariables),                                 &Make<KeySmootherFilter>,       kDone},
    {kEffectBlur,                        kEffectBlur,                        kMenuConvolutionFilters, kVideo, kEverywhere, Groups(kMatrixVariables),                                 &Make<BlurFilter>,              kDone},
    {kEffectEdgeDetect,                  kEffectEdgeDetect,                  kMenuConvolutionFilters, kVideo, kEverywhere, Groups(kMatrixVariables),                                 &Make<EdgeDetectFilter>,        kDone},
    {kEffectRgbKeyColour,                kEffectRgbKeyColour,                kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRgbKeyVariables, kAdjusterVariables),             &Make<ColourKeyAdjusterEffect>, kDone},
    {kEffectRgbKeyColourExcluded,        kEffectRgbKeyColourExcluded,        kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRgbKeyVariables, kAdjusterVariables),             &Make<ColourKeyAdjusterEffect>, kDone},
    {kEffectChromaKeyColour,             kEffectChromaKeyColour,             kMenuAdjustWith,         kVideo, kEverywhere, Groups(kChromaKeyVariables, kAdjusterVariables),          &Make<ColourKeyAdjusterEffect>, kDone},
    {kEffectChromaKeyColourExcluded,     kEffectChromaKeyColourExcluded,     kMenuAdjustWith,         kVideo, kEverywhere, Groups(kChromaKeyVariables, kAdjusterVariables),          &Make<ColourKeyAdjusterEffect>, kDone},
    {kEffectRedColourKey,                kEffectRedColourKey,                kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectRedColourExcludedKey,        kEffectRedColourExcludedKey,        kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectGreenColourKey,              kEffectGreenColourKey,              kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectGreenColourExcluded,         kEffectGreenColourExcluded,         kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectBlueColourKey,               kEffectBlueColourKey,               kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectBlueColourExcludedKey,       kEffectBlueColourExcludedKey,       kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectAdjustBrightnessKey,         kEffectAdjustBrightnessKey,         kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectAdjustBrightnessKeyInverted, kEffectAdjustBrightnessKeyInverted, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>,       kDone},
    {kEffectRectangleInside,             kEffectRectangleInside,             kMenuAdjustWith,         kVideo, kEverywhere, Groups(kSizeVariables, kAdjusterVariables),               &Make<KeyAdjusterEffect>,       kDone},
    {kEffectRectangleOutside,            kEffectRectangleOutside,            kMenuAdjustWith,         kVideo, kEverywhere, Groups(kSizeVariables, kAdjusterVariables),               &Make<KeyAdjusterEffect>,       kDone},
    {kEffectCircleInside,                kEffectCircleInside,                kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>,       kDone},
    {kEffectCircleOutside,               kEffectCircleOutside,               kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>,       kDone},
    {kEffectOvalInside,                  kEffectOvalInside,                  kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>,       kDone},
    {kEffectOvalOutside,                 kEffectOvalOutside,                 kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>,       kDone},
    {kEffectBlendLoopHorizontal,         kEffectBlendLoopHorizontal,         kMenuPatterns,           kVideo, kEverywhere, Groups(kBlendLoopVariables),                              &Make<BlendLoopEffect>,         kDone},
    {kEffectBlendLoopVertical,           kEffectBlendLoopVertical,           kMenuPatterns,           kVideo, kEverywhere, Groups(kBlendLoopVariables),                              &Make<BlendLoopEffect>,         kDone},
    {kEffectRotateX,                     kEffectRotateX,                     kMenuPatterns,           kVideo, kEverywhere, Groups(kRotateXVariables),                                &Make<RotateScrollEffect>,      kDone},
    {kEffectRotateY,                     kEffectRotateY,                     kMenuPatterns,           kVideo, kEverywhere, Groups(kRotateYVariables),                                &Make<RotateScrollEffect>,      kDone},
    {kEffectWipe,                        kEffectWipe,                        kMenuOthers,             kVideo, kEverywhere, Groups(kWipeVariables),                                   &Make<WipeEffect>,              kDone},
    {kEffectRotator,                     kEffectRotator,                     kMenuOthers,             kVideo, kEverywhere, Groups(kRotatorVariables),                                &Make<RotatorEffect>,           kDone},
    {kEffectSquareRoot,                  kEffectSquareRoot,                  kMenuOthers,             kVideo, kEverywhere, Groups(kSquareRootVariables),                             &Make<SquareRootEffect>,        kDone},
    {kEffectBubble,                      kEffectBubble,                      kMenuOthers,             kVideo, kEverywhere, Groups(kBubbleVariables),                                 &Make<BubbleEffect>,            kDone},
    {kEffectTopLeftSinkShadow,           kEffectTopLeftSinkShadow,           kMenuFrames,             kVideo, kEverywhere, Groups(kShadowVariables),                                 &Make<SinkShadowEffect>,        kDone},
    {kEffectFrameStyle1,                 kEffectFrameStyle1,                 kMenuFrames,             kVideo, kEverywhere, Groups(kFrameColourVariables, kFrameVariables),           &Make<FrameStyleEffect>,        kDone},
    {kEffectExtraOutput,                 kEffectExtraOutput,                 kMenuTopLevel,           kVideo, kClipsOnly,  Groups(kMapperVariables, kDestinationRectangleVariables), &Make<MapperEffect>,            kDone},
    {kEffectVolumePan,                   kEffectVolumePan,                   kMenuTopLevel,           kAudio, kEverywhere, Groups(kVolumePanVariables),                              &Make<VolumePanEffect>,         kDone},
};
// clang-format on

}  // namespace

// A view over the static table, valid for the whole run with nothing to free. AddEntries walks it
// in this order, which fixes the order of entries within each submenu.
std::span<const CatalogueEntry> EffectCatalogue() {
  return kCatalogue;
}

// A linear scan that returns the first row whose type and catalogue flag both match. Asking the
// audio catalogue for a video type gives nullptr even though the type is listed; for example,
// kEffectBlur with audio true. The pointer points into the static table.
const CatalogueEntry* FindEffectType(StringId type, bool audio) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.type == type && entry.audio == audio) return &entry;
  }
  return nullptr;
}

// Collects, in table order, the types still marked kNotYetWritten. With every row marked kDone the
// vector comes back empty.
std::vector<StringId> UnfinishedEffectTypes() {
  std::vector<StringId> types;
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.state == EffectState::kNotYetWritten) types.push_back(entry.type);
  }
  return types;
}

// Counts what CreateEffect declares: the effect rectangle's declarations for video entries only,
// plus each group's size, with an empty slot adding zero. For Volume/Pan, an audio entry whose
// single group kVolumePanVariables holds three declarations (the heading, IDS_VOLUME and IDS_PAN),
// the count is 0 + 3 = 3.
int DeclaredVariableCount(const CatalogueEntry& entry) {
  std::size_t count = entry.audio ? 0 : std::size(kEffectRectangleVariables);
  for (std::span<const VariableDecl> group : entry.groups) count += group.size();
  return static_cast<int>(count);
}

// Finds the entry in the requested catalogue, makes the object through that entry's maker and
// declares its variables. An unknown type, or one from the other catalogue, returns nullptr before
// any object exists.
std::unique_ptr<TimedObject> CreateEffect(StringId type, bool audio, Clip* owner, Application* application,
                                          SurfaceManager* surfaces) {
  const CatalogueEntry* entry = FindEffectType(type, audio);
  if (!entry) return nullptr;
  std::unique_ptr<Effect> effect = entry->make(type, owner);
  // A null service leaves the effect's own one in place, because the current value is handed back
  // to SetServices. Callers may therefore supply only the services they have.
  effect->SetServices(surfaces ? surfaces : effect->Surfaces(), application ? application : effect->App());
  VariableSet& variables = effect->Variables();
  // Video effects declare the effect rectangle first, so its variables precede every group. Audio
  // effects have no effect rectangle.
  if (!audio) variables.DeclareAll(kEffectRectangleVariables);
  // Groups are declared in slot order, so a two-group row such as kEffectRgbKeyColour gets its key
  // variables before the adjuster ones. An empty slot passes a count of zero.
  for (std::span<const VariableDecl> group : entry->groups) variables.DeclareAll(group.data(), group.size());
  // The unique_ptr<Effect> converts to the TimedObject result on return, passing ownership to the
  // caller.
  return effect;
}

std::unique_ptr<TimedObject> CreateVideoEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces) {
  // The video catalogue only: the audio flag is fixed to false.
  return CreateEffect(type, false, owner, application, surfaces);
}

std::unique_ptr<TimedObject> CreateAudioEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces) {
  // The audio catalogue only, whose sole row is kEffectVolumePan.
  return CreateEffect(type, true, owner, application, surfaces);
}

}  // namespace corvex
