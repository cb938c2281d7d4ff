// The band producer of the edit area: a window rectangle is rendered band by
// band into one shared buffer, with the impasto, tracing-paper and grid passes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "document/document_host.h"
#include "document/edit_area.h"
#include "picture/canvas_image.h"
#include "picture/guide_overlay.h"
#include "platform/classic/quickdraw.h"
#include "rip/tile_manager.h"

namespace Zantiq::Orvella::Document {

bool EditArea::sFastDisplay = false;

// The buffer is made on the first successful call and then kept, so every iterator writes into the
// same 0x40000 pixels (1 MB at four bytes each) and two must not be walked at the same time. A
// failed attempt leaves the pointer null, so the next call tries again.
uint32_t* EditArea::SpanBuffer() {
    static uint32_t* buffer = nullptr;
    if (buffer == nullptr) {
        if (!RIP::ITileManager::instance()->memory_prep(kSpanBufferSize * 4)) return nullptr;
        buffer = new (std::nothrow) uint32_t[kSpanBufferSize];
    }
    return buffer;
}

void EditArea::initBuffers(const Rect& windowRect, uint32_t* buffer, unsigned long& spanHeight,
                           uint32_t** tracingBuffer, uint32_t** impastoBuffer,
                           unsigned long& impastoSize, Picture::CanvasTransforms& transforms) const {
    const unsigned long rows = (unsigned long)(windowRect.bottom - windowRect.top);
    const unsigned long width = (unsigned long)(windowRect.right - windowRect.left);
    spanHeight = rows * width <= kSpanBufferSize ? rows : kSpanBufferSize / width;
    *tracingBuffer = nullptr;
    *impastoBuffer = nullptr;
    impastoSize = 0;
    // A second pass needs as many pixels again as the band. At 1000 pixels wide the buffer holds
    // 262 rows: 100 rows fit twice (200 < 262) and stay whole, while 200 rows do not (400 >= 262)
    // and are halved to 100. The division needs a width above zero, which the iterator ensures by
    // turning away empty windows first.
    const bool halve = spanHeight < rows || rows * 2 >= kSpanBufferSize / width;
    if (isImpasto()) {
        if (halve) spanHeight /= 2;
        *impastoBuffer = buffer + width * spanHeight;
        impastoSize = kSpanBufferSize - width * spanHeight;
        int zero[2] = {0, 0};
        int identity[4] = {0x10000, 0, 0, 0x10000};
        transforms.Init(zero, zero, 0x10000, identity);
    } else if (isTracing()) {
        if (halve) spanHeight /= 2;
        *tracingBuffer = buffer + width * spanHeight;
    }
}

bool EditArea::applyImpasto(uint32_t* span, Rect& spanRect, bool fastDisplay) {
    // The depth pass builds its own height band around the span; a band that
    // cannot be made leaves the span unshaded.
    (void)display_impasto_pass(mCanvas, span, spanRect, mCanvas->transforms, mCanvas, !fastDisplay);
    return false;
}

void blend_tracing_paper(uint32_t* band, const uint32_t* traced, size_t count, float x) {
    if (x == 0.5f) {
        // The shift drops each byte's low bit into its neighbour's top bit; the 0x7f mask removes
        // it, and 127 + 127 cannot carry. Both sides round down: 200 and 101 give 100 + 50 = 150.
        for (size_t i = 0; i < count; ++i)
            band[i] = ((band[i] >> 1) & 0x7f7f7f7fu) + ((traced[i] >> 1) & 0x7f7f7f7fu);
        return;
    }
    // Traced 200, band 100 and x 0.25 give 50 + 75 = 125. The clamp covers an x outside 0 to 1.
    for (size_t i = 0; i < count; ++i) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float t = float((traced[i] >> shift) & 0xff);
            const float b = float((band[i] >> shift) & 0xff);
            const int v = int(t * x + b * (1.0f - x) + 0.5f);
            out |= uint32_t(std::clamp(v, 0, 255)) << shift;
        }
        band[i] = out;
    }
}

void EditArea::applyTracingPaper(uint32_t* span, uint32_t* tracingBuffer, Picture::picture* source,
                                 Rect& spanRect, unsigned long rows, unsigned long width,
                                 bool fastDisplay) {
    // The source is drawn with the band's own rectangle and transforms, so equal indices in both
    // buffers are the same window pixel.
    mCanvas->Image(tracingBuffer, spanRect, mCanvas->transforms, false, source, !fastDisplay);
    blend_tracing_paper(span, tracingBuffer, rows * width, tracingOpacity);
}

// The first band is rendered here, so begin() already refers to filled pixels.
EditArea::span_iterator::span_iterator(EditArea* a, Rect* pictureRect) {
    IDocumentHost& host = DocumentHost::get();
    autoPainting = host.autoPaintingPlaying();
    fastDisplay = EditArea::sFastDisplay;
    atEnd = true;
    if (a == nullptr) return;
    area = a;
    atEnd = false;
    tracing = a->isTracing();
    impasto = a->isImpasto();
    layerMaskShown = a->isLayerMaskDisplayed();
    tracingSource = a->tracingSource;
    Picture::canvas& c = *a->GetCanvas();
    pictureBounds = Rect{0, 0, c.height, c.width};
    updateRect = (pictureRect == nullptr || layerMaskShown) ? pictureBounds : *pictureRect;
    if (host.gridTracingVisible(&c) ||
        (host.currentToolNumber() == 37 && host.perspectiveGuidesVisible(&c))) {
        window = c.window_rect;
    } else if (pictureRect == nullptr) {
        window = c.edit_rect;
    } else {
        // Under rotation the picture rectangle becomes a tilted quad; its upright bounds, clipped
        // to edit_rect, are what gets redrawn.
        int corners[8];
        a->picture_rect_to_window_rect4(&updateRect, corners);
        Rect quad;
        Picture::Rect4Bounds(corners, &quad);
        if (!SectRect(&quad, &c.edit_rect, &window)) window = Rect{0, 0, 0, 0};
    }
    // Nothing to draw and no memory both end the walk at once with wasAborted() true.
    if (EmptyRect(&window)) {
        atEnd = true;
        interrupted = true;
        return;
    }
    width = (unsigned long)(window.right - window.left);
    buffer = EditArea::SpanBuffer();
    if (buffer == nullptr) {
        atEnd = true;
        interrupted = true;
        return;
    }
    a->initBuffers(window, buffer, rowsPerSpan, &tracingBuffer, &impastoBuffer, impastoSize,
                   transforms);
    row = window.top;
    render();
}

void EditArea::span_iterator::render() {
    // The last band is cut at the window's bottom: 600 rows in bands of 262 give 0-262, 262-524
    // and 524-600.
    span = Rect{int16_t(row), window.left,
                int16_t(std::min<long>(window.bottom, long(row) + long(rowsPerSpan))), window.right};
    Picture::canvas& c = *area->GetCanvas();
    if (c.Image(buffer, span, c.transforms, interrupted, &c, !fastDisplay)) interrupted = true;
    if (impasto && area->applyImpasto(buffer, span, fastDisplay)) interrupted = true;
    if (tracing)
        area->applyTracingPaper(buffer, tracingBuffer, tracingSource, span,
                                (unsigned long)(span.bottom - span.top), width, fastDisplay);
    // The grid goes on last, so that shading and tracing do not alter its lines.
    if (!autoPainting) Picture::render_grid(c, buffer, span);
}

EditArea::span_iterator& EditArea::span_iterator::operator++() {
    if (atEnd) return *this;
    row += int(rowsPerSpan);
    if (row >= window.bottom) {
        atEnd = true;
        return *this;
    }
    render();
    return *this;
}

// The returned copy keeps the old rectangles but shares the buffer, which by then holds the next
// band if there was one.
EditArea::span_iterator EditArea::span_iterator::operator++(int) {
    span_iterator before = *this;
    ++*this;
    return before;
}

} // namespace Zantiq::Orvella::Document
