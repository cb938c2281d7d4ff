// The picture suite.
#include "plugins/host/picture_suite.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brush/engine/brush_host.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "plugins/host/suite_table.h"
#include "rip/tile.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Plugins::Host {
namespace {

constexpr uint32_t kOutsideBlack = 0xFF000000u;
constexpr uint32_t kOutsideWhite = 0xFFFFFFFFu;

// Whether the last paint undo opened; tiles touched are saved into it.
bool main_drawing_undo = false;

std::map<const void*, Picture::picture*>& base_pictures() {
    static std::map<const void*, Picture::picture*> kept;
    return kept;
}

Picture::canvas* active_canvas() { return Picture::canvas::GetCanvasMainBuffer(); }

bool holds(Utility::queue& list, const void* wanted) {
    for (Utility::queue* q = list.next; q != &list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item == wanted) return true;
        if (auto* group = dynamic_cast<Picture::cruiser_group*>(item); group && holds(group->children, wanted))
            return true;
    }
    return false;
}

// The base picture of a plug-in layer in the list (or its groups) that is
// `wanted`; null when none is.
Picture::picture* held_base(Utility::queue& list, const void* wanted) {
    for (Utility::queue* q = list.next; q != &list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (auto* plugin = dynamic_cast<Picture::cruiser_plugin*>(item)) {
            if (Picture::picture* base = floater_base_picture(plugin); base != nullptr && base == wanted) return base;
        } else if (auto* group = dynamic_cast<Picture::cruiser_group*>(item)) {
            if (Picture::picture* base = held_base(group->children, wanted)) return base;
        }
    }
    return nullptr;
}

// The picture a plug-in named: the active canvas, a picture in its layer
// tree or the base picture of a plug-in layer there; anything else is
// refused (null).
Picture::picture* picture_of(const void* handle) {
    Picture::canvas* c = active_canvas();
    if (c == nullptr || handle == nullptr) return nullptr;
    if (handle == c) return c;
    if (!holds(c->children, handle)) return held_base(c->children, handle);
    return dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(const_cast<void*>(handle)));
}

Picture::cruiser_plugin* plugin_layer_of(const void* handle) {
    return dynamic_cast<Picture::cruiser_plugin*>(picture_of(handle));
}

// The database of a colour, media, temporary or depth request; null when the
// picture has none (or the temporary layer is not live).
RIP::IPictureDatabase* plane_of(Picture::picture& p, int type) {
    Picture::picture_database* db = nullptr;
    switch (type) {
    case kPictureLayerColor: db = &p.pixel_db; break;
    case kPictureLayerMedia: db = &p.water_db; break;
    case kPictureLayerTemp: db = &p.wet_db; break;
    case kPictureLayerDepth: db = &p.depth_db; break;
    default: return nullptr;
    }
    return db->valid() ? db->get() : nullptr;
}

bool plane_type(int type) {
    return type == kPictureLayerColor || type == kPictureLayerMedia || type == kPictureLayerTemp ||
           type == kPictureLayerDepth;
}

// `count` words of row `v` from column `h` of a database of the picture's
// size: the part on it read, the rest `fill`.
void read_clipped(RIP::IPictureDatabase* db, const Picture::picture& p, int v, int h, int count, uint32_t fill, uint32_t* out) {
    std::fill(out, out + count, fill);
    if (v < 0 || v >= p.height) return;
    int first = std::max(h, 0), last = std::min(h + count, static_cast<int>(p.width));
    if (first < last) (void)tile_store::get_row(db, v, first, last - first, out + (first - h));
}

void read_plane_row(RIP::IPictureDatabase* db, const Picture::picture& p, int v, int h, int count, uint32_t* out) {
    read_clipped(db, p, v, h, count, tile_store::fill_value(db), out);
}

// Writes the part of a run that lies on the picture; false when the store
// could not take it.
bool write_plane_row(RIP::IPictureDatabase* db, const Picture::picture& p, int v, int h, int count, const uint32_t* in) {
    if (v < 0 || v >= p.height) return true;
    int first = std::max(h, 0), last = std::min(h + count, static_cast<int>(p.width));
    return first >= last || tile_store::put_row(db, v, first, last - first, in + (first - h));
}

// The canvas's colour pixels at (v, h..h+count) in canvas coordinates, `fill`
// off the canvas.
void read_canvas_row(Picture::canvas& c, int v, int h, int count, uint32_t fill, uint32_t* out) {
    if (!c.pixel_db.valid()) {
        std::fill(out, out + count, fill);
        return;
    }
    read_clipped(c.pixel_db.get(), c, v, h, count, fill, out);
}

bool tile_accepted(const PictureTile* tile) {
    return tile && tile->pixels && tile->top <= tile->bottom && tile->left <= tile->right;
}

int32_t get_current_canvas(XqzPicture* out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = active_canvas();
    return *out ? kXqzNoError : kXqzNoDocument;
}

int32_t get_current_picture(XqzPicture* out) {
    if (out == nullptr) return kXqzBadParameter;
    Picture::canvas* c = active_canvas();
    *out = nullptr;
    if (c == nullptr) return kXqzNoDocument;
    Picture::picture* selected = dynamic_cast<Picture::picture*>(c->selected_cruiser);
    *out = selected && picture_of(selected) ? selected : static_cast<Picture::picture*>(c);
    return kXqzNoError;
}

int32_t get_current_window(void** out) {
    Picture::canvas* c = active_canvas();
    if (c == nullptr || c->GetEditArea() == nullptr) return kXqzNoDocument;
    if (out == nullptr) return kXqzBadParameter;
    *out = c->getWindow();
    return kXqzNoError;
}

int32_t floater_picture(XqzPicture layer, XqzPicture* out, bool base) {
    if (out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    if (layer == nullptr) return kXqzBadParameter;
    if (active_canvas() == nullptr) return kXqzNoDocument;
    Picture::cruiser_plugin* p = plugin_layer_of(layer);
    if (p == nullptr) return kXqzBadParameter;
    if (!base) {
        *out = p;
        return kXqzNoError;
    }
    *out = floater_base_picture(p);
    return *out ? kXqzNoError : kXqzCannot;
}
int32_t get_floater_result_picture(XqzPicture layer, XqzPicture* out) { return floater_picture(layer, out, false); }
int32_t get_floater_base_picture(XqzPicture layer, XqzPicture* out) { return floater_picture(layer, out, true); }

int32_t touch_canvas() {
    Picture::canvas* c = active_canvas();
    if (c == nullptr) return kXqzNoDocument;
    c->changes = true;
    return kXqzNoError;
}

int32_t touch_rect(const XqzRect* rect, XqzPicture handle, int16_t type) {
    Picture::picture* p = picture_of(handle);
    if (rect == nullptr || p == nullptr) return kXqzBadParameter;
    if (!plane_type(type)) return kXqzNoError;
    RIP::IPictureDatabase* db = plane_of(*p, type);
    if (db == nullptr) return kXqzNoError;
    int top = std::max<int>(rect->top, 0), left = std::max<int>(rect->left, 0);
    int bottom = std::min<int>(rect->bottom, p->height), right = std::min<int>(rect->right, p->width);
    if (top >= bottom || left >= right) return kXqzNoError;
    // Saved into the paint undo the plug-in opened, or into the running
    // stroke's own entry when a plug-in brush paints the stroke.
    const bool stroke_undo =
        script_state().driver.state.stroke_running && Brush::BrushHost::get().main_drawing_undo();
    const bool save = (main_drawing_undo || stroke_undo) && type == kPictureLayerColor;
    for (int row = top / RIP::kTileSize; row <= (bottom - 1) / RIP::kTileSize; ++row)
        for (int column = left / RIP::kTileSize; column <= (right - 1) / RIP::kTileSize; ++column)
            (void)Picture::touch_tile(db, static_cast<short>(column), static_cast<short>(row), save, nullptr);
    return kXqzNoError;
}

int32_t get_picture_pixel_size(XqzPicture, int8_t type, uint8_t* out) {
    if (out == nullptr) return kXqzBadParameter;
    if (type == kPictureLayerMask)
        *out = 1;
    else if (type >= 0 && type <= kPictureLayerComposite)
        *out = 4;
    return kXqzNoError;
}

int32_t get_picture_size(XqzPicture handle, int16_t* height, int16_t* width) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr) return kXqzNoDocument;
    if (height == nullptr || width == nullptr) return kXqzBadParameter;
    *height = p->height;
    *width = p->width;
    return kXqzNoError;
}

int32_t allocate_temp_layer(XqzPicture handle, uint8_t flag) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr) return kXqzBadParameter;
    Picture::canvas* c = active_canvas();
    if (flag && c && p == c->selected_cruiser && dynamic_cast<Picture::cruiser_plugin*>(p)) return kXqzBadParameter;
    if (p->wet_db.valid()) return kXqzNoError;
    Picture::picture_database::new_database(p->wet_db, p, p->width, p->height, kOutsideBlack, RIP::tile_data_pixels,
                                   flag != 0, 0.0, 0.0);
    return p->wet_db.valid() ? kXqzNoError : kXqzOutOfMemory;
}

int32_t dispose_temp_layer(XqzPicture handle) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr) return kXqzBadParameter;
    if (p->wet_db.valid()) p->wet_db.dispose();
    p->wet_db.release();
    return kXqzNoError;
}

// Rows of a tile, read or written through the plane calls below.
int32_t row_get(Picture::picture* p, int type, int v, int h, int count, uint32_t* buffer);
int32_t row_put(Picture::picture* p, int type, int v, int h, int count, const uint32_t* buffer);

int32_t picture_tile(XqzPicture handle, int8_t type, PictureTile* tile, bool write) {
    Picture::picture* p = picture_of(handle);
    if (!tile_accepted(tile) || p == nullptr) return kXqzBadParameter;
    if (type == kPictureLayerComposite) return write ? kXqzBadParameter : (tile->top == tile->bottom ? kXqzNoError : kXqzNotImplemented);
    if (!plane_type(type)) return kXqzNoError;
    const int width = tile->right - tile->left;
    if (tile->top >= 0 && tile->left >= 0 && tile->bottom <= p->height && tile->right <= p->width)
        if (RIP::IPictureDatabase* db = plane_of(*p, type)) {
            // A rectangle on the picture is read or written with one visit to
            // each tile it covers; where a tile cannot be had, the rows go one
            // by one, so that a read's pieces there read the fill as a row
            // read leaves them.
            const int rows = tile->bottom - tile->top;
            if (rows == 0 || width == 0 ||
                (write ? tile_store::put_rows(db, tile->top, tile->left, rows, width, tile->pixels)
                       : tile_store::get_rows(db, tile->top, tile->left, rows, width, tile->pixels)))
                return kXqzNoError;
        }
    uint32_t* row = tile->pixels;
    for (int v = tile->top; v < tile->bottom; ++v, row += width) {
        if (write)
            (void)row_put(p, type, v, tile->left, width, row);
        else
            (void)row_get(p, type, v, tile->left, width, row);
    }
    return kXqzNoError;
}
int32_t get_picture_tile(XqzPicture handle, int8_t type, PictureTile* tile) { return picture_tile(handle, type, tile, false); }
int32_t put_picture_tile(XqzPicture handle, int8_t type, PictureTile* tile) { return picture_tile(handle, type, tile, true); }

// The plane a one-pixel read addresses; null (the output left, or 0 for a
// temporary layer that is not live) when there is nothing to read.
RIP::IPictureDatabase* pixel_plane(Picture::picture& p, int type, uint32_t* out) {
    if (!plane_type(type)) return nullptr;
    RIP::IPictureDatabase* db = plane_of(p, type);
    if (db == nullptr && type == kPictureLayerTemp) *out = 0;
    if (db == nullptr || p.height <= 0 || p.width <= 0) return nullptr;
    return db;
}

int32_t get_picture_pixel(XqzPicture handle, int8_t type, uint32_t* out, int16_t h, int16_t v) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr || out == nullptr) return kXqzBadParameter;
    if (type == kPictureLayerMask) {
        *out = 0;
        return kXqzNotImplemented;
    }
    if (type == kPictureLayerComposite) {
        Picture::canvas* c = active_canvas();
        read_canvas_row(*c, v + (p == c ? 0 : p->v), h + (p == c ? 0 : p->h), 1, kOutsideBlack, out);
        return kXqzNoError;
    }
    RIP::IPictureDatabase* db = pixel_plane(*p, type, out);
    if (db == nullptr) return kXqzNoError;
    int row = std::clamp<int>(v, 0, p->height - 1), column = std::clamp<int>(h, 0, p->width - 1);
    read_plane_row(db, *p, row, column, 1, out);
    return kXqzNoError;
}

// The four weights of cubic Lagrange interpolation through the samples at
// -1, 0, 1 and 2, at t = fraction / 65536 taken in 4096 steps.
void cubic_weights(int32_t fraction, float w[4]) {
    const float t = static_cast<float>((fraction & 0xFFFF) >> 4) / 4096.0f;
    w[0] = -t * (t - 1) * (t - 2) / 6;
    w[1] = (t + 1) * (t - 1) * (t - 2) / 2;
    w[2] = -(t + 1) * t * (t - 2) / 2;
    w[3] = (t + 1) * t * (t - 1) / 6;
}

// The first of the four samples along one axis and its fraction: the
// position less one and a half pixels, kept so the four stay on the picture.
int cubic_start(int32_t position, int size, int32_t& fraction) {
    int64_t from = static_cast<int64_t>(position) - 3 * 32768;
    const int64_t last = static_cast<int64_t>(std::max(size - 4, 0)) << 16;
    from = std::clamp<int64_t>(from, 0, last);
    fraction = static_cast<int32_t>(from & 0xFFFF);
    return static_cast<int>(from >> 16);
}

// The sixteen words weighed, each channel summed down each column, then
// across, in single precision, rounded and held to 0..255; with SSE2 the four
// channels take the four lanes, each lane in the same order of operations.
uint32_t interpolate_block(const uint32_t (&words)[4][4], const float (&wx)[4], const float (&wy)[4]) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128 across = _mm_setzero_ps();
    for (int c = 0; c < 4; ++c) {
        __m128 down = _mm_setzero_ps();
        for (int r = 0; r < 4; ++r) {
            const __m128i bytes =
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(words[r][c])), zero), zero);
            down = _mm_add_ps(down, _mm_mul_ps(_mm_set1_ps(wy[r]), _mm_cvtepi32_ps(bytes)));
        }
        across = _mm_add_ps(across, _mm_mul_ps(_mm_set1_ps(wx[c]), down));
    }
    const __m128 value =
        _mm_min_ps(_mm_max_ps(_mm_add_ps(across, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(value);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero)));
#else
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float across = 0;
        for (int c = 0; c < 4; ++c) {
            float down = 0;
            for (int r = 0; r < 4; ++r) down += wy[r] * static_cast<float>((words[r][c] >> shift) & 0xFF);
            across += wx[c] * down;
        }
        const float value = std::clamp(across + 0.5f, 0.0f, 255.0f);
        result |= static_cast<uint32_t>(value) << shift;
    }
    return result;
#endif
}

int32_t get_picture_pixel_interp(XqzPicture handle, int8_t type, uint32_t* out, int32_t x, int32_t y) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr || out == nullptr) return kXqzBadParameter;
    if (type == kPictureLayerMask || type == kPictureLayerComposite) {
        *out = 0;
        return kXqzNotImplemented;
    }
    RIP::IPictureDatabase* db = pixel_plane(*p, type, out);
    if (db == nullptr) return kXqzNoError;
    // Colour data only: the other kinds of plane data give 0.
    if (db->DataType() != RIP::tile_data_pixels) {
        *out = 0;
        return kXqzNoError;
    }
    int32_t fx = 0, fy = 0;
    const int left = cubic_start(x, p->width, fx), top = cubic_start(y, p->height, fy);
    float wx[4], wy[4];
    cubic_weights(fx, wx);
    cubic_weights(fy, wy);
    // Outside a layer reads as white rather than the planes' black fill.
    const bool whiten = type == kPictureLayerColor && p != active_canvas();
    uint32_t words[4][4];
    if (left + 3 < p->width && top + 3 < p->height) {
        // The block lies on the picture: one visit to its tile (brushes fetch
        // once per pixel).
        if (!tile_store::get_rows(db, top, left, 4, 4, &words[0][0]))
            for (uint32_t(&row)[4] : words) std::fill(row, row + 4, tile_store::fill_value(db));
    } else {
        for (int r = 0; r < 4; ++r) {
            const int row = std::min(top + r, p->height - 1);
            for (int c = 0; c < 4; ++c) {
                const int column = std::min(left + c, p->width - 1);
                read_plane_row(db, *p, row, column, 1, &words[r][c]);
            }
        }
    }
    if (whiten)
        for (uint32_t(&row)[4] : words)
            for (uint32_t& word : row) word = word == kOutsideBlack ? kOutsideWhite : word;
    *out = interpolate_block(words, wx, wy);
    return kXqzNoError;
}

// Rows in int, so that tiles and columns never wrap a 16-bit position.
int32_t row_get(Picture::picture* p, int type, int v, int h, int count, uint32_t* buffer) {
    if (count == 0) return kXqzNoError;
    if (type == kPictureLayerComposite) {
        Picture::canvas* c = active_canvas();
        read_canvas_row(*c, v + (p == c ? 0 : p->v), h + (p == c ? 0 : p->h), count, kOutsideBlack, buffer);
        return kXqzNoError;
    }
    if (type == kPictureLayerMask) type = kPictureLayerColor; // the colour row, as plug-ins expect
    if (!plane_type(type)) return kXqzNoError;
    RIP::IPictureDatabase* db = plane_of(*p, type);
    if (db == nullptr) {
        if (type == kPictureLayerTemp) std::fill(buffer, buffer + count, 0u);
        return kXqzNoError;
    }
    read_plane_row(db, *p, v, h, count, buffer);
    return kXqzNoError;
}

int32_t row_put(Picture::picture* p, int type, int v, int h, int count, const uint32_t* buffer) {
    if (type == kPictureLayerComposite) return kXqzBadParameter;
    if (type == kPictureLayerMask) return kXqzNotImplemented;
    if (!plane_type(type) || count == 0) return kXqzNoError;
    // A row the picture cannot take is told to the plug-in, which stops.
    if (RIP::IPictureDatabase* db = plane_of(*p, type); db != nullptr && !write_plane_row(db, *p, v, h, count, buffer))
        return kXqzOutOfMemory;
    return kXqzNoError;
}

int32_t get_picture_row(XqzPicture handle, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr || buffer == nullptr || count < 0) return kXqzBadParameter;
    return row_get(p, type, v, h, count, buffer);
}

int32_t put_picture_row(XqzPicture handle, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr || buffer == nullptr || count < 0) return kXqzBadParameter;
    return row_put(p, type, v, h, count, buffer);
}

// Columns go pixel by pixel through the row calls.
int32_t picture_column(XqzPicture handle, int16_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer,
                       bool write) {
    Picture::picture* p = picture_of(handle);
    if (p == nullptr || buffer == nullptr || count < 0) return kXqzBadParameter;
    if (type == kPictureLayerComposite && write) return kXqzBadParameter;
    if (type == kPictureLayerMask || type < 0 || type > kPictureLayerComposite) return kXqzNoError;
    for (int i = 0; i < count; ++i) {
        if (write)
            (void)row_put(p, type, v + i, h, 1, buffer + i);
        else
            (void)row_get(p, type, v + i, h, 1, buffer + i);
    }
    return kXqzNoError;
}
int32_t get_picture_column(XqzPicture handle, int16_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    return picture_column(handle, type, v, h, count, buffer, false);
}
int32_t put_picture_column(XqzPicture handle, int16_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    return picture_column(handle, type, v, h, count, buffer, true);
}

int32_t get_base_tile(XqzPicture layer, PictureTile* tile) {
    Picture::cruiser_plugin* p = plugin_layer_of(layer);
    if (!tile_accepted(tile) || p == nullptr) return kXqzBadParameter;
    Picture::picture* base = floater_base_picture(p);
    if (base == nullptr) return kXqzCannot;
    tile->top = std::max<int16_t>(tile->top, 0);
    tile->left = std::max<int16_t>(tile->left, 0);
    tile->bottom = std::min(tile->bottom, base->height);
    tile->right = std::min(tile->right, base->width);
    if (tile->top >= tile->bottom || tile->left >= tile->right || !base->pixel_db.valid()) return kXqzNoError;
    // The rows fill the buffer from its first word, as the other tile calls
    // do: the buffer holds the clamped rectangle and nothing more.
    const int width = tile->right - tile->left;
    uint32_t* row = tile->pixels;
    for (int v = tile->top; v < tile->bottom; ++v, row += width)
        (void)tile_store::get_row(base->pixel_db.get(), v, tile->left, width, row);
    return kXqzNoError;
}

// The reference of a composite read: a plug-in layer of the active document
// (its origin moves the reads), or null for the document's whole layer list.
struct CompositeReference {
    Picture::canvas* c = nullptr;
    Picture::cruiser* layer = nullptr;
    int dv = 0, dh = 0;
};

// Empty when refused: no document, a layer that is not the document's plug-in
// layer, or no layer given and the document has none.
std::optional<CompositeReference> composite_reference(XqzPicture layer) {
    CompositeReference r;
    r.c = active_canvas();
    if (r.c == nullptr) return std::nullopt;
    if (layer != nullptr) {
        Picture::cruiser_plugin* p = plugin_layer_of(layer);
        if (p == nullptr) return std::nullopt;
        r.layer = p;
        r.dv = p->v;
        r.dh = p->h;
    } else if (r.c->children.next == &r.c->children) {
        return std::nullopt;
    }
    return r;
}

int32_t composite_run(Picture::canvas& c, Picture::cruiser* reference, int v, int h, int count, uint32_t* buffer, bool column) {
    const int across = column ? c.height : c.width, along = column ? c.width : c.height;
    if (v < 0 || v >= along) {
        std::fill(buffer, buffer + count, kOutsideWhite);
        return kXqzBadParameter;
    }
    if (h < 0) {
        const int before = std::min(-h, count);
        std::fill(buffer, buffer + before, kOutsideWhite);
        buffer += before;
        count -= before;
        h = 0;
    }
    if (h >= across) {
        std::fill(buffer, buffer + count, kOutsideWhite);
        return kXqzBadParameter;
    }
    if (h + count > across) {
        std::fill(buffer + (across - h), buffer + count, kOutsideWhite);
        count = across - h;
    }
    if (count < 1) return kXqzBadParameter;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    if (!column)
        return layers.pb_get_composited_below_floater(&c, reference, v, h, count, buffer) ? kXqzNoError
                                                                                          : kXqzBadParameter;
    // Down a column: v is the column and h the first row.
    for (int i = 0; i < count; ++i)
        if (!layers.pb_get_composited_below_floater(&c, reference, h + i, v, 1, buffer + i)) return kXqzBadParameter;
    return kXqzNoError;
}

int32_t get_composite_row(XqzPicture layer, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    auto r = composite_reference(layer);
    if (buffer == nullptr || count < 0 || !r) return kXqzBadParameter;
    return composite_run(*r->c, r->layer, v + r->dv, h + r->dh, count, buffer, false);
}

int32_t get_composite_column(XqzPicture layer, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    auto r = composite_reference(layer);
    if (buffer == nullptr || count < 0 || !r) return kXqzBadParameter;
    // A column: the run goes down rows from v, so the roles of v and h swap.
    return composite_run(*r->c, r->layer, h + r->dh, v + r->dv, count, buffer, true);
}

int32_t get_composite_tile(XqzPicture layer, PictureTile* tile) {
    if (!tile_accepted(tile)) return kXqzBadParameter;
    auto r = composite_reference(layer);
    if (!r) return layer ? kXqzBadParameter : kXqzNoError;
    const int width = tile->right - tile->left;
    uint32_t* row = tile->pixels;
    for (int v = tile->top; v < tile->bottom; ++v, row += width)
        (void)composite_run(*r->c, r->layer, v + r->dv, tile->left + r->dh, width, row, false);
    return kXqzNoError;
}

int32_t get_composite_pixel(XqzPicture layer, uint32_t* out, int16_t h, int16_t v) {
    auto r = composite_reference(layer);
    if (out == nullptr || !r) return kXqzBadParameter;
    // Canvas coordinates; off the canvas the pixel is white and refused,
    // as the row call does, rather than read unguarded.
    if (h < 0 || v < 0 || h >= r->c->width || v >= r->c->height) {
        *out = kOutsideWhite;
        return kXqzBadParameter;
    }
    return composite_run(*r->c, r->layer, v, h, 1, out, false);
}

// One axis of the 2 by 2 neighbourhood: the first sample and the fraction
// (0 to 32767) of the position less half a pixel, kept on the canvas.
int linear_start(int32_t position, int size, int32_t& fraction) {
    int64_t from = static_cast<int64_t>(position) - 32768;
    from = std::clamp<int64_t>(from, 0, static_cast<int64_t>(std::max(size - 1, 0)) << 16);
    fraction = static_cast<int32_t>((from & 0xFFFF) >> 1);
    return static_cast<int>(from >> 16);
}

// a + (b - a) f / 32768 on each byte, rounded down.
uint32_t linear_mix(uint32_t a, uint32_t b, int32_t f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t from = static_cast<int32_t>((a >> shift) & 0xFF), to = static_cast<int32_t>((b >> shift) & 0xFF);
        const int32_t value = from + (((to - from) * f) >> 15);
        out |= static_cast<uint32_t>(value) << shift;
    }
    return out;
}

int32_t get_composite_pixel_interp(XqzPicture layer, uint32_t* out, int32_t x, int32_t y) {
    auto r = composite_reference(layer);
    if (out == nullptr || !r) return kXqzBadParameter;
    Picture::canvas* c = r->c;
    Picture::cruiser* reference = r->layer;
    if (c->width <= 0 || c->height <= 0) return kXqzBadParameter;
    int32_t fx = 0, fy = 0;
    const int h = linear_start(x, c->width, fx), v = linear_start(y, c->height, fy);
    const int h2 = std::min(h + 1, c->width - 1), v2 = std::min(v + 1, c->height - 1);
    uint32_t corner[2][2];
    const int rows[2] = {v, v2}, columns[2] = {h, h2};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 2; ++k)
            if (composite_run(*c, reference, rows[r], columns[k], 1, &corner[r][k], false) != kXqzNoError)
                return kXqzBadParameter;
    *out = linear_mix(linear_mix(corner[0][0], corner[1][0], fy), linear_mix(corner[0][1], corner[1][1], fy), fx);
    return kXqzNoError;
}

int32_t get_paper_color(uint32_t* out) {
    Picture::canvas* c = active_canvas();
    if (c == nullptr) return kXqzNoDocument;
    if (out == nullptr) return kXqzBadParameter;
    *out = c->paper_color;
    return kXqzNoError;
}

// The canvas of a conversion: the active one, with an edit area.
Picture::canvas* viewed_canvas(XqzPicture handle) {
    Picture::canvas* c = active_canvas();
    if (c == nullptr || handle != c || c->GetEditArea() == nullptr) return nullptr;
    return c;
}

// A point or a fixed position through the canvas's view, with a check first.
int32_t convert_point(XqzPicture handle, XqzPoint in, XqzPoint* out, void (Picture::canvas::*convert)(Point*, Point*) const) {
    Picture::canvas* c = viewed_canvas(handle);
    if (c == nullptr) return kXqzNoDocument;
    if (out == nullptr) return kXqzBadParameter;
    Point from{in.v, in.h}, to{};
    (c->*convert)(&from, &to);
    *out = {to.v, to.h};
    return kXqzNoError;
}

int32_t convert_fixed(XqzPicture handle, const int32_t in[2], int32_t out[2], void (Picture::canvas::*convert)(int*, int*) const) {
    Picture::canvas* c = viewed_canvas(handle);
    if (c == nullptr) return kXqzNoDocument;
    if (in == nullptr || out == nullptr) return kXqzBadParameter;
    int from[2] = {in[0], in[1]}, to[2] = {};
    (c->*convert)(from, to);
    out[0] = to[0];
    out[1] = to[1];
    return kXqzNoError;
}

int32_t window_point_to_picture_point(XqzPicture handle, XqzPoint in, XqzPoint* out) {
    return convert_point(handle, in, out, &Picture::canvas::_window_point_to_picture_point);
}
int32_t picture_point_to_window_point(XqzPicture handle, XqzPoint in, XqzPoint* out) {
    return convert_point(handle, in, out, &Picture::canvas::_picture_point_to_window_point);
}
int32_t window_fixed_to_picture_fixed(XqzPicture handle, const int32_t in[2], int32_t out[2]) {
    return convert_fixed(handle, in, out, &Picture::canvas::_window_fixed_to_picture_fixed);
}
int32_t picture_fixed_to_window_fixed(XqzPicture handle, const int32_t in[2], int32_t out[2]) {
    return convert_fixed(handle, in, out, &Picture::canvas::_picture_fixed_to_window_fixed);
}

int32_t get_viewport(XqzPicture handle, XqzRect*, int32_t*, int32_t*) {
    if (viewed_canvas(handle) == nullptr) return kXqzNoDocument;
    return kXqzNotImplemented;
}

int32_t undo_call() {
    if (active_canvas() == nullptr || !Picture::undo_state()) return kXqzNoDocument;
    Picture::undo(false);
    return kXqzNoError;
}

int32_t redo_call() {
    if (active_canvas() == nullptr || !Picture::redo_state()) return kXqzNoDocument;
    Picture::redo();
    return kXqzNoError;
}

int32_t start_paint_undo(XqzPicture handle) {
    Picture::canvas* c = active_canvas();
    auto* l = dynamic_cast<Picture::layer*>(picture_of(handle));
    if (c == nullptr || l == nullptr) return kXqzBadParameter;
    main_drawing_undo = init_floating_undo(c, l, false, 1, nullptr, false);
    return kXqzNoError;
}

constexpr XqzPictureSuite kPictureFunctions = {
    get_current_canvas, get_current_picture, get_current_window, get_floater_result_picture,
    get_floater_base_picture, touch_canvas, touch_rect, get_picture_pixel_size, get_picture_size,
    allocate_temp_layer, dispose_temp_layer, get_picture_tile, put_picture_tile, get_picture_pixel,
    get_picture_pixel_interp, get_picture_row, put_picture_row, get_picture_column, put_picture_column,
    get_base_tile, get_composite_tile, get_composite_row, get_composite_column, get_composite_pixel,
    get_composite_pixel_interp, get_paper_color, window_point_to_picture_point, window_fixed_to_picture_fixed,
    picture_point_to_window_point, picture_fixed_to_window_fixed, get_viewport, undo_call, redo_call,
    start_paint_undo,
};
static_assert(sizeof(XqzPictureSuite) == 34 * sizeof(void*));

} // namespace

Picture::cruiser_plugin* document_plugin_layer(const void* handle) { return plugin_layer_of(handle); }

int32_t composite_below_row(Picture::cruiser_plugin* layer, int v, int h, int count, uint32_t* buffer) {
    Picture::canvas* c = active_canvas();
    if (c == nullptr || layer == nullptr || buffer == nullptr || count < 0) return kXqzBadParameter;
    return composite_run(*c, layer, v, h, count, buffer, false);
}

const XqzPictureSuite& picture_suite_functions() { return kPictureFunctions; }
const void* xqzPictureInit() { return keep_table(kPictureFunctions, false); }
const void* xqzPictureInitCFM() { return keep_table(kPictureFunctions, true); }

void set_floater_base_picture(Picture::cruiser_plugin* layer, Picture::picture* base) {
    if (base)
        base_pictures()[layer] = base;
    else
        base_pictures().erase(layer);
}

void forget_floater_base_picture(const void* layer) { base_pictures().erase(layer); }

Picture::picture* floater_base_picture(Picture::cruiser_plugin* layer) {
    auto it = base_pictures().find(layer);
    if (it != base_pictures().end()) return it->second;
    // A layer read from a document carries its base picture itself.
    return layer != nullptr ? dynamic_cast<Picture::picture*>(layer->plugin_object) : nullptr;
}

} // namespace Zantiq::Orvella::Plugins::Host
