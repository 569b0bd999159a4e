// Placeholder until the libjpeg encoder lands.
#include "JpegImage.h"
