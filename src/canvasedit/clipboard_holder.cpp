// The private clip, the rule that decides whether it or the system clipboard
// is current, the rendering of the program's offer and the text exchange.
#include "canvasedit/clipboard_holder.h"

#include <algorithm>

#include "canvasedit/clipboard_commands.h"
#include "canvasedit/clipboard_import.h"
#include "formats/foreign_files.h"
#include "picture/color_engine.h"
#include "picture/document_parts_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "resources/string_lists.h"
#include "utility/start_up_rows.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::CanvasEdit {

namespace {

using CanvasEdit::PasteboardFlavour;
using CanvasEdit::PasteboardPlatform;
namespace Formats = Zantiq::Orvella::Formats;

constexpr short kPastedLayerNameList = 1, kPastedLayerNameIndex = 357;

// The pixel layers whose flat pixels other applications may have.
Picture::layer* PixelClip(Picture::cruiser* clip) {
    if (clip == nullptr) return nullptr;
    switch (clip->kind) {
    case Picture::kCruiserImage:
    case Picture::kCruiserPlugin:
    case Picture::kCruiserWaterColor:
    case Picture::kCruiserLiquidInk: return dynamic_cast<Picture::layer*>(clip);
    default: return nullptr;
    }
}

// A layer pixel word (transparency in the top byte) as RGBA bytes.
void ToRgba(const unsigned int* words, int count, uint8_t* out) {
    for (int i = 0; i < count; ++i) {
        const unsigned int w = words[i];
        out[4 * i + 0] = uint8_t(w >> 16);
        out[4 * i + 1] = uint8_t(w >> 8);
        out[4 * i + 2] = uint8_t(w);
        out[4 * i + 3] = uint8_t(255 - (w >> 24));
    }
}

// A decoded picture as a new image layer at (0, 0); null when it cannot be
// made or written.
Picture::layer* LayerFromPicture(const Formats::PictureDescription& picture) {
    const uint32_t w = picture.width, h = picture.height;
    if (w < 1 || h < 1 || w > uint32_t(Picture::kMaxDocumentSide) || h > uint32_t(Picture::kMaxDocumentSide) ||
        picture.rgba.size() != size_t(w) * h * 4)
        return nullptr;
    Picture::layer* l = Picture::make_picture_scrap(short(h), short(w), 0xFF000000u, true);
    if (l == nullptr) return nullptr;
    std::vector<unsigned int> row(w);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* p = picture.rgba.data() + size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x, p += 4)
            row[x] = p[3] == 0 ? 0xFF000000u
                               : (unsigned(255 - p[3]) << 24) | (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
        if (!tile_store::put_row(l->pixel_db.get(), int(y), 0, int(w), row.data())) {
            dispose_cruiser(l);
            return nullptr;
        }
    }
    l->h = l->v = 0;
    l->bounds = Rect{0, 0, int16_t(h), int16_t(w)};
    l->opacity = 0xFFFF;
    l->composite_method = 0;
    l->depth_method = 0;
    l->feathered = false;
    l->feather = 0;
    TKvoStringUTF8 name;
    if (GetIndexString(name, kPastedLayerNameList, kPastedLayerNameIndex)) l->name = name;
    return l;
}

} // namespace

void scrap_holder::clear() {
    dispose_cruiser(clip);
    clip = nullptr;
    source = nullptr;
}

void scrap_holder::backup_color_settings(const Picture::ICMDocument* settings) {
    if (settings == nullptr) return;
    Picture::IDocumentParts& parts = Registered<Picture::IDocumentParts>::get();
    parts.delete_cm_document(color_settings);
    color_settings = parts.createNewCMDocument();
    if (color_settings) color_settings->copyProfileSettings(*settings);
}

Clipboard& clipboard() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Made empty on first use; the clip is not freed at process exit.
    static Clipboard* state = new Clipboard();
    return *state;
}

scrap_holder& get_scrap_holder() { return clipboard().holder(); }

void Clipboard::check_stale() {
    if (!PasteboardPlatform::get().changed_by_others()) return;
    if (mPrivateCurrent) {
        mHolder.clear();
        mPrivateCurrent = false;
    }
    mReadPending = true;
}

void Clipboard::finalize_copy() {
    // The new clip replaces whatever another application put there; a
    // change reported before now is no longer of interest.
    (void)PasteboardPlatform::get().changed_by_others();
    mReadPending = false;
    if (PixelClip(mHolder.clip) != nullptr)
        (void)PasteboardPlatform::get().offer({PasteboardFlavour::png, PasteboardFlavour::tiff},
                                              [this](PasteboardFlavour f) { return render(f); });
    else
        // A group, shape or text clip stays inside the program: the system
        // clipboard is emptied (text on it included) and owned by us.
        (void)PasteboardPlatform::get().offer({}, [](PasteboardFlavour) { return std::vector<uint8_t>(); });
    mPrivateCurrent = true;
    update_cut_copy_paste_state();
}

void Clipboard::read_system_clipboard() {
    check_stale();
    // The private clip stays current until another application changes the
    // clipboard; an application taking our offer changes nothing here.
    if (mPrivateCurrent || !mReadPending) return;
    mReadPending = false;
    mHolder.clear();
    CanvasEdit::IPasteboardPlatform& board = PasteboardPlatform::get();
    constexpr PasteboardFlavour kOrder[] = {PasteboardFlavour::png, PasteboardFlavour::tiff, PasteboardFlavour::jpeg,
                                            PasteboardFlavour::bmp};
    for (PasteboardFlavour flavour : kOrder) {
        std::vector<uint8_t> bytes;
        if (!board.read(flavour, bytes) || bytes.empty()) continue;
        Formats::PictureDescription picture;
        std::string error;
        if (!CanvasEdit::decode_clipboard_picture(bytes, flavour, picture, error)) continue;
        if (uint64_t(picture.width) * picture.height > CanvasEdit::kClipboardMostPixels) continue;
        if (Picture::layer* l = LayerFromPicture(picture)) {
            mHolder.clip = l;
            mHolder.source = nullptr;
        }
        return;
    }
}

void Clipboard::finalize_at_quit() { PasteboardPlatform::get().settle_offers(); }

std::vector<uint8_t> Clipboard::render(PasteboardFlavour flavour) {
    Picture::layer* l = PixelClip(mHolder.clip);
    if (l == nullptr || l->width <= 0 || l->height <= 0) return {};
    if (flavour != PasteboardFlavour::png && flavour != PasteboardFlavour::tiff) return {};
    Formats::PictureDescription picture;
    picture.width = uint32_t(l->width);
    picture.height = uint32_t(l->height);
    picture.hasAlpha = true;
    picture.resolution = l->resolution > 0 ? l->resolution : 72.0;
    Formats::WriteOptions options;
    options.compress = true;
    options.saveAlpha = true;
    std::vector<unsigned int> row(size_t(l->width));
    // Rendered band by band as the encoder asks, never the whole picture at once.
    options.giveRows = [&](uint32_t top, uint32_t rows, uint8_t* rgba) {
        for (uint32_t r = 0; r < rows; ++r) {
            if (!tile_store::get_row_extended(l->pixel_db.get(), int(top + r), 0, l->width, row.data())) return false;
            ToRgba(row.data(), l->width, rgba + size_t(r) * size_t(l->width) * 4);
        }
        return true;
    };
    std::vector<uint8_t> out;
    const Formats::WriteResult written = Formats::WritePicture(
        picture, flavour == PasteboardFlavour::png ? Formats::FileType::PNG : Formats::FileType::TIFF, out, options);
    if (!written.ok) return {};
    return out;
}

int32_t Clipboard::read_text_size() {
    check_stale();
    std::string text;
    if (!PasteboardPlatform::get().read_text(text)) return 0;
    return int32_t(std::min<size_t>(text.size(), size_t(INT32_MAX)));
}

bool Clipboard::read_text(std::string& text) {
    check_stale();
    std::string read;
    if (!PasteboardPlatform::get().read_text(read) || read.empty()) return false;
    text = std::move(read);
    return true;
}

void Clipboard::write_text(const std::string& text) {
    check_stale();
    // The holder stays: a private clip that was current still pastes as a layer.
    PasteboardPlatform::get().write_text(text);
}

void update_private_scrap() {
    MAC_read_mac_scrap();
    update_cut_copy_paste_state();
}

// What another application left on the clipboard becomes the clip, once the
// input devices are open.
extern const Utility::StartUpRow kClipboardStartUp{.name = "clipboard",
                                                   .phase = Utility::StartUpPhase::input,
                                                   .after = {"input-devices"},
                                                   .run = [] {
                                                       update_private_scrap();
                                                       return true;
                                                   }};

void MAC_read_mac_scrap() { clipboard().read_system_clipboard(); }
void finalize_mac_scrap() { clipboard().finalize_at_quit(); }
void release_clipboard() {
    clipboard().finalize_at_quit();
    get_scrap_holder().clear();
}
int32_t read_text_scrap_size() { return clipboard().read_text_size(); }
bool read_text_scrap(std::string& text) { return clipboard().read_text(text); }
void write_text_scrap(const std::string& text) { clipboard().write_text(text); }

bool clipboard_has_clip() { return get_scrap_holder().clip != nullptr; }
int clipboard_clip_kind() {
    const Picture::cruiser* clip = get_scrap_holder().clip;
    return clip ? clip->kind : -1;
}

} // namespace Zantiq::Orvella::CanvasEdit
