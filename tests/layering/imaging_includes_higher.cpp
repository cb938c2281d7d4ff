// Preprocessed with the image-processing kernels' include folders: they stand on
// the picture model and the tile store, below the layers model and the
// effects framework, so a header of the layers model must not be found.
#include "imaging/pixel_database.h"
#include "picture/picture.h"
#include "layers/layer_tree.h"
