// The pack suite: parts of the composite below a plug-in layer as picture
// files, their options, and a shared GIF colour table.
#include "plugins/host/pack_suite.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/content_folders.h"
#include "fileio/save_pipeline.h"
#include "formats/file_types.h"
#include "formats/foreign_files.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/ui_neighbour.h"
#include "plugins/host/host_services.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/suite_table.h"
#include "utility/tile_memory.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// The types a part is written in; the extension and the feature that lets
// the file be written in the type (its own) are the type's in the table of
// file types.
struct PackFormat {
    int8_t code;
    Formats::FileType type;
};
constexpr PackFormat kFormats[] = {
    {kXqzPackJPEG, Formats::FileType::JPEG},
    {kXqzPackGIF, Formats::FileType::GIF},
    {kXqzPackTIFF, Formats::FileType::TIFF},
};
const PackFormat& kGifForm = kFormats[1];

const PackFormat* format_of(int8_t code) {
    for (const PackFormat& f : kFormats)
        if (f.code == code) return &f;
    return nullptr;
}

// Whether the edition writes parts in the format's type: its own feature.
bool type_enabled(const PackFormat& format) {
    const std::string feature = Utility::FileTypeFeature(*Utility::FileTypeOfNumber(int(format.type)));
    return Registered<Picture::IUserInterface>::get().feature_enabled(feature);
}

// The rows and columns of an inclusive part; none when it is upside down or
// larger than a picture may be.
bool part_size(const XqzRect* part, int& rows, int& columns) {
    if (part == nullptr) return false;
    rows = int(part->bottom) - int(part->top) + 1;
    columns = int(part->right) - int(part->left) + 1;
    return rows >= 1 && columns >= 1 && rows <= kMostPartSide && columns <= kMostPartSide;
}

// A temporary picture holding the part of what lies below the layer, named
// with `name`; null when it cannot be made.
Picture::canvas* part_picture(Picture::cruiser_plugin* layer, const XqzRect& part, int rows, int columns, const std::string& name) {
    // Room for the picture's pixels is asked for before it is made.
    if (!Utility::TileMemoryPrep(uint64_t(rows) * uint64_t(columns) * 4u)) return nullptr;
    Picture::canvas* made = Picture::make_picture(short(rows), short(columns), TKvoStringUTF8(""), 0, false, false);
    if (made == nullptr) return nullptr;
    if (!made->pixel_db.valid()) {
        dispose_picture(made);
        return nullptr;
    }
    made->setFileName(TKvoStringUTF8(name.c_str()));
    std::vector<uint32_t> row(static_cast<size_t>(columns));
    for (int v = 0; v < rows; ++v) {
        (void)composite_below_row(layer, part.top + v, part.left, columns, row.data());
        if (!tile_store::put_row(made->pixel_db.get(), v, 0, columns, row.data())) {
            dispose_picture(made);
            return nullptr;
        }
    }
    return made;
}

// The picture as the foreign writers take it, a band of rows at a time.
Formats::PictureDescription describe(Picture::canvas* picture, Formats::WriteOptions& options) {
    Formats::PictureDescription description;
    description.width = uint32_t(picture->width);
    description.height = uint32_t(picture->height);
    options.giveRows = [picture](uint32_t top, uint32_t rows, uint8_t* to) {
        std::vector<uint32_t> row(size_t(picture->width));
        for (uint32_t y = top; y < top + rows; ++y) {
            if (!tile_store::get_row(picture->pixel_db.get(), int(y), 0, picture->width, row.data())) return false;
            Formats::OpaqueRGBAFromWords(row.data(), row.size(), to);
            to += row.size() * 4;
        }
        return true;
    };
    return description;
}

int32_t set_export_options(int8_t code, const void* record) {
    PackState& state = pack_state();
    switch (code) {
    case kXqzPackJPEG: {
        if (record == nullptr) return kXqzBadParameter;
        const auto* jpeg = static_cast<const XqzJPEGExportOptions*>(record);
        if (!std::isfinite(jpeg->quality) || !std::isfinite(jpeg->smoothing)) return kXqzBadParameter;
        state.options.jpegQuality = std::fmin(std::fmax(jpeg->quality, 0.0f), 1.0f);
        state.options.jpegSmoothing = std::fmin(std::fmax(jpeg->smoothing, 0.0f), 1.0f);
        state.options.jpegProgressive = jpeg->progressive != 0;
        return kXqzNoError;
    }
    case kXqzPackGIF: {
        if (record == nullptr) return kXqzBadParameter;
        const auto* gif = static_cast<const XqzGIFExportOptions*>(record);
        state.options.gifColors = gif->colors >= 1 && gif->colors <= 8 ? 1 << gif->colors : 256;
        state.options.gifInterlaced = gif->interlaced != 0;
        return kXqzNoError;
    }
    case kXqzPackTIFF: return kXqzNoError;
    default: return kXqzNotImplemented;
    }
}

int32_t export_picture(void* handle, const unsigned char* name, int8_t code, const XqzRect* part) {
    Picture::cruiser_plugin* layer = document_plugin_layer(handle);
    const PackFormat* format = format_of(code);
    int rows = 0, columns = 0;
    if (layer == nullptr || format == nullptr || name == nullptr || name[0] == 0 || !part_size(part, rows, columns))
        return kXqzBadParameter;
    const std::string path =
        std::string(reinterpret_cast<const char*>(name + 1), name[0]) + Formats::ExtensionOf(format->type);
    Picture::canvas* picture = part_picture(layer, *part, rows, columns, path);
    if (picture == nullptr) return kXqzCannot;
    bool written;
    if (type_enabled(*format)) {
        Formats::WriteOptions options = pack_state().options;
        if (format->type == Formats::FileType::GIF && pack_state().shared_table)
            options.gifPalette = pack_state().shared_table->medianCut(options.gifColors);
        const Formats::PictureDescription description = describe(picture, options);
        written = Formats::WritePictureFile(description, path, format->type, options).ok;
    } else {
        // The format is not in this edition: the picture's own type.
        written = FileIO::write_out_file(picture, path, {}).status == FileIO::kSaved;
    }
    dispose_picture(picture);
    return written ? kXqzNoError : kXqzCannot;
}

int32_t init_global_color_table() {
    pack_state().shared_table.emplace();
    return kXqzNoError;
}

int32_t add_one_part_to_popularity(void* handle, const XqzRect* part) {
    Picture::cruiser_plugin* layer = document_plugin_layer(handle);
    int rows = 0, columns = 0;
    if (layer == nullptr || !part_size(part, rows, columns)) return kXqzBadParameter;
    PackState& state = pack_state();
    if (!state.shared_table) return kXqzCannot;
    Picture::canvas* picture = part_picture(layer, *part, rows, columns, std::string("Tmp") + Formats::ExtensionOf(kGifForm.type));
    if (picture == nullptr) return kXqzCannot;
    std::vector<uint32_t> row(static_cast<size_t>(columns));
    for (int v = 0; v < rows; ++v)
        if (tile_store::get_row(picture->pixel_db.get(), v, 0, columns, row.data()))
            state.shared_table->addWords(row.data(), row.size());
    dispose_picture(picture);
    return kXqzNoError;
}

int32_t clear_global_color_table() {
    pack_state().shared_table.reset();
    return kXqzNoError;
}

// This program has no export preview controls to show a part in.
int32_t preview_control(void*, const XqzRect*, void*, int32_t, void**) { return kXqzNotImplemented; }

void* contents_manager() { return Content::ContentsManager::GetInstance(); }

constexpr XqzPackSuite kPackFunctions = {
    set_export_options,     export_picture,  nullptr,         init_global_color_table,
    add_one_part_to_popularity, clear_global_color_table, preview_control, preview_control,
    contents_manager,
};


} // namespace

const void* xqzOrvellaPackInit() { return keep_table(kPackFunctions, false); }
const void* xqzOrvellaPackInitCFM() { return keep_table(kPackFunctions, true); }
const XqzPackSuite& pack_suite_functions() { return kPackFunctions; }

PackState& pack_state() { return *host_services().pack; }

} // namespace Zantiq::Orvella::Plugins::Host
