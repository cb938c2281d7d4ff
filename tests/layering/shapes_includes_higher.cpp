// Preprocessed with the shapes library's include folders: it stands on the
// picture model and the resources, so a header of the path selections
// (above it) must not be found.
#include "shapes/packed_shapes.h"
#include "picture/picture.h"
#include "masks/frisket.h"
