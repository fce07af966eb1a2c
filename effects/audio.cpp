#include "effects/audio.h"
