// Puts the layers together: the model's factories and the worker's jobs are filled from the media,
// effects and rendering layers. Called once at start, before a project is made or loaded.
#pragma once

namespace corvex {

/// Installs the generators, the effect catalogue, the picture loader, the players' media opener and
/// the worker's preview and playback jobs.
void RegisterRenderers();

}  // namespace corvex
