// The brush suite's engine slots as the built-in plug-ins call them.
#include "plugins/builtin/suite_calls.h"

#include <stddef.h>

// Three thin wrappers pass their arguments to the suite's slots and return its result unchanged,
// while the rectangle read and write try a single tile call before going row by row.
int32_t builtin_set_vector_proc(const XqzBrushSuite* suite, XqzVectorProc proc, int32_t kind) {
    return xqzSetVectorProc(suite, proc, kind);
}

int32_t builtin_set_store_proc(const XqzBrushSuite* suite, XqzStoreProc proc) {
    return xqzSetStoreProc(suite, proc);
}

int32_t builtin_get_store_proc(const XqzBrushSuite* suite, XqzStoreProc* out) { return xqzGetStoreProc(suite, out); }

void builtin_read_picture_rect(const XqzPictureSuite* pictures, XqzPicture picture, int top, int left, int bottom,
                               int right, uint32_t* pixels) {
    // The bounds are narrowed to 16 bits, so each edge must fit an int16_t.
    PictureTile tile = {(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)right, {0}, pixels};
    // A tile read that answers an error also falls through to the rows, which start again from the
    // top.
    if (pictures->GetPictureTile != 0 && pictures->GetPictureTile(picture, kPictureLayerColor, &tile) == kXqzNoError)
        return;
    // With left 4, right 10 and top 10, row 12 lands at word 2 * 6 = 12.
    for (int y = top; y < bottom; ++y)
        pictures->GetPictureRow(picture, kPictureLayerColor, (int16_t)y, (int16_t)left, (int16_t)(right - left),
                                pixels + (size_t)(y - top) * (size_t)(right - left));
}

void builtin_write_picture_rect(const XqzPictureSuite* pictures, XqzPicture picture, int top, int left, int bottom,
                                int right, uint32_t* pixels) {
    PictureTile tile = {(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)right, {0}, pixels};
    // After a failed tile write every row is put again from the same pixels.
    if (pictures->PutPictureTile != 0 && pictures->PutPictureTile(picture, kPictureLayerColor, &tile) == kXqzNoError)
        return;
    for (int y = top; y < bottom; ++y)
        pictures->PutPictureRow(picture, kPictureLayerColor, (int16_t)y, (int16_t)left, (int16_t)(right - left),
                                pixels + (size_t)(y - top) * (size_t)(right - left));
}
