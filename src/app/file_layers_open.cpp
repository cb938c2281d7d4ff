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
#include "rip/picture_database.h"
#include "rip/tile.h"

#include <algorithm>
#include <utility>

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
// picture, plain, at the top level. `madeOpaque`: its pixels went into a
// layer as they decoded, all of them opaque.
bool isWrittenCanvas(const Formats::PictureDescription& picture, bool madeOpaque) {
    if (picture.layers.empty()) return false;
    const LayerDescription& d = picture.layers.front();
    if (d.role != LayerRole::pixels || d.name != "Canvas" || d.left != 0 || d.top != 0 || d.width != picture.width ||
        d.height != picture.height || d.opacity != 255 || !d.visible || d.hasMask || !isNormal(d.compositeMethod))
        return false;
    if (d.rgba.empty()) return madeOpaque;
    if (d.rgba.size() != size_t(d.width) * d.height * 4) return false;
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

// Whether a layer's pixels are few enough to be kept as its cell's patch
// once they are in (RIP::IPictureDatabase::KeepSmallCellsAsPatches).
bool keptAsPatch(uint64_t width, uint64_t height) {
    return width <= uint64_t(RIP::kTileSize) && height <= uint64_t(RIP::kTileSize) &&
           RIP::FitsOnePatch((long long)width, (long long)height);
}

// A layer of the description's place and size, no pixels put yet.
Picture::layer* makeLayerAt(Picture::canvas* document, const LayerDescription& d, std::string& error) {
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
    Layers::note_layer_name(document, l->name);
    return l;
}

// The description's settings on its layer.
void takeSettings(Picture::layer* l, const LayerDescription& d) {
    l->name.FromUTF8(d.name.c_str());
    l->opacity = uint16_t(d.opacity * 257u);
    l->composite_method = Umbral::MergeModes::IsLayerCombine(d.compositeMethod)
                              ? int16_t(d.compositeMethod)
                              : int16_t(Umbral::MergeModes::alg_normal);
    if (!d.visible) l->flags |= Picture::kCruiserHidden;
}

Picture::layer* makePixelLayer(Picture::canvas* document, const LayerDescription& d, std::string& error) {
    Picture::layer* l = makeLayerAt(document, d, error);
    if (l == nullptr) return nullptr;
    takeSettings(l, d);
    if (d.rgba.size() == size_t(d.width) * d.height * 4 && !putRows(*l, d, false)) {
        dispose_cruiser(l);
        error = "no memory for the pixels of the layer \"" + d.name + "\"";
        return nullptr;
    }
    // A small layer keeps its pixels alone and gives its tile back.
    if (keptAsPatch(d.width, d.height)) l->pixel_db.get()->KeepSmallCellsAsPatches();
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
// What a patch costs beside its words: its record, its vector and their
// allocations' heads.
constexpr uint64_t kPatchRecordBytes = 128;

// A mask's values are four to a word from its rectangle's first column: one
// that lies in one cell and fills at most a quarter of its words costs
// them (Masks::keep_small_mask_as_patches gives its tile back); another one
// the tiles of its rectangle or of its layer's, the larger.
uint64_t maskBytes(const LayerDescription& d) {
    const uint64_t width = std::max<uint64_t>(d.mask.width, 1), height = std::max<uint64_t>(d.mask.height, 1);
    const uint64_t words = (width + 3) / 4;
    if (d.mask.width > 0 && d.mask.height > 0 && width <= uint64_t(RIP::kMaskTileSpan) &&
        height <= uint64_t(RIP::kTileSize) && words * height <= uint64_t(RIP::kMostPatchWords))
        return words * height * 4 + kPatchRecordBytes;
    return tileBytes(std::max(d.mask.width, d.width), std::max(d.mask.height, d.height), RIP::kTileSize * 4, 1);
}

uint64_t layerTileBytes(const std::vector<LayerDescription>& layers) {
    uint64_t total = 0;
    for (const LayerDescription& d : layers) {
        if (d.role != LayerRole::pixels) continue;
        // A small layer costs its own pixels: the tile it decodes into is
        // given back once its rows are in.
        total += keptAsPatch(d.width, d.height) ? std::max<uint64_t>(d.width, 1) * std::max<uint64_t>(d.height, 1) * 4 + kPatchRecordBytes
                                                : tileBytes(d.width, d.height, RIP::kTileSize, 4);
        if (d.hasMask) total += maskBytes(d);
    }
    return total;
}

} // namespace

FileLayerMaker::~FileLayerMaker() {
    for (Picture::layer* l : mMade)
        if (l != nullptr) dispose_cruiser(l);
}

bool FileLayerMaker::take(size_t index, const LayerDescription& layer, uint32_t top, uint32_t rows,
                          const uint8_t* rgba, std::string& error) {
    if (mDocument == nullptr) return false;
    if (index >= mMade.size()) {
        mMade.resize(index + 1, nullptr);
        mOpaque.resize(index + 1, true);
    }
    if (mMade[index] == nullptr && (mMade[index] = makeLayerAt(mDocument, layer, error)) == nullptr) return false;
    std::vector<unsigned int> words;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* row = rgba + size_t(y) * layer.width * 4;
        for (size_t i = 3; mOpaque[index] && i < size_t(layer.width) * 4; i += 4) mOpaque[index] = row[i] == 255;
        wordsOfRow(row, layer.width, false, words);
        if (!tile_store::put_row(mMade[index]->pixel_db.get(), int(top + y), 0, int(layer.width), words.data())) {
            error = "no memory for the pixels of the layer \"" + layer.name + "\"";
            return false;
        }
    }
    // A small layer, whole, keeps its pixels alone and gives its tile back.
    if (top + rows == layer.height && keptAsPatch(layer.width, layer.height))
        mMade[index]->pixel_db.get()->KeepSmallCellsAsPatches();
    return true;
}

bool FileLayerMaker::fits(const std::vector<LayerDescription>& layers, uint64_t budget, std::string& error) {
    if (const uint64_t needed = layerTileBytes(layers); needed > budget) {
        error = "its " + std::to_string(layers.size()) + " layers need more memory than the program may use (" +
                std::to_string(needed >> 20) + " MB of " + std::to_string(budget >> 20) + " MB)";
        return false;
    }
    return true;
}

Picture::layer* FileLayerMaker::release(size_t index) {
    return index < mMade.size() ? std::exchange(mMade[index], nullptr) : nullptr;
}

bool PlaceFileLayers(Picture::canvas* document, const Formats::PictureDescription& picture, uint64_t budget,
                     std::vector<std::string>& notes, std::string& error, FileLayerMaker* made) {
    if (document == nullptr || picture.layers.empty()) return true;
    if (!FileLayerMaker::fits(picture.layers, budget, error)) return false;
    // The layers lie over the paper, or over the canvas the program wrote.
    const bool ownCanvas = isWrittenCanvas(picture, made != nullptr && made->opaque(0));
    // The pixel layers, counted as the file's reader counts them.
    size_t pixelLayer = 0;
    if (ownCanvas) {
        const LayerDescription& d = picture.layers.front();
        Picture::layer* kept = made != nullptr ? made->release(pixelLayer) : nullptr;
        ++pixelLayer;
        const bool put = kept != nullptr ? tile_store::copy_block(kept->pixel_db.get(), 0, 0, int(d.height), int(d.width),
                                                                  document->pixel_db.get(), 0, 0, false, false, 0,
                                                                  nullptr, nullptr)
                                         : putRows(*document, d, true);
        if (kept != nullptr) dispose_cruiser(kept);
        if (!put) {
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
        Picture::layer* l = made != nullptr ? made->release(pixelLayer) : nullptr;
        ++pixelLayer;
        if (l != nullptr)
            takeSettings(l, d);
        else
            l = makePixelLayer(document, d, error);
        if (l == nullptr) return false;
        l->in_group = into != document;
        Picture::append_cruiser(&into->children, l);
        if (d.hasMask && !attachMask(document, l, d, error)) return false;
    }
    for (Picture::cruiser_group* g : topGroups) Layers::compute_group_rect(g);
    return true;
}

} // namespace Zantiq::Orvella::App
