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

template <class T>
std::unique_ptr<Effect> Make(StringId type, Clip* owner) {
  return std::make_unique<T>(type, owner);
}

constexpr EffectGroups Groups(std::span<const VariableDecl> a = {}, std::span<const VariableDecl> b = {},
                              std::span<const VariableDecl> c = {}) {
  return EffectGroups{a, b, c};
}

constexpr bool kVideo = false;
constexpr bool kAudio = true;
constexpr bool kEverywhere = true;  // also in the root arrangement's master chain
constexpr bool kClipsOnly = false;  // keys, the key smoother and the extra output mean nothing there

// clang-format off
constexpr CatalogueEntry kCatalogue[] = {
    // type                                name                                submenu                  chain   master       variables after the effect rectangle                      class
    {kEffectOpacity,                     kEffectOpacity,                     kMenuBasicEffects,       kVideo, kEverywhere, Groups(kOpacityVariables),                                &Make<OpacityEffect>},
    {kEffectAdjuster,                    kEffectAdjuster,                    kMenuBasicEffects,       kVideo, kEverywhere, Groups(kAdjusterVariables),                               &Make<AdjusterEffect>},
    {kEffectMapper,                      kEffectMapper,                      kMenuBasicEffects,       kVideo, kEverywhere, Groups(kMapperVariables),                                 &Make<MapperEffect>},
    {kEffectLeftSideRight,               kEffectLeftSideRight,               kMenuBasicEffects,       kVideo, kEverywhere, Groups(),                                                 &Make<MirrorEffect>},
    {kEffectUpSideDown,                  kEffectUpSideDown,                  kMenuBasicEffects,       kVideo, kEverywhere, Groups(),                                                 &Make<MirrorEffect>},
    {kEffectRgbKey,                      kEffectRgbKey,                      kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRgbKeyVariables),                                 &Make<ColourKeyEffect>},
    {kEffectRgbKeyInverted,              kEffectRgbKeyInverted,              kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRgbKeyVariables),                                 &Make<ColourKeyEffect>},
    {kEffectChromaKey,                   kEffectChromaKey,                   kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kChromaKeyVariables),                              &Make<ColourKeyEffect>},
    {kEffectChromaKeyInverted,           kEffectChromaKeyInverted,           kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kChromaKeyVariables),                              &Make<ColourKeyEffect>},
    {kEffectRedKey,                      kEffectRedKey,                      kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectRedKeyInverted,              kEffectRedKeyInverted,              kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectGreenKey,                    kEffectGreenKey,                    kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectGreenKeyInverted,            kEffectGreenKeyInverted,            kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectBlueKey,                     kEffectBlueKey,                     kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectBlueKeyInverted,             kEffectBlueKeyInverted,             kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectBrightnessKey,               kEffectBrightnessKey,               kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectBrightnessKeyInverted,       kEffectBrightnessKeyInverted,       kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                             &Make<BrightnessKeyEffect>},
    {kEffectRectangleKeyOutside,         kEffectRectangleKeyOutside,         kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kSizeVariables),                                   &Make<ShapeKeyEffect>},
    {kEffectRectangleKeyInside,          kEffectRectangleKeyInside,          kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kSizeVariables),                                   &Make<ShapeKeyEffect>},
    {kEffectCircleKey,                   kEffectCircleKey,                   kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>},
    {kEffectCircleKeyInside,             kEffectCircleKeyInside,             kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>},
    {kEffectOvalKeyOutside,              kEffectOvalKeyOutside,              kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>},
    {kEffectOvalKeyInside,               kEffectOvalKeyInside,               kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                                  &Make<ShapeKeyEffect>},
    {kEffectKeySmoother,                 kEffectKeySmoother,                 kMenuConvolutionFilters, kVideo, kClipsOnly,  Groups(kMatrixVariables),                                 &Make<KeySmootherFilter>},
    {kEffectBlur,                        kEffectBlur,                        kMenuConvolutionFilters, kVideo, kEverywhere, Groups(kMatrixVariables),                                 &Make<BlurFilter>},
    {kEffectEdgeDetect,                  kEffectEdgeDetect,                  kMenuConvolutionFilters, kVideo, kEverywhere, Groups(kMatrixVariables),                                 &Make<EdgeDetectFilter>},
    {kEffectRgbKeyColour,                kEffectRgbKeyColour,                kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRgbKeyVariables, kAdjusterVariables),             &Make<ColourKeyAdjusterEffect>},
    {kEffectRgbKeyColourExcluded,        kEffectRgbKeyColourExcluded,        kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRgbKeyVariables, kAdjusterVariables),             &Make<ColourKeyAdjusterEffect>},
    {kEffectChromaKeyColour,             kEffectChromaKeyColour,             kMenuAdjustWith,         kVideo, kEverywhere, Groups(kChromaKeyVariables, kAdjusterVariables),          &Make<ColourKeyAdjusterEffect>},
    {kEffectChromaKeyColourExcluded,     kEffectChromaKeyColourExcluded,     kMenuAdjustWith,         kVideo, kEverywhere, Groups(kChromaKeyVariables, kAdjusterVariables),          &Make<ColourKeyAdjusterEffect>},
    {kEffectRedColourKey,                kEffectRedColourKey,                kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectRedColourExcludedKey,        kEffectRedColourExcludedKey,        kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectGreenColourKey,              kEffectGreenColourKey,              kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectGreenColourExcluded,         kEffectGreenColourExcluded,         kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectBlueColourKey,               kEffectBlueColourKey,               kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectBlueColourExcludedKey,       kEffectBlueColourExcludedKey,       kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectAdjustBrightnessKey,         kEffectAdjustBrightnessKey,         kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectAdjustBrightnessKeyInverted, kEffectAdjustBrightnessKeyInverted, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables),         &Make<KeyAdjusterEffect>},
    {kEffectRectangleInside,             kEffectRectangleInside,             kMenuAdjustWith,         kVideo, kEverywhere, Groups(kSizeVariables, kAdjusterVariables),               &Make<KeyAdjusterEffect>},
    {kEffectRectangleOutside,            kEffectRectangleOutside,            kMenuAdjustWith,         kVideo, kEverywhere, Groups(kSizeVariables, kAdjusterVariables),               &Make<KeyAdjusterEffect>},
    {kEffectCircleInside,                kEffectCircleInside,                kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>},
    {kEffectCircleOutside,               kEffectCircleOutside,               kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>},
    {kEffectOvalInside,                  kEffectOvalInside,                  kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>},
    {kEffectOvalOutside,                 kEffectOvalOutside,                 kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),              &Make<KeyAdjusterEffect>},
    {kEffectBlendLoopHorizontal,         kEffectBlendLoopHorizontal,         kMenuPatterns,           kVideo, kEverywhere, Groups(kBlendLoopVariables),                              &Make<BlendLoopEffect>},
    {kEffectBlendLoopVertical,           kEffectBlendLoopVertical,           kMenuPatterns,           kVideo, kEverywhere, Groups(kBlendLoopVariables),                              &Make<BlendLoopEffect>},
    {kEffectRotateX,                     kEffectRotateX,                     kMenuPatterns,           kVideo, kEverywhere, Groups(kRotateXVariables),                                &Make<RotateScrollEffect>},
    {kEffectRotateY,                     kEffectRotateY,                     kMenuPatterns,           kVideo, kEverywhere, Groups(kRotateYVariables),                                &Make<RotateScrollEffect>},
    {kEffectWipe,                        kEffectWipe,                        kMenuOthers,             kVideo, kEverywhere, Groups(kWipeVariables),                                   &Make<WipeEffect>},
    {kEffectRotator,                     kEffectRotator,                     kMenuOthers,             kVideo, kEverywhere, Groups(kRotatorVariables),                                &Make<RotatorEffect>},
    {kEffectSquareRoot,                  kEffectSquareRoot,                  kMenuOthers,             kVideo, kEverywhere, Groups(kSquareRootVariables),                             &Make<SquareRootEffect>},
    {kEffectBubble,                      kEffectBubble,                      kMenuOthers,             kVideo, kEverywhere, Groups(kBubbleVariables),                                 &Make<BubbleEffect>},
    {kEffectTopLeftSinkShadow,           kEffectTopLeftSinkShadow,           kMenuFrames,             kVideo, kEverywhere, Groups(kShadowVariables),                                 &Make<SinkShadowEffect>},
    {kEffectFrameStyle1,                 kEffectFrameStyle1,                 kMenuFrames,             kVideo, kEverywhere, Groups(kFrameColourVariables, kFrameVariables),           &Make<FrameStyleEffect>},
    {kEffectExtraOutput,                 kEffectExtraOutput,                 kMenuTopLevel,           kVideo, kClipsOnly,  Groups(kMapperVariables, kDestinationRectangleVariables), &Make<MapperEffect>},
    {kEffectVolumePan,                   kEffectVolumePan,                   kMenuTopLevel,           kAudio, kEverywhere, Groups(kVolumePanVariables),                              &Make<VolumePanEffect>},
};
// clang-format on

}  // namespace

std::span<const CatalogueEntry> EffectCatalogue() {
  return kCatalogue;
}

const CatalogueEntry* FindEffectType(StringId type, bool audio) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.type == type && entry.audio == audio) return &entry;
  }
  return nullptr;
}

int DeclaredVariableCount(const CatalogueEntry& entry) {
  std::size_t count = entry.audio ? 0 : std::size(kEffectRectangleVariables);
  for (std::span<const VariableDecl> group : entry.groups) count += group.size();
  return static_cast<int>(count);
}

std::unique_ptr<TimedObject> CreateEffect(StringId type, bool audio, Clip* owner, Application* application,
                                          SurfaceManager* surfaces) {
  const CatalogueEntry* entry = FindEffectType(type, audio);
  if (!entry) return nullptr;
  std::unique_ptr<Effect> effect = entry->make(type, owner);
  effect->SetServices(surfaces ? surfaces : effect->Surfaces(), application ? application : effect->App());
  VariableSet& variables = effect->Variables();
  if (!audio) variables.DeclareAll(kEffectRectangleVariables);
  for (std::span<const VariableDecl> group : entry->groups) variables.DeclareAll(group.data(), group.size());
  return effect;
}

std::unique_ptr<TimedObject> CreateVideoEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces) {
  return CreateEffect(type, false, owner, application, surfaces);
}

std::unique_ptr<TimedObject> CreateAudioEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces) {
  return CreateEffect(type, true, owner, application, surfaces);
}

}  // namespace corvex
