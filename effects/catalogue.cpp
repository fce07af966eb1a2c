#include "effects/catalogue.h"

#include "effects/audio.h"
#include "effects/colour.h"
#include "effects/filters.h"
#include "effects/geometry.h"
#include "effects/keys.h"
#include "model/clip.h"
#include "model/media_parts.h"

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
    // type name submenu                chain   master       variables after the effect rectangle          class
    {103, 103, kMenuBasicEffects,       kVideo, kEverywhere, Groups(kOpacityVariables),                    &Make<OpacityEffect>},
    {106, 106, kMenuBasicEffects,       kVideo, kEverywhere, Groups(kAdjusterVariables),                   &Make<AdjusterEffect>},
    {111, 111, kMenuBasicEffects,       kVideo, kEverywhere, Groups(kMapperVariables),                     &Make<MapperEffect>},
    {300, 300, kMenuBasicEffects,       kVideo, kEverywhere, Groups(),                                     &Make<MirrorEffect>},
    {301, 301, kMenuBasicEffects,       kVideo, kEverywhere, Groups(),                                     &Make<MirrorEffect>},
    {28,  28,  kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRgbKeyVariables),                     &Make<ColourKeyEffect>},
    {130, 130, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRgbKeyVariables),                     &Make<ColourKeyEffect>},
    {29,  29,  kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kChromaKeyVariables),                  &Make<ColourKeyEffect>},
    {131, 131, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kChromaKeyVariables),                  &Make<ColourKeyEffect>},
    {546, 546, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {547, 547, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {30,  30,  kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {288, 288, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {548, 548, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {549, 549, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {31,  31,  kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {289, 289, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kBrightnessVariables),                 &Make<BrightnessKeyEffect>},
    {247, 247, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kSizeVariables),                       &Make<ShapeKeyEffect>},
    {248, 248, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kSizeVariables),                       &Make<ShapeKeyEffect>},
    {181, 181, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                      &Make<ShapeKeyEffect>},
    {241, 241, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                      &Make<ShapeKeyEffect>},
    {244, 244, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                      &Make<ShapeKeyEffect>},
    {243, 243, kMenuKeyEffects,         kVideo, kClipsOnly,  Groups(kRadiiVariables),                      &Make<ShapeKeyEffect>},
    {78,  78,  kMenuConvolutionFilters, kVideo, kClipsOnly,  Groups(kMatrixVariables),                     &Make<KeySmootherFilter>},
    {149, 149, kMenuConvolutionFilters, kVideo, kEverywhere, Groups(kMatrixVariables),                     &Make<BlurFilter>},
    {72,  72,  kMenuConvolutionFilters, kVideo, kEverywhere, Groups(kMatrixVariables),                     &Make<EdgeDetectFilter>},
    {252, 252, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRgbKeyVariables, kAdjusterVariables),     &Make<ColourKeyAdjusterEffect>},
    {253, 253, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRgbKeyVariables, kAdjusterVariables),     &Make<ColourKeyAdjusterEffect>},
    {254, 254, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kChromaKeyVariables, kAdjusterVariables),  &Make<ColourKeyAdjusterEffect>},
    {255, 255, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kChromaKeyVariables, kAdjusterVariables),  &Make<ColourKeyAdjusterEffect>},
    {550, 550, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {551, 551, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {290, 290, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {291, 291, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {552, 552, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {553, 553, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {292, 292, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {293, 293, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kBrightnessVariables, kAdjusterVariables), &Make<KeyAdjusterEffect>},
    {260, 260, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kSizeVariables, kAdjusterVariables),       &Make<KeyAdjusterEffect>},
    {261, 261, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kSizeVariables, kAdjusterVariables),       &Make<KeyAdjusterEffect>},
    {256, 256, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),      &Make<KeyAdjusterEffect>},
    {257, 257, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),      &Make<KeyAdjusterEffect>},
    {258, 258, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),      &Make<KeyAdjusterEffect>},
    {259, 259, kMenuAdjustWith,         kVideo, kEverywhere, Groups(kRadiiVariables, kAdjusterVariables),      &Make<KeyAdjusterEffect>},
    {439, 439, kMenuPatterns,           kVideo, kEverywhere, Groups(kBlendLoopVariables),                  &Make<BlendLoopEffect>},
    {440, 440, kMenuPatterns,           kVideo, kEverywhere, Groups(kBlendLoopVariables),                  &Make<BlendLoopEffect>},
    {443, 443, kMenuPatterns,           kVideo, kEverywhere, Groups(kRotateXVariables),                    &Make<RotateScrollEffect>},
    {449, 449, kMenuPatterns,           kVideo, kEverywhere, Groups(kRotateYVariables),                    &Make<RotateScrollEffect>},
    {282, 282, kMenuOthers,             kVideo, kEverywhere, Groups(kWipeVariables),                       &Make<WipeEffect>},
    {266, 266, kMenuOthers,             kVideo, kEverywhere, Groups(kRotatorVariables),                    &Make<RotatorEffect>},
    {297, 297, kMenuOthers,             kVideo, kEverywhere, Groups(kSquareRootVariables),                 &Make<SquareRootEffect>},
    {419, 419, kMenuOthers,             kVideo, kEverywhere, Groups(kBubbleVariables),                     &Make<BubbleEffect>},
    {676, 676, kMenuFrames,             kVideo, kEverywhere, Groups(kShadowVariables),                     &Make<SinkShadowEffect>},
    {679, 679, kMenuFrames,             kVideo, kEverywhere, Groups(kFrameColourVariables, kFrameVariables), &Make<FrameStyleEffect>},
    {182, 182, kMenuTopLevel,           kVideo, kClipsOnly,  Groups(kMapperVariables, kDestinationRectangleVariables), &Make<MapperEffect>},
    {142, 142, kMenuTopLevel,           kAudio, kEverywhere, Groups(kVolumePanVariables),                  &Make<VolumePanEffect>},
};
// clang-format on

std::unique_ptr<TimedObject> Create(StringId type, bool audio, Clip* owner, Application* application,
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

std::unique_ptr<TimedObject> CreateVideoEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces) {
  return Create(type, false, owner, application, surfaces);
}

std::unique_ptr<TimedObject> CreateAudioEffect(StringId type, Clip* owner, Application* application,
                                               SurfaceManager* surfaces) {
  return Create(type, true, owner, application, surfaces);
}

void RegisterEffects() {
  ModelFactories& factories = Factories();
  factories.video_effect = &CreateVideoEffect;
  factories.audio_effect = &CreateAudioEffect;
}

}  // namespace corvex
