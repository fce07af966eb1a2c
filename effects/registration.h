// Hands the effects to the model: the two effect factories and the Add Effect command.
#pragma once

namespace corvex {

/// Gives the model the two factories and the Add Effect command.
void RegisterEffects();

}  // namespace corvex
