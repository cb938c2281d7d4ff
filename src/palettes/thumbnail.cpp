// How each kind of thumbnail renders: the average of the document pixels
// each thumbnail pixel covers, the checkerboard behind layers, and the row
// composite of each kind.
#include "palettes/thumbnail.h"

#include <algorithm>
#include <vector>

#include "layers/layers_model.h"
#include "layers/row_composite.h"
#include "document/documents.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "picture/display_services.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_create.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "resources/alerts.h"
#include "utility/fixed.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

using Zantiq::Orvella::Platform::ImageBuffer;

namespace {

// Both checker colours have a top byte of 0, which in raster-store words means fully covered, so
// layers blend over them as over an opaque ground.
constexpr uint32_t kCheckerLight = 0xCCCCCCu;
constexpr uint32_t kCheckerWhite = 0xFFFFFFu;

// Gives null when no layers model is installed or its row compositor is not ready yet, so callers
// have to test the result before reading rows through it.
Layers::RowCompositor* Rows() {
    Layers::LayersModel* model = Layers::installed_model();
    return model != nullptr && model->rows().ready() ? &model->rows() : nullptr;
}

// The span [x0, x0 + count) clipped to [left, right); false when empty.
bool Clip(int x0, int count, int left, int right, int& from, int& to) {
    // With x0 = 0, count = 100 and a span of [10, 30) this gives from = 10 and to = 30. With a
    // span of [120, 150), from = 120 and to = 100, so the result is false and the two outputs must
    // not be used.
    from = std::max(x0, left);
    to = std::min(x0 + count, right);
    return from < to;
}

// Lays `src` (transparency in the top byte) over `dst` at full opacity with
// the normal method; the destination keeps its own top byte where the source
// covers nothing.
void OverNormal(uint32_t* dst, const uint32_t* src, int count) {
    // The top byte is transparency, so coverage is 255 minus it. A source word with top byte 0x80
    // has coverage 127: a channel of 255 over 0 becomes (255 * 127 + 127) / 255 = 127, and a
    // destination transparency of 255 drops to 255 * 128 / 255 = 128.
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        const uint32_t a = 255u - (s >> 24);
        if (a == 0) continue;
        // Full coverage replaces the pixel outright and leaves its top byte 0, that is, opaque.
        if (a == 255) {
            dst[i] = s & 0x00FFFFFFu;
            continue;
        }
        const uint32_t d = dst[i];
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t sc = (s >> shift) & 0xFFu, dc = (d >> shift) & 0xFFu;
            // Adding 127 before dividing by 255 rounds the weighted sum to the nearest value
            // instead of cutting it down.
            out |= ((sc * a + dc * (255u - a) + 127u) / 255u) << shift;
        }
        const uint32_t dt = d >> 24;
        out |= (dt * (255u - a) / 255u) << 24;
        dst[i] = out;
    }
}

// The document rows (or columns) each of `count` thumbnail rows covers:
// never none, within [0, extent); a document smaller than its thumbnail
// repeats its pixels.
CThumbnail::Cells CellsOf(int count, int extent, double step) {
    CThumbnail::Cells cells(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        // With extent 5, count 2 and step 2.5 the cells are {0, 2} and {2, 5}, so neighbours meet
        // without a gap. With extent 2, count 4 and step 0.5 they are {0, 1}, {0, 1}, {1, 2}, {1,
        // 2}. The max with from + 1 keeps a cell from being empty, and Get relies on that when it
        // divides by the cell's pixel count.
        const int from = std::min(extent - 1, int(double(k) * step));
        cells[size_t(k)] = {from, std::max(from + 1, std::min(extent, int(double(k + 1) * step)))};
    }
    return cells;
}

// Mask bytes as grey words.
void GreyWords(const uint8_t* values, uint32_t* line, int count) {
    // A mask value of 0x80 becomes 0xFF808080. The top byte plays no part in the result, since Get
    // sums just the three low bytes.
    for (int i = 0; i < count; ++i) {
        const uint32_t v = values[i];
        line[i] = v | v << 8 | v << 16 | 0xFF000000u;
    }
}

} // namespace

// The image object exists from the start and is refilled in place, so its address stays the same
// across sizes. Callers compare that address to tell one thumbnail's image from another's.
CThumbnail::CThumbnail() : mImage(std::make_shared<ImageBuffer>()) {}

CThumbnail::~CThumbnail() = default;

ImageBuffer* CThumbnail::Get(short size, Picture::canvas* document) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Both tests are needed: the size alone would accept an image whose pixels were released or
    // could not be stored.
    if (mImage->pixels != nullptr && mRenderedSize == size) return mImage.get();
    mImage->releaseMemory();
    if (document == nullptr) return nullptr;
    const int W = document->width, H = document->height;
    if (size <= 0 || W <= 0 || H <= 0) return nullptr;
    // The smaller ratio makes the longer side fit the size. A document 400 wide and 200 high at
    // size 100 gives m = min(0.5, 0.25) = 0.25, so 100 columns, 50 rows and a step of 4 document
    // pixels.
    const double m = std::min(double(size) / double(H), double(size) / double(W));
    if (m <= 0) return nullptr;
    const int rows = Utility::trueround(double(H) * m), columns = Utility::trueround(double(W) * m);
    const double step = 1.0 / m;
    // Room for one document row plus the whole thumbnail at four bytes a word; for 400 x 200 at
    // size 100 that is (400 + 5000) * 4 = 21600 bytes. The block is a trial that is freed at once,
    // so a shortage raises the alert before the real buffers are made.
    const unsigned long bytes = (unsigned long)(W + rows * columns) * 4ul;
    std::vector<uint32_t> output, line;
    void* room = ImageBuffer::malloc_checked(bytes);
    if (room == nullptr) {
        stop_alert(kOutOfMemoryAlert);
        return nullptr;
    }
    ::free(room);
    try {
        output.assign(size_t(rows) * size_t(columns), 0u);
        line.assign(size_t(W), 0u);
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return nullptr;
    }
    // Each thumbnail pixel is the average of the document pixels it covers.
    const Cells across = CellsOf(rows, H, step), down = CellsOf(columns, W, step);
    // Three running totals per thumbnail column, one for each colour byte, cleared at the start of
    // each thumbnail row.
    std::vector<uint64_t> sums(size_t(columns) * 3u);
    for (int i = 0; i < rows; ++i) {
        std::fill(sums.begin(), sums.end(), 0u);
        const auto [top, bottom] = across[size_t(i)];
        for (int documentRow = top; documentRow < bottom; ++documentRow) {
            // The checkerboard is laid again before each document row because CompositeLine blends
            // into the same buffer; without it the previous row's pixels would show through. The
            // pattern depends on the thumbnail row i, so it is the same for all document rows of
            // one cell.
            SetCheckerPixels(i, down, line.data());
            CompositeLine(documentRow, 0, W, line.data());
            for (int x = 0; x < columns; ++x) {
                uint64_t* sum = &sums[size_t(x) * 3u];
                for (int column = down[size_t(x)].first; column < down[size_t(x)].second; ++column) {
                    const uint32_t word = line[size_t(column)];
                    sum[0] += word & 0xFFu;
                    sum[1] += (word >> 8) & 0xFFu;
                    sum[2] += (word >> 16) & 0xFFu;
                }
            }
        }
        uint32_t* out = output.data() + size_t(i) * size_t(columns);
        for (int x = 0; x < columns; ++x) {
            // The number of document pixels in the cell, at least 1 because CellsOf gives no empty
            // cell. Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 =
            // 3.
            const uint64_t n = uint64_t(bottom - top) * uint64_t(down[size_t(x)].second - down[size_t(x)].first);
            const uint64_t* sum = &sums[size_t(x) * 3u];
            // In the finished image a top byte of 0xFF means opaque, the reverse of the
            // raster-store words read above.
            uint32_t word = 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel) word |= uint32_t((sum[channel] + n / 2) / n) << (8 * channel);
            out[x] = word;
        }
    }
    mImage->fromRawPixels((unsigned long)columns, (unsigned long)rows, output.data(), 0u);
    mRenderedSize = size;
    // The colour transform runs last and in place, on the averaged pixels, so it costs one pass
    // over the thumbnail rather than one over the document. A row is width * 4 bytes long.
    if (mImage->pixels != nullptr && document->cm_document != nullptr && document->cm_document->enabled())
        if (Picture::ICMTransform* transform = document->cm_document->getCurrentTransform(Picture::kAnyMonitor))
            transform->applyRows(mImage->pixels, size_t(mImage->width) * 4u, size_t(mImage->width),
                                 size_t(mImage->height));
    return mImage.get();
}

void CThumbnail::SetCheckerPixels(int row, const Cells& cells, uint32_t* line) {
    for (size_t x = 0; x < cells.size(); ++x) {
        // Dividing by 4 before adding gives the squares: row 0 is light grey for x 0 to 3 and
        // white for x 4 to 7, and row 4 starts with white. Where two thumbnail columns share a
        // document column, the later one sets its colour.
        const uint32_t colour = ((row / 4) + int(x / 4)) % 2 != 0 ? kCheckerWhite : kCheckerLight;
        std::fill(line + cells[x].first, line + cells[x].second, colour);
    }
}

void CDocumentThumbnail::CompositeLine(int row, int x0, int count, uint32_t* line) {
    if (mCanvas == nullptr) return;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // Called before the spans are read, once per document row.
    model.composite_start();
    for (int done = 0; done < count;) {
        // A row is read in pieces of at most kMaxSpan pixels. A piece that cannot be composited
        // turns white, and the loop goes on with the next one.
        const int n = std::min(count - done, Layers::kMaxSpan);
        if (!model.pb_get_composited(mCanvas, row, x0 + done, n, line + done))
            std::fill(line + done, line + done + n, 0xFFFFFFFFu);
        done += n;
    }
}

void CCanvasThumbnail::CompositeLine(int row, int x0, int count, uint32_t* line) {
    // Unlike the whole document, a canvas shown as a layer is read through the row compositor, so
    // no other layer is mixed in. Without a ready compositor the line is left as it was.
    Layers::RowCompositor* rows = Rows();
    if (mCanvas == nullptr || rows == nullptr) return;
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, Layers::kMaxSpan);
        if (!rows->get_wet_combined(mCanvas, row, x0 + done, n, line + done))
            std::fill(line + done, line + done + n, 0xFFFFFFFFu);
        done += n;
    }
}

void CUserMaskThumbnail::CompositeLine(int row, int x0, int count, uint32_t* line) {
    // Black is written first, so a missing mask, an invalid store or a failed read leaves a black
    // row instead of what the buffer held before.
    std::fill(line + x0, line + x0 + count, 0xFF000000u);
    if (mMask == nullptr || !mMask->database.valid()) return;
    std::vector<uint8_t> values(size_t(count), 0);
    if (mMask->database->pb_get_mask_packed(short(row), short(x0), short(count), values.data(), false) !=
        RIP::PixelStatus::done)
        return;
    GreyWords(values.data(), line + x0, count);
}

void CLayerMaskThumbnail::CompositeLine(int row, int x0, int count, uint32_t* line) {
    std::fill(line + x0, line + x0 + count, 0xFF000000u);
    if (mMask == nullptr || !mMask->database.valid()) return;
    // The mask's store counts from the corner of its own rectangle, so document positions are
    // shifted by top and left. A mask spanning columns 10 to 30 in a row of 100 is read from its
    // column 0 for 20 pixels and written at line + 10.
    const Rect full = mMask->GetFullRect();
    if (row < full.top || row >= full.bottom) return;
    int from = 0, to = 0;
    if (!Clip(x0, count, full.left, full.right, from, to)) return;
    std::vector<uint8_t> values(size_t(to - from), 0);
    if (mMask->database->pb_get_mask_packed(short(row - full.top), short(from - full.left), short(to - from),
                                            values.data(), false) != RIP::PixelStatus::done)
        return;
    GreyWords(values.data(), line + from, to - from);
}

void CLayerThumbnailBase::CompositeLine(int row, int x0, int count, uint32_t* line) {
    if (mLayer == nullptr) return;
    const Rect& b = mLayer->bounds;
    if (row < b.top || row >= b.bottom) return;
    int from = 0, to = 0;
    if (!Clip(x0, count, b.left, b.right, from, to)) return;
    // Passes the clipped span in two systems: row and column inside the layer for reading, and an
    // offset into the line for writing. With bounds from 10 to 30, h = 10, x0 = 0 and count = 100,
    // the layer column is 0, the length 20 and the offset 10.
    CombineLayerData(row, x0, count, row - mLayer->v, from - mLayer->h, to - from, from - x0, line);
}

void CLayerThumbnail::CombineLayerData(int, int, int, int layerRow, int layerColumn, int length, int offset,
                                       uint32_t* line) {
    auto* p = dynamic_cast<Picture::picture*>(mLayer);
    Layers::RowCompositor* rows = Rows();
    if (p == nullptr || rows == nullptr || !p->pixel_db.valid()) return;
    // The span starts as words that cover nothing and is gathered completely before it is laid
    // over the line. If one piece fails, the method returns and the checkerboard stays untouched,
    // not half painted.
    std::vector<uint32_t> span(size_t(length), 0xFF000000u);
    for (int done = 0; done < length;) {
        const int n = std::min(length - done, Layers::kMaxSpan);
        if (!rows->get_wet_combined(p, layerRow, layerColumn + done, n, span.data() + done)) return;
        done += n;
    }
    OverNormal(line + offset, span.data(), length);
}

void CTextThumbnail::CombineLayerData(int row, int x0, int count, int, int, int length, int offset,
                                      uint32_t* line) {
    auto* t = dynamic_cast<Picture::text_cruiser*>(mLayer);
    if (t == nullptr || t->text == nullptr) return;
    (void)x0;
    (void)count;
    // The text draws into a one-row buffer whose pixel 0 is the span's first
    // document column.
    const int first = x0 + offset;
    Utility::COffsetAffine2D map;
    // The map takes 16.16 fixed-point values, hence the factor 65536. For first = 10 and row = 5
    // the shift is -655360 and -327680, which brings that document position to pixel 0 of the
    // buffer.
    map.Translate(Utility::CFixedVector2(-first * 65536, -row * 65536));
    const Rect all{0, 0, 1, int16_t(length)};
    Registered<Picture::ICanvasDisplay>::get().render_text(t->text, map, line + offset, 1, length, all);
}

void CShapeThumbnail::CombineLayerData(int row, int x0, int, int, int, int length, int offset, uint32_t* line) {
    auto* s = dynamic_cast<Picture::shape*>(mLayer);
    if (s == nullptr) return;
    const int first = x0 + offset;
    Picture::ICanvasDisplay& display = Registered<Picture::ICanvasDisplay>::get();
    Layers::RowCompositor* rows = Rows();
    // A rendered fill or stroke layer is laid over as it is; otherwise the
    // vector is drawn, at full opacity for the duration.
    for (const bool stroke : {false, true}) {
        Picture::layer* rendered = stroke ? s->stroke_layer : s->fill_layer;
        if (rendered != nullptr && rows != nullptr && rendered->pixel_db.valid()) {
            std::vector<uint32_t> span(size_t(length), 0xFF000000u);
            // The span's position inside the rendered layer; c is negative when the span starts
            // left of it. With first = 5, h = 8, length = 10 and a width of 20, c is -3, so
            // columns 0 to 7 are read into span + 3 and the first three words keep covering
            // nothing.
            const int r = row - rendered->v, c = first - rendered->h;
            if (r >= 0 && r < rendered->height) {
                const int from = std::max(c, 0), to = std::min(c + length, int(rendered->width));
                if (from < to &&
                    rendered->pixel_db->pb_get(short(r), short(from), short(to - from), span.data() + (from - c)) ==
                        RIP::PixelStatus::done)
                    OverNormal(line + offset, span.data(), length);
            }
            // Once a rendered layer is present the vector is not drawn as well, even if this row
            // lies outside it or its pixels cannot be read.
            continue;
        }
        if (!(s->flags & (stroke ? Picture::kCruiserHasStroke : Picture::kCruiserHasFill))) continue;
        Utility::COffsetAffine2D map;
        map.Translate(Utility::CFixedVector2(-first * 65536, -row * 65536));
        const Rect all{0, 0, 1, int16_t(length)};
        const int16_t opacity = s->fill_opacity;
        // The opacity is changed on the document's own shape, so it has to be put back right after
        // the drawing call.
        s->fill_opacity = -1;
        display.screen_render_shape(s, map, line + offset, 1, length, all, stroke);
        s->fill_opacity = opacity;
    }
}

Picture::canvas* CDocumentThumbnail::GetCanvasPreview(short size, Picture::canvas* document) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (document == nullptr || size < 1) return nullptr;
    const int W = document->width, H = document->height;
    if (W < 1 || H < 1) return nullptr;
    // Same scale as in Get, but here a pixel is picked for each output position instead of
    // averaged, and no checkerboard is drawn.
    const double m = std::min(double(size) / double(H), double(size) / double(W));
    // A side that rounds to nothing keeps one pixel.
    const int rows = std::max(1, int(Utility::trueround(double(H) * m)));
    const int columns = std::max(1, int(Utility::trueround(double(W) * m)));
    const double step = 1.0 / m;
    std::vector<uint32_t> line, out;
    try {
        line.assign(size_t(W), 0u);
        out.assign(size_t(columns), 0u);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Picture::canvas* preview = Zantiq::Orvella::Document::new_canvas(short(columns), short(rows), 72.0, 1, 1, 0xFFFFFFu,
                                                            "Thumbnail", false, true);
    if (preview == nullptr) return nullptr;
    // A temporary thumbnail on the stack, used just for its CompositeLine; it renders no image of
    // its own.
    CDocumentThumbnail source(document);
    double y = 0.0;
    for (int i = 0; i < rows; ++i, y += step) {
        // Clamping to the last row and column matters when the preview is larger than the
        // document: with W = 2 and size = 8 the step is 0.25, and position 1.75 rounds to 2, one
        // past the last column.
        source.CompositeLine(std::min(H - 1, int(Utility::trueround(y))), 0, W, line.data());
        double position = 0.0;
        for (int x = 0; x < columns; ++x, position += step)
            out[size_t(x)] = line[size_t(std::min(W - 1, int(Utility::trueround(position))))];
        if (preview->pixel_db->pb_put(short(i), 0, short(columns), out.data()) != RIP::PixelStatus::done) {
            // A row that cannot be stored discards the new canvas, so the caller gets a complete
            // preview or null.
            Picture::dispose_picture(preview);
            return nullptr;
        }
    }
    // The preview carries the document's colour settings and profile.
    if (document->cm_document != nullptr && preview->cm_document != nullptr)
        preview->cm_document->copyProfileSettings(*document->cm_document);
    return preview;
}
