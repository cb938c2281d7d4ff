// Makes the layers a layered picture file holds into the layers of the
// document opened from it.
#include "app/file_layers_open.h"

#include "app/feature.h"
#include "fileio/native_content.h"
#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/combine_methods.h"
#include "rip/tile.h"

#include <algorithm>

namespace Zantiq::Orvella::App {

namespace {

namespace tile_store = Picture::tile_store;
using Formats::LayerDescription;
using Formats::LayerRole;

// The largest coordinate a document's rectangles hold.
constexpr int64_t kMostCoordinate = 32767;

bool fitsCoordinates(int left, int top, uint32_t width, uint32_t height) {
    return left >= -kMostCoordinate && top >= -kMostCoordinate && int64_t(left) + width <= kMostCoordinate &&
           int64_t(top) + height <= kMostCoordinate;
}

// One row of not premultiplied RGBA as the document's words: the colour,
// and the transparency in the top byte (a transparent pixel is the empty
// word layers start with).
void wordsOfRow(const uint8_t* rgba, size_t count, bool opaque, std::vector<unsigned int>& words) {
    words.resize(count);
    for (size_t x = 0; x < count; ++x, rgba += 4) {
        const unsigned alpha = opaque ? 255u : rgba[3];
        words[x] = alpha == 0 ? 0xFF000000u
                              : uint32_t(255 - alpha) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }
}

bool putRows(Picture::picture& into, const LayerDescription& from, bool opaque) {
    std::vector<unsigned int> words;
    for (uint32_t y = 0; y < from.height; ++y) {
        wordsOfRow(from.rgba.data() + size_t(y) * from.width * 4, from.width, opaque, words);
        if (!tile_store::put_row(into.pixel_db.get(), int(y), 0, int(from.width), words.data())) return false;
    }
    return true;
}

bool isNormal(short method) {
    return method == Umbral::MergeModes::alg_normal || method == Umbral::MergeModes::alg_opacity;
}

// The bottom layer as the program writes its canvas: opaque, over the whole
// picture, plain, at the top level.
bool isWrittenCanvas(const Formats::PictureDescription& picture) {
    if (picture.layers.empty()) return false;
    const LayerDescription& d = picture.layers.front();
    if (d.role != LayerRole::pixels || d.name != "Canvas" || d.left != 0 || d.top != 0 || d.width != picture.width ||
        d.height != picture.height || d.opacity != 255 || !d.visible || d.hasMask || !isNormal(d.compositeMethod) ||
        d.rgba.size() != size_t(d.width) * d.height * 4)
        return false;
    for (size_t i = 3; i < d.rgba.size(); i += 4)
        if (d.rgba[i] != 255) return false;
    return true;
}

bool attachMask(Picture::canvas* document, Picture::layer* l, const LayerDescription& d, std::string& error) {
    const Formats::LayerMaskDescription& m = d.mask;
    FileIO::LayerMaskData data;
    if (m.width == 0 || m.height == 0) {
        // A mask of its default value alone covers the layer with it.
        data.full = l->bounds;
        data.values.assign(size_t(data.rows()) * size_t(data.columns()), m.outside);
    } else {
        if (!fitsCoordinates(m.left, m.top, m.width, m.height) || m.gray.size() != size_t(m.width) * m.height) {
            error = "the mask of the layer \"" + d.name + "\" lies beyond the largest coordinates a document has";
            return false;
        }
        data.full = Rect{int16_t(m.top), int16_t(m.left), int16_t(m.top + int(m.height)), int16_t(m.left + int(m.width))};
        data.values = m.gray;
    }
    data.fill = m.outside;
    // The mask's position flag is set exactly when the file's relative bit is clear.
    data.flag1 = !m.relative;
    data.flag2 = !m.disabled;
    return Registered<FileIO::INativeMasks>::get().attach_layer_mask(*document, *l, std::move(data), error);
}

Picture::layer* makePixelLayer(Picture::canvas* document, const LayerDescription& d, std::string& error) {
    if (!fitsCoordinates(d.left, d.top, std::max<uint32_t>(d.width, 1), std::max<uint32_t>(d.height, 1))) {
        error = "the layer \"" + d.name + "\" lies beyond the largest coordinates a document has";
        return nullptr;
    }
    // A layer without pixels stands as one transparent pixel at its corner.
    Rect r{int16_t(d.top), int16_t(d.left), int16_t(d.top + int(std::max<uint32_t>(d.height, 1))),
           int16_t(d.left + int(std::max<uint32_t>(d.width, 1)))};
    Picture::layer* l = Picture::make_floating_picture(document, &r, 0xFF000000u, true, 0, 0, false);
    if (l == nullptr) {
        error = "no memory for the layer \"" + d.name + "\"";
        return nullptr;
    }
    l->kind = Picture::kCruiserImage;
    l->bounds = r;
    l->h = r.left;
    l->v = r.top;
    l->name.FromUTF8(d.name.c_str());
    l->opacity = uint16_t(d.opacity * 257u);
    l->composite_method = Umbral::MergeModes::IsLayerCombine(d.compositeMethod)
                              ? int16_t(d.compositeMethod)
                              : int16_t(Umbral::MergeModes::alg_normal);
    if (!d.visible) l->flags |= Picture::kCruiserHidden;
    if (d.rgba.size() == size_t(d.width) * d.height * 4 && !putRows(*l, d, false)) {
        dispose_cruiser(l);
        error = "no memory for the pixels of the layer \"" + d.name + "\"";
        return nullptr;
    }
    return l;
}

// The bytes of the tiles that hold `width` x `height` values of `bytes`
// each, `columns` values a tile across, wherever the tiles' grid falls.
uint64_t tileBytes(uint64_t width, uint64_t height, uint64_t columns, uint64_t bytes) {
    const uint64_t rows = RIP::kTileSize;
    return (std::max<uint64_t>(width, 1) + 2 * columns - 2) / columns * ((std::max<uint64_t>(height, 1) + 2 * rows - 2) / rows) *
           columns * rows * bytes;
}

// What the layers' tiles take: pixel words, and mask values four to a word.
uint64_t layerTileBytes(const Formats::PictureDescription& picture) {
    uint64_t total = 0;
    for (const LayerDescription& d : picture.layers) {
        if (d.role != LayerRole::pixels) continue;
        total += tileBytes(d.width, d.height, RIP::kTileSize, 4);
        if (d.hasMask) total += tileBytes(std::max(d.mask.width, d.width), std::max(d.mask.height, d.height), RIP::kTileSize * 4, 1);
    }
    return total;
}

} // namespace

bool PlaceFileLayers(Picture::canvas* document, const Formats::PictureDescription& picture, uint64_t budget,
                     std::vector<std::string>& notes, std::string& error) {
    if (document == nullptr || picture.layers.empty()) return true;
    if (const uint64_t needed = layerTileBytes(picture); needed > budget) {
        error = "its " + std::to_string(picture.layers.size()) + " layers need more memory than the program may use (" +
                std::to_string(needed >> 20) + " MB of " + std::to_string(budget >> 20) + " MB)";
        return false;
    }
    // The layers lie over the paper, or over the canvas the program wrote.
    const bool ownCanvas = isWrittenCanvas(picture);
    if (ownCanvas) {
        if (!putRows(*document, picture.layers.front(), true)) {
            error = "no memory for the canvas";
            return false;
        }
    } else {
        tile_store::clear_to_fill(document->pixel_db.get());
    }
    const bool groups = Feature::Enabled("ft_PhotoShop_Group");
    bool groupsTold = false;
    std::vector<Picture::cruiser_group*> path{document};
    std::vector<Picture::cruiser_group*> topGroups;
    for (size_t i = ownCanvas ? 1 : 0; i < picture.layers.size(); ++i) {
        const LayerDescription& d = picture.layers[i];
        Picture::cruiser_group* into = path.back();
        if (d.role != LayerRole::pixels && !groups) {
            if (!groupsTold) notes.push_back("its layer groups were left out: their layers stand at the top level");
            groupsTold = true;
            continue;
        }
        if (d.role == LayerRole::groupBegin) {
            Picture::cruiser_group* g = Layers::make_empty_cruiser_group();
            if (g == nullptr) {
                error = "no memory for a layer group";
                return false;
            }
            g->in_group = into != document;
            Picture::append_cruiser(&into->children, g);
            if (into == document) topGroups.push_back(g);
            path.push_back(g);
            continue;
        }
        if (d.role == LayerRole::group) {
            // The reader pairs every group with its beginning.
            if (path.size() < 2) continue;
            Picture::cruiser_group* g = path.back();
            path.pop_back();
            g->name.FromUTF8(d.name.c_str());
            g->is_open = d.expanded;
            if (!d.visible) g->flags |= Picture::kCruiserHidden;
            continue;
        }
        Picture::layer* l = makePixelLayer(document, d, error);
        if (l == nullptr) return false;
        l->in_group = into != document;
        Picture::append_cruiser(&into->children, l);
        if (d.hasMask && !attachMask(document, l, d, error)) return false;
    }
    for (Picture::cruiser_group* g : topGroups) Layers::compute_group_rect(g);
    return true;
}

} // namespace Zantiq::Orvella::App
