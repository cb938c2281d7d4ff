// Bringing pictures into being and taking them away: new document canvases,
// off-screen scrap layers, floating layers for a rectangle of a canvas, the
// current document made ready to re-read its file, and disposal. Sizes are
// given height first.
#pragma once

#include "picture/canvas.h"

namespace Zantiq::Orvella::Picture {

// Largest height or width of a document.
constexpr int kMaxDocumentSide = 16382;
// Border a floating layer's frame keeps around its content by default.
constexpr int kFloatingBorder = 50;

canvas* make_picture(short height, short width, const TKvoStringUTF8& path, unsigned int fill,
                     bool wait_cursor, bool colour_managed);
// As make_picture; a `db` holding a database is shared instead of making one.
canvas* make_picture_givendb(short height, short width, const TKvoStringUTF8& path,
                             picture_database db, unsigned int fill, bool wait_cursor,
                             bool colour_managed);
layer* make_picture_scrap(short height, short width, unsigned int fill, bool wait_cursor);
layer* make_picture_scrap(layer* target, short height, short width, unsigned int fill,
                          bool wait_cursor);
layer* make_floating_picture(canvas* c, Rect* r, unsigned int fill, bool use_given_frame,
                             int offset_h, int offset_v, bool wait_cursor);
canvas* revert_picture(short height, short width, bool reset);
void dispose_picture(picture* p);
void dispose_picture_scrap(picture* p);
// After two pictures exchanged databases: every resident tile points back at it.
void database_new_picture(picture_database db, picture* holder);

} // namespace Zantiq::Orvella::Picture
