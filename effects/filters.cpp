#include "effects/filters.h"
