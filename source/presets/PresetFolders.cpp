#include "presets/Preset.h"
