// The defaults of the neighbour interfaces that need the picture classes.
#include "picture/neighbours.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"

bool ILayersModel::pb_get_composited(canvas* c, int row, int column, int count,
                                     unsigned int* dst) {
    if (c == nullptr || !c->pixel_db.valid() || !emptyqueue(&c->children)) return false;
    if (row < 0 || row >= c->height || column < 0 || count < 0 || column + count > c->width)
        return false;
    return tile_store::get_row(c->pixel_db.get(), row, column, count, dst);
}

bool IGuideTools::perspective_guides_visible(const canvas& c) {
    return c.perspective_guides.enabled;
}
