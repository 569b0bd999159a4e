// Placeholder until the checked file writer lands.
#include "OutputFile.h"
