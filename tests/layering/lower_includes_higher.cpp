// Compiled with the tile store's include folders: the picture model stands above
// the tile store, so this include must not be found.
#include "picture/picture.h"
