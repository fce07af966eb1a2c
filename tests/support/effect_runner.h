// Runs one video effect of the catalogue on small test pictures, with chosen variable values at time 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "effects/catalogue.h"
#include "effects/effect.h"
#include "tests/support/surface_builders.h"

namespace corvex::test {

using Values = std::initializer_list<std::pair<StringId, double>>;

/// A new effect of `type` with a key at time 0 for each of `values`.
inline std::unique_ptr<Effect> MakeEffect(StringId type, Values values = {}) {
  auto made = CreateVideoEffect(type, nullptr, nullptr, nullptr);
  auto* effect = dynamic_cast<Effect*>(made.get());
  if (!effect) return nullptr;
  made.release();
  for (const auto& [id, value] : values) effect->Variables().SetKey(id, 0, value);
  return std::unique_ptr<Effect>(effect);
}

/// Runs an effect of `type` on a copy of `pixels` (rows of `width`) over the area, both surfaces starting
/// with the same picture as the compositor hands them; the destination's pixels afterwards.
inline std::vector<std::uint32_t> RunEffect(StringId type, int width, const std::vector<std::uint32_t>& pixels,
                                            const Rect& area, Values values = {}) {
  auto effect = MakeEffect(type, values);
  auto source = SurfaceOf(width, pixels);
  auto destination = SurfaceOf(width, pixels);
  const int done = effect->Process(source.get(), destination.get(), area.left, area.top, area.right, area.bottom);
  if (done != 1) return {};
  return PixelsOf(*destination);
}

/// `count` pixels of random colour and alpha from `seed`; `transparent_share` of them get alpha 0.
inline std::vector<std::uint32_t> RandomPixels(std::size_t count, std::uint32_t seed, double transparent_share = 0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> share(0, 1);
  std::vector<std::uint32_t> pixels(count);
  for (std::uint32_t& p : pixels) {
    p = static_cast<std::uint32_t>(random());
    if (share(random) < transparent_share) p &= 0x00FFFFFFu;
  }
  return pixels;
}

}  // namespace corvex::test
