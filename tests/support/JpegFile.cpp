// Placeholder until the JPEG reader lands.
#include "JpegFile.h"
