// The preview writer: a pixel operation writes its result rows into the work
// buffer of a dialog's small preview frame instead of the document, and the end
// of a pass turns them into the display buffer the dialog shows (as they are, or
// composited with the rest of the document). One preview at a time, main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

// A frame-sized block of 32-bit pixels: rows of `width` words.
struct PreviewPixels {
    std::vector<uint32_t> words;
    int width = 0;
    int height = 0;
    uint32_t* base() { return words.data(); }
};

// The state of the one preview: the previewed picture, the frame, the source
// area with its scroll offsets, the two buffers and the display choices.
class PreviewWriter {
public:
    // ---- pixel-buffer variant: the writer owns its two buffers.
    // Starts a preview of `source` (picture coordinates) of `p` in a frame of
    // `frame`'s size, centred. True with a null picture (no preview is then
    // active); false, nothing active, when the buffers can't be had or the
    // frame is empty or wider than 8191 pixels.
    bool initPixBuf(Picture::picture* p, const Rect& source, const Rect& frame, bool modmask, bool colorMask,
                    bool wholePic);
    uint32_t* writeStartPixBuf() { return writeStart(); }
    void writeEndPixBuf(uint32_t* next, short rowsWritten) { writeEnd(next, rowsWritten); }
    // The display buffer's pixels; null without a preview.
    uint32_t* frontBuffer();
    // Pans by the pointer's movement and reloads the display buffer.
    void mouseDown(Point from, Point to);
    void termPixBuf();

    // ---- classic variant: the same protocol over the two pixel maps of the
    // hosting dialog. `initClassic` installs them, frame-sized; false (nothing
    // active) when they can't be had, so the classic entry points never run
    // over maps that do not exist.
    bool initClassic(Picture::picture* p, const Rect& source, const Rect& frame, bool modmask, bool colorMask);
    bool getPixel(Point pt, uint32_t* out) const;

    // ---- shared
    // The first row of the work buffer, filled with the starting image; null
    // when no preview is active.
    uint32_t* writeStart();
    // Pads the unwritten rows with white and produces the display buffer.
    void writeEnd(uint32_t* next, short rowsWritten);
    // Pads a row written up to n with white; the row length to advance by.
    short writeNextScan(uint32_t* row, short n);
    // The picture and rectangle the preview shows (null picture: none).
    void clipRect(Picture::picture** pic, Rect* rect, bool whole);
    void setComponent(short component) { mComponent = component; }

    bool active() const { return mPicture != nullptr && !mDisplay.words.empty() && !mWork.words.empty(); }
    Picture::picture* previewed() const { return mPicture; }
    short xoff() const { return mXoff; }
    short yoff() const { return mYoff; }
    short rowLength() const { return mRowLength; }
    const PreviewPixels& display() const { return mDisplay; }

private:
    bool allocate(const Rect& frame);
    void start(Picture::picture* p, const Rect& source, const Rect& frame, bool modmask, bool colorMask);
    // The visible source rectangle; the offsets are clamped on the way.
    Rect visible(short* vw, short* vh);
    Rect onCanvas(const Rect& s) const;
    void load(const Rect& s, PreviewPixels& into);

    Picture::picture* mPicture = nullptr;
    Picture::picture* mWholePicture = nullptr;
    Rect mFrame{0, 0, 0, 0};
    Rect mSource{0, 0, 0, 0};
    short mXoff = 0, mYoff = 0;
    short mRowLength = 0;
    bool mModmask = false;
    bool mColorMask = false;
    short mComponent = 3;
    bool mError = false;
    bool mGetsDropper = false;
    PreviewPixels mDisplay; // shown by the dialog
    PreviewPixels mWork;    // written by the operation
};

// The one preview (main thread).
PreviewWriter& preview_writer();

// The operation-facing names.
bool prev_init_pix_buf(Picture::picture* p, const Rect* source, const Rect* frame, bool modmask, bool colorMask,
                       bool wholePic);
uint32_t* prev_write_start_pix_buf();
void prev_write_end_pix_buf(uint32_t* next, short rowsWritten);
uint32_t* prev_pix_buf_get_front_buf_base();
void prev_mouse_down_pix_buf(Point from, Point to);
void prev_term_pix_buf();
bool preview_init(Picture::picture* p, const Rect* source, const Rect* frame, bool modmask, bool colorMask);
uint32_t* preview_write_start();
void preview_write_end(uint32_t* next, short rowsWritten);
bool preview_get_pixel(Point pt, uint32_t* out);
short preview_write_next_scan(uint32_t* row, short n);
void preview_clip_rect(Picture::picture** pic, Rect* rect, bool whole);
void preview_mask_component(short component);
void preview_term();

} // namespace Zantiq::Orvella::Effects
