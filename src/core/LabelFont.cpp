// Placeholder until the FreeType renderer lands.
#include "LabelFont.h"
