// Compiled with the tile store's include folders: its own headers and those of
// the libraries it links are found.
#include "rip/picture_database.h"
#include "utility/pixel.h"
#include "platform/core/pixel_word.h"
