// Embedded clone sources: the image list, the clone picture built from the
// current image, switching between image and pattern, naming, removal, the
// stored preference record and the images read back from a file.
#include "picture/clone_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "picture/canvas.h"
#include "picture/clone_mapping_neighbour.h"
#include "picture/clone_reference.h"
#include "picture/clone_source_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/ui_neighbour.h"
#include "picture/undo.h"
#include "platform/image/image_buffer.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

using Zantiq::Orvella::Platform::ImageBuffer;

namespace {

ICloneSourceServices& Services() {
    return Registered<ICloneSourceServices>::get();
}

// Tells what shows the clone source that it changed.
void SourceChanged() {
    Registered<IMediaState>::get().clone_source_changed();
}

// Names compare byte for byte: exact and case-sensitive.
bool SameName(const TKvoStringUTF8& a, const TKvoStringUTF8& b) {
    return std::strcmp(a.GetUTF8(), b.GetUTF8()) == 0;
}

// A new clone picture of the canvas's size on its paper colour.
picture* MakeClonePicture(canvas& c) {
    // Named after the current clone source at this moment, so a caller that wants the new name on
    // it must set current_name first. Null is passed on when the picture can't be made.
    canvas* made = make_picture(c.height, c.width, c.clone_prefs.current_name, c.paper_color, true,
                                true);
    if (made == nullptr) return nullptr;
    made->flags |= kClonePictureFlag;
    made->paper_color = c.paper_color;
    return made;
}

// The pattern library's current pattern becomes the clone source, if any.
void PatternAsSource() {
    IMediaState& media = Registered<IMediaState>::get();
    // Without a current pattern nothing is set here, so the clone source stays as the caller left
    // it.
    if (picture* pattern = media.GetCurrentPatternFromLibrary()) media.set_clone_to_pattern(pattern);
}

// No current image: the clone picture shows only paper, the pattern is the
// source, and the panels follow.
void NoImageLeft(canvas& c) {
    if (c.clone_picture != nullptr && c.clone_picture->pixel_db.valid()) {
        Rect whole = {0, 0, c.clone_picture->height, c.clone_picture->width};
        fill_picture_rect(c.clone_picture, &whole, c.paper_color, true, false);
    }
    ICloneSourceServices& services = Services();
    services.autopaint_updateUI();
    // clone_source is shared by the documents, so it is cleared only when it points at this
    // canvas's picture. It must be cleared before PatternAsSource, which may set a new source;
    // clearing afterwards could lose it.
    if (clone_source == c.clone_picture) clone_source = nullptr;
    // The old value of image_source decides whether the switch in the panel has to move, so it is
    // tested before it is overwritten.
    if (c.clone_prefs.image_source) services.setImageSourceUI(false);
    c.clone_prefs.image_source = false;
    PatternAsSource();
    services.enableImageSourceUI(false);
    services.set_panel_flag("enable-delete-source", false);
    services.reload(true);
    services.inval_all_buffers();
    SourceChanged();
}

// The rebuild that follows a change of the current image.
void RebuildCurrent(canvas& c, bool redraw) {
    if (clone_source == nullptr || c.clone_picture == nullptr) return;
    // Set before the update, which clears it only after a complete copy. If the update gives up
    // early, the flag stays true and the picture still counts as out of date.
    c.clone_update_pending = true;
    UpdateEmbeddedCloneSource(c);
    Services().set_panel_flag("enable-delete-source", true);
    // The reference document shows the current image, so it is loaded again after the clone
    // picture has been rebuilt.
    if (c.clone_reference != nullptr) CloneSourceReferenceLoad(c);
    if (redraw) Services().inval_all_buffers();
}

// Removes the selection, drops floating objects, dries wet paint and clears
// impasto of a document about to be taken as an image.
void PrepareSource(canvas* source, bool record) {
    Registered<ISelections>::get().do_selection_remove(source);
    if (!emptyqueue(&source->children))
        Registered<ISelections>::get().drop_all(source, record, false);
    IMediaState& media = Registered<IMediaState>::get();
    media.dry_all_digital_wet(source);
    media.clear_impasto(source, record);
}

// Copies row by row through a buffer and stops at the first row that can't be read or written. On
// false the target may hold some of the rows, so the caller has to throw it away.
bool CopyRows(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, int height, int width) {
    std::vector<unsigned int> row(size_t(std::max(width, 1)));
    for (int y = 0; y < height; ++y) {
        if (!tile_store::get_row(from, y, 0, width, row.data())) return false;
        if (!tile_store::put_row(to, y, 0, width, row.data())) return false;
    }
    return true;
}

// Whether the bytes are UTF-8 text without NUL characters.
bool IsUtf8Text(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t b = s[i];
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        // Collects the code point: the lead byte gives its top bits and each following byte adds
        // six. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
        uint32_t code;
        if ((b & 0xE0) == 0xC0) extra = 1, code = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) extra = 2, code = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) extra = 3, code = b & 0x07;
        else return false;
        // The sequence needs extra + 1 bytes from i on. Since i < n holds here, the subtraction
        // can't wrap, and the loop below never reads past the end.
        if (n - i <= size_t(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code that needs each length, indexed by the number of following bytes. C0
        // AF decodes to 0x2F, below 0x80, so this overlong form is refused, as are surrogates and
        // codes above 0x10FFFF.
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

} // namespace

// ---- images and the list

CloneSourceImage::CloneSourceImage(canvas* owner_, short height_, short width_,
                                   const TKvoStringUTF8& name_)
    : name(name_), height(height_), width(width_), owner(owner_) {
    // Without an owner there is no clone picture to attach the pixels to, so no database is made.
    // Callers test pixels.valid() before they store rows.
    if (owner == nullptr) return;
    // Must run before the database is made, because the database is attached to
    // owner->clone_picture and this call creates that picture when it is still null.
    SetupCloneSourcing(*owner);
    picture_database::new_database(pixels, owner->clone_picture, width, height, 0xff000000,
                                   RIP::tile_data_pixels, true, 0.0, 0.0);
}

// The image owns its pixel database and both thumbnails. The database is disposed of before the
// handle to it is released, and deleting a thumbnail that was never made is harmless.
CloneSourceImage::~CloneSourceImage() {
    pixels.dispose();
    pixels.release();
    delete icon;
    delete preview;
}

// Only unlinks the image and does not delete it; ownership passes to the caller. An image that
// isn't in the list changes nothing.
void CloneSourceList::take(CloneSourceImage* image) {
    auto it = std::find(items.begin(), items.end(), image);
    if (it != items.end()) items.erase(it);
}

void CloneSourceList::clear() {
    std::vector<CloneSourceImage*> gone;
    // The list is emptied before the first image is deleted, so it holds no pointer to a deleted
    // image while the destructors run.
    gone.swap(items);
    for (CloneSourceImage* image : gone) delete image;
}

// Writes every row of the target: the image lies in the middle, paper fills what it leaves free,
// and what is too large is cut evenly on both sides. A null image gives plain paper. On false,
// rows written before the failure stay changed.
bool copy_centred(RIP::IPictureDatabase* image, int H, int W, RIP::IPictureDatabase* target, int h, int w,
                  uint32_t paper) {
    if (target == nullptr || h < 1 || w < 1) return false;
    // Per axis: where the copied part starts in the target and in the image.
    const int to_y = H < h ? (h - H) / 2 : 0, from_y = H > h ? (H - h) / 2 : 0;
    // An image 100 wide in a target 160 wide has to_x = 30 and from_x = 0, and 100 columns are
    // copied. An image 200 wide has to_x = 0 and from_x = 20, and 160 are copied. An odd
    // difference puts the smaller half on the left or top.
    const int to_x = W < w ? (w - W) / 2 : 0, from_x = W > w ? (W - w) / 2 : 0;
    const int rows = std::min(h, H), columns = std::min(w, W);
    std::vector<unsigned int> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        // The whole row is reset to paper each time, because the buffer still holds the image
        // pixels of the row before.
        std::fill(row.begin(), row.end(), paper);
        const int iy = y - to_y + from_y;
        if (image != nullptr && columns > 0 && y >= to_y && y < to_y + rows) {
            if (!tile_store::get_row(image, iy, from_x, columns, row.data() + to_x)) return false;
        }
        if (!tile_store::put_row(target, y, 0, w, row.data())) return false;
    }
    return true;
}

// Keeps a base that no image uses. Otherwise it tries numbered names: with "Leaf" taken the first
// try is "Leaf 002", and with "Leaf 007" taken it is "Leaf 008".
TKvoStringUTF8 create_clone_filename(canvas& c, const TKvoStringUTF8& base) {
    std::wstring name = base.GetWide();
    if (CloneSourceImageFind(c, base) != nullptr) {
        // A base already numbered (" 007") goes on from its number.
        std::wstring stem = name;
        int n = 1;
        const size_t L = stem.size();
        // L > 4 asks for at least one character before the number, so " 007" alone doesn't count
        // as numbered. The bounds of 256 keep the digits to the range where subtracting L'0' gives
        // 0 to 9.
        if (L > 4 && stem[L - 4] == L' ' && std::iswdigit(stem[L - 3]) && std::iswdigit(stem[L - 2]) &&
            std::iswdigit(stem[L - 1]) && stem[L - 3] < 256 && stem[L - 2] < 256 && stem[L - 1] < 256) {
            const int number = (stem[L - 3] - L'0') * 100 + (stem[L - 2] - L'0') * 10 + (stem[L - 1] - L'0');
            // " 000" isn't taken as a number: the stem keeps it, and "Leaf 000" goes on as "Leaf
            // 000 002".
            if (number > 0) {
                n = number;
                stem.resize(L - 4);
            }
        }
        name = stem;
        while (n <= 999) {
            ++n;
            if (n > 999) break;
            wchar_t suffix[8];
            // n is at most 999 here, so the suffix is a space and three digits and fits the buffer
            // with its terminator.
            std::swprintf(suffix, 8, L" %03d", n);
            const std::wstring candidate = stem + suffix;
            if (CloneSourceImageFind(c, TKvoStringUTF8(candidate)) == nullptr) {
                name = candidate;
                break;
            }
        }
    }
    // At most 64 characters: the first 31, "..." and the last 30.
    if (name.size() > 64) name = name.substr(0, 31) + L"..." + name.substr(name.size() - 30);
    return TKvoStringUTF8(name);
}

// Returns the first match in list order, or null. The list keeps ownership of the image.
CloneSourceImage* CloneSourceImageFind(canvas& c, const TKvoStringUTF8& name) {
    for (CloneSourceImage* image : c.clone_images)
        if (SameName(image->name, name)) return image;
    return nullptr;
}

// The current image is known only by its name, not by a pointer. Changing current_name is what
// selects another image, and two images with one name could not be told apart.
CloneSourceImage* CloneSourceImageFind(canvas& c) {
    return CloneSourceImageFind(c, c.clone_prefs.current_name);
}

void CloneSourceImageRemove(canvas& c, const TKvoStringUTF8& name) {
    if (CloneSourceImage* image = CloneSourceImageFind(c, name)) c.clone_images.take(image);
}

void DisposeCloneSourceList(canvas& c) { c.clone_images.clear(); }

// ---- the clone picture

void SetupCloneSourcing(canvas& c) {
    if (c.clone_picture == nullptr) c.clone_picture = MakeClonePicture(c);
    if (clone_source == nullptr) {
        clone_source = c.clone_picture;
        SourceChanged();
    }
}

// Brings the clone picture in line with the current image: fits its size to the canvas, copies the
// image centred onto paper, makes the thumbnails still wanting and sets the picture as clone
// source. Any call that gets to the end therefore switches cloning to this image, even if a
// pattern was the source before.
void UpdateEmbeddedCloneSource(canvas& c) {
    if (c.clone_picture == nullptr) return;
    CloneSourceImage* image = CloneSourceImageFind(c);
    if (image == nullptr) {
        NoImageLeft(c);
        return;
    }
    if (c.clone_picture->height != c.height || c.clone_picture->width != c.width) {
        // A new picture of the canvas's size takes the old one's place
        // everywhere it is known; the images' pixels stay.
        picture* fresh = MakeClonePicture(c);
        // The old picture is still in place at this point, so a failure to make the new one leaves
        // the document as it was.
        if (fresh == nullptr) return;
        picture* old = c.clone_picture;
        const bool was_source = clone_source == old;
        c.clone_picture = fresh;
        // The images' databases name the clone picture as their owner. They and clone_source have
        // to point at the new picture before the old one is disposed of, or they would be left
        // with a dangling pointer.
        for (CloneSourceImage* each : c.clone_images) each->pixels.owner = fresh;
        if (was_source) clone_source = fresh;
        old->Dispose();
    }
    picture* p = c.clone_picture;
    // A failed copy returns before the thumbnails and the flag, so no icon is taken from a
    // half-written picture and clone_update_pending stays as it was.
    if (!copy_centred(image->pixels.get(), image->height, image->width, p->pixel_db.get(),
                      p->height, p->width, c.paper_color))
        return;
    ICloneSourceServices& services = Services();
    // The thumbnail is taken of the clone picture, not of the image's own pixels, so it has to
    // follow the copy and shows the image as it lies on the paper. It is made once and then kept
    // by the image.
    if (image->icon == nullptr && p->document_canvas)
        image->icon = services.thumbnail(static_cast<canvas*>(p), 128);
    if (Registered<IUserInterface>::get().feature_enabled("LargeCloneSourcePreview") &&
        image->preview == nullptr && p->document_canvas) {
        image->preview = services.thumbnail(static_cast<canvas*>(p), 256);
        if (image->preview) services.set_autopaint_preview(*image->preview);
    }
    Registered<ICloneMapping>::get().set_source_points_to_corners(p);
    c.clone_update_pending = false;
    clone_source = p;
    SourceChanged();
}

// ---- adding images

void EmbedCloneSourceFromCanvas(canvas& c, canvas* source) {
    if (source == nullptr || source->width < 1 || source->height < 1 || !source->pixel_db.valid())
        return;
    PrepareSource(source, false);
    if (source != &c) {
        // The limit of 1 means a source is shrunk to fit but never enlarged. A 1600 by 900 source
        // for an 800 by 600 canvas gives the smallest of 0.5, 0.67 and 1, so it is scaled by 0.5.
        const float s = std::min({float(c.width) / float(source->width),
                                  float(c.height) / float(source->height), 1.0f});
        // The source document itself is scaled, not a copy, and its height and width are read
        // again below for the new image.
        if (s < 1.0f) Services().resize_image(source, s, true);
    }
    TKvoStringUTF8 base = source->file_name;
    base.RemoveExtension();
    const TKvoStringUTF8 name = create_clone_filename(c, base);
    // Set before the image is made: its constructor may create the clone picture, which takes this
    // name, and RebuildCurrent later finds the image by it.
    c.clone_prefs.current_name = name;
    c.clone_prefs.image_source = true;
    auto* image = new CloneSourceImage(&c, source->height, source->width, name);
    if (!image->pixels.valid() ||
        !CopyRows(source->pixel_db.get(), image->pixels.get(), source->height, source->width)) {
        // The image could not be stored: nothing is added.
        delete image;
        return;
    }
    // The image has to be in the list before the rebuild, which looks it up by name; otherwise the
    // rebuild would act as if no image were left. From here on the list owns it.
    c.clone_images.push_back(image);
    RebuildCurrent(c, false);
    c.changes = true;
    ICloneSourceServices& services = Services();
    services.autopaint_updateUI();
    services.reload(true);
    services.enableImageSourceUI(true);
    services.setImageSourceUI(true);
}

void EmbedCloneSourceFromSelf(canvas& c, bool rename, bool clear) {
    // Taken before the document is prepared, so that it marks the state ahead of all the steps
    // below.
    void* checkpoint = get_undo_checkpoint();
    PrepareSource(&c, true);
    // The pixels are copied before the document is filled with paper; the other way round the new
    // clone source would be blank.
    EmbedCloneSourceFromCanvas(c, &c);
    ICloneSourceServices& services = Services();
    if (clear) {
        c.frisket_shown = false;
        services.fill_document(&c, c.paper_color);
    }
    if (rename) {
        const TKvoStringUTF8 untitled = services.get_untitled_name();
        c.name = untitled;
        c.file_name = untitled;
        services.set_file_type(&c, 1);
        c.UpdateWindowTitle();
        services.redo_windows_menu();
    }
    services.set_panel_flag("enable-tracing-paper", true);
    if (c.clone_prefs.tracing_paper) services.set_panel_flag("tracing-paper-on", true);
    revert_to_undo_checkpoint(checkpoint);
}

// ---- choosing, naming and removing

int16_t SetCurrentCloneSource(canvas& c) {
    if (clone_source == nullptr || c.clone_picture == nullptr) return 0;
    RebuildCurrent(c, true);
    return 1;
}

int16_t RenameCurrentCloneSource(canvas& c, const TKvoStringUTF8& new_name) {
    // A name that any image already bears is refused, the current image's own name included,
    // because images are looked up by name.
    if (canvas::GetCanvasMainBuffer() == nullptr || CloneSourceImageFind(c, new_name) != nullptr)
        return 0;
    CloneSourceImage* image = CloneSourceImageFind(c);
    if (image == nullptr || SameName(image->name, new_name)) return 0;
    image->name = new_name;
    // Must change together with the image's name. With the old name left here the next lookup
    // would find nothing, and the document would fall back to the pattern.
    c.clone_prefs.current_name = new_name;
    if (c.clone_reference != nullptr) {
        c.clone_reference->name = new_name;
        c.clone_reference->file_name = new_name;
        c.clone_reference->UpdateWindowTitle();
    }
    c.changes = true;
    return 1;
}

void SwitchCloneSource(canvas& c, bool use_image) {
    ICloneSourceServices& services = Services();
    services.autopaint_updateUI();
    if (use_image) {
        if (c.clone_picture == nullptr) {
            // Without a clone picture there is no image to switch to. A source already in use is
            // left alone; only when there is none does the library's pattern step in.
            if (clone_source != nullptr) return;
            IMediaState& media = Registered<IMediaState>::get();
            if (picture* pattern = media.GetCurrentPatternFromLibrary()) {
                media.set_clone_to_pattern(pattern);
                services.enableImageSourceUI(false);
                c.clone_prefs.image_source = false;
            }
            return;
        }
        // The clone picture is used with the content it has; nothing is copied again here.
        clone_source = c.clone_picture;
        services.enableImageSourceUI(true);
        services.setImageSourceUI(true);
        services.set_panel_flag("enable-tracing-paper", true);
        services.set_panel_flag("enable-delete-source", true);
        c.clone_prefs.image_source = true;
        Registered<ICloneMapping>::get().set_source_points_to_corners(c.clone_picture);
    } else {
        // Cleared first, so that without a current pattern the document's image doesn't go on
        // being the source.
        clone_source = nullptr;
        if (c.clone_prefs.image_source) services.setImageSourceUI(false);
        c.clone_prefs.image_source = false;
        PatternAsSource();
        // The image choice stays open while a clone picture exists, so the user can switch back to
        // it.
        services.enableImageSourceUI(c.clone_picture != nullptr);
        services.set_panel_flag("enable-delete-source", c.clone_picture != nullptr);
    }
    services.reload(true);
    services.inval_all_buffers();
}

void RemoveCurrentCloneSource(canvas& c, bool ask) {
    if (canvas::GetCanvasMainBuffer() == nullptr) return;
    CloneSourceImage* image = CloneSourceImageFind(c);
    if (image == nullptr) return;
    IUserInterface& ui = Registered<IUserInterface>::get();
    if (ask && !ui.feature_enabled("AutoPaintingPresets")) {
        // A dialog that can't be made lets the removal go on.
        if (ui.run_modal("Delete Source Image") == 0) return;
    }
    // take only unlinks, so the image is deleted here, and in this order the list never holds a
    // deleted pointer.
    c.clone_images.take(image);
    delete image;
    if (c.clone_images.empty()) {
        // The reference window showed the image just removed, and with the list empty there is no
        // other to load into it.
        if (c.clone_reference != nullptr && c.clone_reference->window != nullptr)
            CloneReferenceClose(c);
        c.clone_prefs.current_name = TKvoStringUTF8();
        NoImageLeft(c);
    } else {
        // The first image in the list takes over. With A, B and C and B removed, A becomes
        // current.
        c.clone_prefs.current_name = c.clone_images[0]->name;
        RebuildCurrent(c, true);
    }
    Services().reload(true);
    c.changes = true;
}

// Gives icons to images that came in without one, such as those added by read_clone_source_image.
// An icon is taken of the clone picture, so each such image is made current and rebuilt in turn.
// The stored name is then put back and rebuilt last, so that the clone picture ends on the right
// image.
void LoadCloneSourceList(canvas& c) {
    SetupCloneSourcing(c);
    const TKvoStringUTF8 current = c.clone_prefs.current_name;
    std::vector<CloneSourceImage*> without_icon;
    for (CloneSourceImage* image : c.clone_images)
        if (image->icon == nullptr) without_icon.push_back(image);
    for (CloneSourceImage* image : without_icon) {
        c.clone_prefs.current_name = image->name;
        RebuildCurrent(c, true);
    }
    c.clone_prefs.current_name = current;
    RebuildCurrent(c, true);
}

// ---- thumbnails

namespace {

// Returns a new image that the caller owns, or null when the canvas has no pixels or no thumbnail
// cache. With preview set, the result is also shown in the auto-painting panel.
ImageBuffer* Thumbnail(canvas* of, int size, bool preview) {
    if (of == nullptr || !of->pixel_db.valid() || of->thumbnails == nullptr) return nullptr;
    ImageBuffer* made = Services().thumbnail(of, size);
    if (made && preview) Services().set_autopaint_preview(*made);
    return made;
}

canvas* ClonePictureCanvas(canvas& c) {
    // A clone picture may be cast to canvas only when document_canvas says it is one.
    if (c.clone_picture == nullptr || !c.clone_picture->document_canvas) return nullptr;
    return static_cast<canvas*>(c.clone_picture);
}

} // namespace

ImageBuffer* MakeEmbeddedCloneSourceIcon(canvas& c) { return Thumbnail(ClonePictureCanvas(c), 128, false); }
ImageBuffer* MakeEmbeddedCloneSourceIcon(canvas&, canvas* of) { return Thumbnail(of, 128, false); }
ImageBuffer* MakeEmbeddedCloneSourcePreview(canvas& c) {
    return Thumbnail(ClonePictureCanvas(c), 256, true);
}
ImageBuffer* MakeEmbeddedCloneSourcePreview(canvas&, canvas* of) { return Thumbnail(of, 256, true); }

// ---- stored forms

void SaveCloneSourcePrefs(canvas& c, RIFF_Clone_Source_Prefs* record) {
    record->image_source = c.clone_prefs.image_source ? 1 : 0;
    record->tracing_paper = c.clone_prefs.tracing_paper ? 1 : 0;
    record->tracing_weight = c.clone_prefs.tracing_weight;
}

// Changes only the stored settings. The panel and clone_source are not touched, and the current
// name isn't part of the record.
void RestoreCloneSourcePrefs(canvas& c, const RIFF_Clone_Source_Prefs* record) {
    c.clone_prefs.image_source = record->image_source != 0;
    c.clone_prefs.tracing_paper = record->tracing_paper != 0;
    c.clone_prefs.tracing_weight = record->tracing_weight;
}

const char* clone_record_status_text(clone_record_status status) {
    switch (status) {
    case clone_record_status::ok: return "ok";
    case clone_record_status::wrong_length: return "wrong length";
    case clone_record_status::out_of_range: return "value out of range";
    case clone_record_status::bad_size: return "image size out of range";
    case clone_record_status::bad_name: return "name is not text";
    case clone_record_status::duplicate_name: return "name already taken";
    case clone_record_status::no_memory: return "out of memory";
    }
    // Reached only by a value that is none of the enumerators, for example one cast from an
    // integer.
    return "unknown";
}

clone_record_status read_clone_source_prefs(canvas& c, const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length != kCloneSourcePrefsBytes)
        return clone_record_status::wrong_length;
    // The record is two flag bytes and then the weight as the bits of a float, highest byte first.
    // A weight of 0.5 has the bits 0x3F000000 and is stored as 3F 00 00 00.
    const uint32_t bits = uint32_t(bytes[2]) << 24 | uint32_t(bytes[3]) << 16 |
                          uint32_t(bytes[4]) << 8 | uint32_t(bytes[5]);
    float weight;
    std::memcpy(&weight, &bits, 4);
    // The weight blends two images: only 0 to 1 means anything.
    if (!(weight >= 0.0f && weight <= 1.0f)) return clone_record_status::out_of_range;
    const RIFF_Clone_Source_Prefs record{bytes[0], bytes[1], weight};
    RestoreCloneSourcePrefs(c, &record);
    return clone_record_status::ok;
}

void write_clone_source_prefs(canvas& c, std::vector<uint8_t>& out) {
    RIFF_Clone_Source_Prefs record{};
    SaveCloneSourcePrefs(c, &record);
    uint32_t bits;
    std::memcpy(&bits, &record.tracing_weight, 4);
    // The same byte order as read_clone_source_prefs expects, whatever the byte order of the
    // machine. Earlier content of out is replaced.
    out = {record.image_source, record.tracing_paper, uint8_t(bits >> 24), uint8_t(bits >> 16),
           uint8_t(bits >> 8), uint8_t(bits)};
}

clone_record_status read_clone_source_image(canvas& c, const uint8_t* name, size_t name_length,
                                            int height, int width, const uint8_t* pixels,
                                            size_t pixels_length) {
    if (height < 1 || width < 1 || height > kMaxDocumentSide || width > kMaxDocumentSide)
        return clone_record_status::bad_size;
    // Dividing first compares the height without a product that could overflow. For 3 by 2 pixels,
    // 24 bytes give 24 / 4 / 3 = 2; 25 bytes also give 2, and the exact product below refuses
    // them.
    if (pixels == nullptr || pixels_length / 4 / size_t(width) != size_t(height) ||
        pixels_length != size_t(height) * size_t(width) * 4)
        return clone_record_status::wrong_length;
    if (name == nullptr || name_length == 0 || !IsUtf8Text(name, name_length))
        return clone_record_status::bad_name;
    TKvoStringUTF8 text;
    // The bytes need not end in NUL, so they are copied into a string first. IsUtf8Text has
    // refused NUL bytes inside, so c_str() hands over the whole name.
    text.FromUTF8(std::string(reinterpret_cast<const char*>(name), name_length).c_str());
    if (text.IsEmpty()) return clone_record_status::bad_name;
    if (CloneSourceImageFind(c, text) != nullptr) return clone_record_status::duplicate_name;
    auto* image = new CloneSourceImage(&c, short(height), short(width), text);
    std::vector<unsigned int> row(static_cast<size_t>(width));
    bool stored = image->pixels.valid();
    for (int y = 0; stored && y < height; ++y) {
        const uint8_t* from = pixels + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, from += 4)
            row[size_t(x)] = uint32_t(from[0]) << 24 | uint32_t(from[1]) << 16 |
                             uint32_t(from[2]) << 8 | uint32_t(from[3]);
        stored = tile_store::put_row(image->pixels.get(), y, 0, width, row.data());
    }
    if (!stored) {
        delete image;
        return clone_record_status::no_memory;
    }
    // Added only once all rows are stored, so a failed read leaves the list unchanged. The image
    // isn't made current and has no icon yet; LoadCloneSourceList sees to the icons.
    c.clone_images.push_back(image);
    return clone_record_status::ok;
}

} // namespace Zantiq::Orvella::Picture
