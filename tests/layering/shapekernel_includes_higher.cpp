// Preprocessed with the shape kernel's include folders: the kernel stands on the
// utility library only, so a header of the tile store must not be found.
#include "shapekernel/scan_converter.h"
#include "utility/fixed_vector.h"
#include "rip/picture_database.h"
