// filters effects: filled in below.
#include "effects/effect.h"
