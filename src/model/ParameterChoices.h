#pragma once

// The choice parameters' items as enumerators, with their conversions from
// and to the plain value. One definition, shared with the engine.
#include "dsp/Choices.h"
