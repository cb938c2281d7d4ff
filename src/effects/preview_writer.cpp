// The preview writer: the visible area of the source, the starting image of a
// pass, the end of a pass into the display buffer, panning and the pixel query.
#include "effects/preview_writer.h"

#include <algorithm>
#include <new>

#include "effects/effects_services.h"
#include "layers/layers_model.h"
#include "layers/row_composite.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The colour of frame cells that no source pixel covers and of rows that can't be read; its top
// byte stays 0.
constexpr uint32_t kWhite = 0x00FFFFFFu;
// A row of the frame is 4 x width bytes held in 16 bits.
constexpr int kWidestFrame = 8191;

// The database of the mask being edited (entry kinds 2 to 4), or null.
RIP::IPictureDatabase* PreviewMaskDatabase(Picture::canvas* c) {
    if (c == nullptr || c->current_mask == nullptr) return nullptr;
    const mask_entry* entry = c->current_mask;
    if (entry->type < mask_channel || entry->type > mask_layer_mask || entry->mask == nullptr) return nullptr;
    return entry->mask->database.valid() ? entry->mask->database.get() : nullptr;
}

// Null when no layers model is installed, so each caller needs its own way on: writeStart and load
// leave white, writeEnd shows the work map as it is.
Layers::RowCompositor* Compositor() {
    Layers::LayersModel* model = Layers::installed_model();
    return model != nullptr ? &model->rows() : nullptr;
}

// Whitens the half-open range from `from` to `to`; an empty or reversed range writes nothing.
void Pad(uint32_t* row, int from, int to) {
    if (from < to) std::fill(row + from, row + to, kWhite);
}

} // namespace

// The free functions at the end of the file all reach their state through here, so both families
// of entry points share one picture, one offset and one pair of maps.
PreviewWriter& preview_writer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return effects_services().parts.held<PreviewWriter>();
}

// Sizes both maps to the frame and whitens them. A frame that is empty or too wide is refused
// before either map is touched.
bool PreviewWriter::allocate(const Rect& frame) {
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    if (fw <= 0 || fh <= 0 || fw > kWidestFrame) return false;
    try {
        mDisplay.words.assign(size_t(fw) * size_t(fh), kWhite);
        mWork.words.assign(size_t(fw) * size_t(fh), kWhite);
    } catch (const std::bad_alloc&) {
        // The first assign may have succeeded when the second threw, so both maps are dropped and
        // never differ in size.
        mDisplay = PreviewPixels{};
        mWork = PreviewPixels{};
        return false;
    }
    mDisplay.width = mWork.width = fw;
    mDisplay.height = mWork.height = fh;
    return true;
}

// Sets the geometry of a preview and resets its state, without touching the maps; the callers
// allocate first.
void PreviewWriter::start(Picture::picture* p, const Rect& source, const Rect& frame, bool modmask, bool colorMask) {
    mFrame = frame;
    mModmask = modmask;
    mColorMask = colorMask;
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    // A source larger than the frame starts centred: 1000 wide in a frame of 200 gives 500 - 100 =
    // 400, so columns 400 to 599 show. A smaller one starts at offset 0.
    mXoff = short(sw < fw ? 0 : sw / 2 - fw / 2);
    mYoff = short(sh < fh ? 0 : sh / 2 - fh / 2);
    mError = false;
    mPicture = p;
    mSource = source;
    mComponent = 3;
    mGetsDropper = false;
}

// A null picture counts as success here: the geometry is taken but no maps are allocated. With
// `wholePic` the picture is remembered for clipRect before anything can fail, and later calls
// without the flag keep it.
bool PreviewWriter::initPixBuf(Picture::picture* p, const Rect& source, const Rect& frame, bool modmask, bool colorMask,
                               bool wholePic) {
    if (wholePic) mWholePicture = p;
    if (p == nullptr) {
        start(nullptr, source, frame, modmask, colorMask);
        return true;
    }
    if (!allocate(frame)) {
        mPicture = nullptr;
        return false;
    }
    start(p, source, frame, modmask, colorMask);
    return true;
}

bool PreviewWriter::initClassic(Picture::picture* p, const Rect& source, const Rect& frame, bool modmask, bool colorMask) {
    // The classic entry points need both maps at the frame's size: they are
    // installed here, and a preview that can't have them is not started.
    if (p == nullptr || !allocate(frame)) {
        mPicture = nullptr;
        return false;
    }
    start(p, source, frame, modmask, colorMask);
    return true;
}

uint32_t* PreviewWriter::frontBuffer() { return active() ? mDisplay.base() : nullptr; }

// Drops the maps, so pointers from frontBuffer or writeStart are dead afterwards. A second call
// does nothing; the frame, offset and whole picture are kept.
void PreviewWriter::termPixBuf() {
    if (mPicture == nullptr) return;
    mDisplay = PreviewPixels{};
    mWork = PreviewPixels{};
    mPicture = nullptr;
}

// The part of the source the frame shows, in the source's coordinates. This also corrects mXoff
// and mYoff, so the offset is within bounds after every call.
Rect PreviewWriter::visible(short* vwOut, short* vhOut) {
    const short fw = short(mFrame.right - mFrame.left), fh = short(mFrame.bottom - mFrame.top);
    const short sw = short(mSource.right - mSource.left), sh = short(mSource.bottom - mSource.top);
    const short vw = std::min(fw, sw), vh = std::min(fh, sh);
    // The far edge is held first and zero last. With a source of 0 to 1000, a frame of 200 and an
    // offset of 900, 1100 passes the edge and the offset becomes 800. A source narrower than the
    // frame ends at offset 0.
    if (mSource.left + vw + mXoff > mSource.right) mXoff = short(mSource.right - (mSource.left + vw));
    if (mXoff < 0) mXoff = 0;
    if (mSource.top + vh + mYoff > mSource.bottom) mYoff = short(mSource.bottom - (mSource.top + vh));
    if (mYoff < 0) mYoff = 0;
    if (vwOut) *vwOut = std::max<short>(vw, 0);
    if (vhOut) *vhOut = std::max<short>(vh, 0);
    return Rect{short(mSource.top + mYoff), short(mSource.left + mXoff), short(mSource.top + mYoff + vh),
                short(mSource.left + mXoff + vw)};
}

// Shifts a rectangle from the picture's coordinates to the canvas's; the canvas itself needs no
// shift.
Rect PreviewWriter::onCanvas(const Rect& s) const {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (mPicture == nullptr || mPicture == c) return s;
    return Rect{short(s.top + mPicture->v), short(s.left + mPicture->h), short(s.bottom + mPicture->v),
                short(s.right + mPicture->h)};
}

// Fills the work map with the starting image and returns its base for the caller to write over,
// until writeEnd takes the result. It also sets mRowLength, which writeNextScan and writeEnd rely
// on, so it must run before them.
uint32_t* PreviewWriter::writeStart() {
    if (!active()) return nullptr;
    mRowLength = short(mWork.width);
    short vw = 0, vh = 0;
    const Rect s = visible(&vw, &vh);
    const Rect r = onCanvas(s);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    uint32_t* row = mWork.base();
    // Only vw by vh pixels are read below, so this keeps the rest of the frame white when the
    // source is smaller.
    std::fill(mWork.words.begin(), mWork.words.end(), kWhite);
    if (mColorMask) {
        if (Layers::RowCompositor* rows = Compositor(); rows != nullptr && c != nullptr) {
            rows->composite_start();
            for (int y = 0; y < vh; ++y)
                if (!rows->pb_get_composited_extended(c, r.top + y, r.left, vw, row + size_t(y) * mRowLength))
                    Pad(row + size_t(y) * mRowLength, 0, vw);
        }
    } else if (c != nullptr) {
        RIP::IPictureDatabase* mask = PreviewMaskDatabase(c);
        for (int y = 0; y < vh; ++y) {
            uint32_t* at = row + size_t(y) * mRowLength;
            bool read = true;
            if (mask != nullptr) {
                // For component 0 the canvas row must be in the buffer before the mask call works
                // on the same words. The canvas is read at `r` and the mask at `s`; a failed read
                // skips the mask call and whitens the row.
                if (mComponent == 0)
                    read = tile_store::get_row(c->pixel_db.get(), r.top + y, r.left, vw, at);
                read = read && mask->pb_get_mask(short(s.top + y), s.left, vw, at, mComponent, false) ==
                                   RIP::PixelStatus::done;
            } else if (mPicture->pixel_db.valid()) {
                read = tile_store::get_row(mPicture->pixel_db.get(), s.top + y, s.left, vw, at);
            }
            // A row the store can't serve shows white rather than stale words.
            if (!read) Pad(at, 0, vw);
        }
    }
    return row;
}

// Finishes a row of which `n` pixels were written and returns the step to the next. With a row
// length of 200 and `n` 150, words 150 to 199 turn white and 200 is returned. A null row only asks
// for the step.
short PreviewWriter::writeNextScan(uint32_t* row, short n) {
    if (row != nullptr && n < mRowLength) Pad(row, std::max<short>(n, 0), mRowLength);
    return mRowLength;
}

// Brings the work map into the display map. `next` points just past the last row written; without
// an active preview or a canvas the display stays as it was.
void PreviewWriter::writeEnd(uint32_t* next, short rowsWritten) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (!active() || c == nullptr) return;
    const Rect s = visible(nullptr, nullptr);
    const Rect r = onCanvas(s);
    if (rowsWritten < mDisplay.height && next != nullptr) {
        // Only within the work buffer, whatever the caller's pointer says.
        uint32_t* end = mWork.base() + mWork.words.size();
        uint32_t* from = std::clamp(next, mWork.base(), end);
        // With a display 100 high, 60 rows written and a row length of 200, 40 x 200 = 8000 words
        // turn white, or fewer if the map ends sooner.
        const size_t want = size_t(mRowLength) * size_t(mDisplay.height - std::max<short>(rowsWritten, 0));
        std::fill(from, from + std::min<size_t>(want, size_t(end - from)), kWhite);
    }
    // Mask and colour mask previews show the work pixels directly, without compositing them with
    // the layers.
    if (PreviewMaskDatabase(c) != nullptr || mColorMask) {
        mDisplay.words = mWork.words;
        return;
    }
    Layers::RowCompositor* rows = Compositor();
    if (rows == nullptr) {
        mDisplay.words = mWork.words;
        return;
    }
    rows->composite_start();
    // When the compositor can't deliver, the uncomposited work pixels are shown instead.
    if (!rows->pb_get_composited_bitmap_preview(c, mDisplay.base(), mDisplay.height, mDisplay.width, r,
                                                mWork.base(), mModmask, mPicture))
        mDisplay.words = mWork.words;
}

// Reads area `s` straight into a map, with no effect applied. Unlike writeStart, it shows the
// composite whenever no mask is edited, and turns mask values into grey.
void PreviewWriter::load(const Rect& s, PreviewPixels& into) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    std::fill(into.words.begin(), into.words.end(), kWhite);
    if (c == nullptr) return;
    const Rect r = onCanvas(s);
    const int vw = s.right - s.left, vh = s.bottom - s.top;
    RIP::IPictureDatabase* mask = PreviewMaskDatabase(c);
    Layers::RowCompositor* rows = Compositor();
    if (rows) rows->composite_start();
    // Both bounds are needed: the area may be shorter than the map, and rows past the map's height
    // must not be written.
    for (int y = 0; y < vh && y < into.height; ++y) {
        uint32_t* at = into.base() + size_t(y) * into.width;
        bool read = false;
        if (mask == nullptr || mColorMask) {
            read = rows != nullptr && rows->pb_get_composited_extended(c, r.top + y, r.left, vw, at);
        } else {
            read = mComponent != 0 || tile_store::get_row(c->pixel_db.get(), r.top + y, r.left, vw, at);
            read = read && mask->pb_get_mask(short(s.top + y), s.left, short(vw), at, mComponent, false) ==
                               RIP::PixelStatus::done;
            // The mask value sits in the low byte for component 0 and in the top byte otherwise.
            // The product copies it into three colour bytes, so 0x80 becomes 0x808080.
            for (int x = 0; read && x < vw; ++x) {
                const uint32_t v = mComponent == 0 ? at[x] & 0xFF : at[x] >> 24;
                at[x] = v * 0x010101u;
            }
        }
        if (!read) Pad(at, 0, vw);
    }
}

// Dragging 10 to the right lowers the offset by 10, so the image follows the mouse; visible then
// stops it at the source's edges. Only the display map is reloaded, so the effect needs a new pass
// from writeStart for the moved area.
void PreviewWriter::mouseDown(Point from, Point to) {
    if (!active()) return;
    mXoff = short(mXoff - (to.h - from.h));
    mYoff = short(mYoff - (to.v - from.v));
    const Rect s = visible(nullptr, nullptr);
    load(s, mDisplay);
}

// Gives the picture and its visible area, or a null picture when there is none to give; `rect` is
// then left unchanged. The area is in the coordinates of mSource, also when the whole picture is
// asked for.
void PreviewWriter::clipRect(Picture::picture** pic, Rect* rect, bool whole) {
    if (pic == nullptr) return;
    if (mPicture != nullptr && (!whole || mWholePicture != nullptr)) {
        const Rect s = visible(nullptr, nullptr);
        *pic = whole ? mWholePicture : mPicture;
        if (rect) *rect = s;
        return;
    }
    *pic = nullptr;
}

bool PreviewWriter::getPixel(Point pt, uint32_t* out) const {
    // termPixBuf keeps mFrame but empties the words, so the frame test alone would let a read past
    // the end through.
    if (mDisplay.words.empty() || out == nullptr) return false;
    // The point is in the frame's own coordinates, with right and bottom excluded. For a frame at
    // left 10, top 20 and 200 wide, h 15 and v 22 give word 2 x 200 + 5 = 405.
    if (pt.v < mFrame.top || pt.v >= mFrame.bottom || pt.h < mFrame.left || pt.h >= mFrame.right) return false;
    *out = mDisplay.words[size_t(pt.v - mFrame.top) * size_t(mDisplay.width) + size_t(pt.h - mFrame.left)];
    return true;
}

bool prev_init_pix_buf(Picture::picture* p, const Rect* source, const Rect* frame, bool modmask, bool colorMask,
                       bool wholePic) {
    if (source == nullptr || frame == nullptr) return false;
    return preview_writer().initPixBuf(p, *source, *frame, modmask, colorMask, wholePic);
}
uint32_t* prev_write_start_pix_buf() { return preview_writer().writeStartPixBuf(); }
void prev_write_end_pix_buf(uint32_t* next, short rowsWritten) { preview_writer().writeEndPixBuf(next, rowsWritten); }
uint32_t* prev_pix_buf_get_front_buf_base() { return preview_writer().frontBuffer(); }
void prev_mouse_down_pix_buf(Point from, Point to) { preview_writer().mouseDown(from, to); }
void prev_term_pix_buf() { preview_writer().termPixBuf(); }
bool preview_init(Picture::picture* p, const Rect* source, const Rect* frame, bool modmask, bool colorMask) {
    if (source == nullptr || frame == nullptr) return false;
    return preview_writer().initClassic(p, *source, *frame, modmask, colorMask);
}
uint32_t* preview_write_start() { return preview_writer().writeStart(); }
void preview_write_end(uint32_t* next, short rowsWritten) { preview_writer().writeEnd(next, rowsWritten); }
bool preview_get_pixel(Point pt, uint32_t* out) { return preview_writer().getPixel(pt, out); }
short preview_write_next_scan(uint32_t* row, short n) { return preview_writer().writeNextScan(row, n); }
void preview_clip_rect(Picture::picture** pic, Rect* rect, bool whole) { preview_writer().clipRect(pic, rect, whole); }
// Starting a preview sets the component back to 3, so the choice belongs after preview_init and
// before preview_write_start.
void preview_mask_component(short component) { preview_writer().setComponent(component); }
void preview_term() { preview_writer().termPixBuf(); }

} // namespace Zantiq::Orvella::Effects
