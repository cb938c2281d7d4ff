// Colour work done on the document object: converting a document to another
// profile, following colour-management changes, the displayed background
// colour, previews, native pictures of the document and icons of the
// selection.
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/resampling_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/fix_math.h"
#include "platform/image/native_picture.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

using Zantiq::Orvella::Platform::NativePicture;

// Converts the document's stored colours by walking the layer tree and giving each item to the
// converter for its kind, with the root's own pixels done separately at the end. The other
// functions produce colours or pictures for display and leave the document's pixels alone. This
// pointer carries the transform to the walk callback, which has no parameter for it. It is
// borrowed, set only while ConvertToProfile walks, and while it is null the converters change no
// colour.
ICMTransform* g_pTransform = nullptr;

namespace {

// Converts two colours as one row of two pixels.
void ConvertPair(ICMTransform* transform, uint32_t& first, uint32_t& second) {
    if (transform == nullptr) return;
    uint32_t row[2] = {first, second};
    // The arguments are the row length in bytes, then width and height: 8 bytes, 2 pixels, 1 row.
    transform->applyRows(row, sizeof row, 2, 1);
    first = row[0];
    second = row[1];
}

void ConvertItem(cruiser* item, ICMTransform* transform) {
    switch (item->kind) {
    case kCruiserShape:
        if (auto* s = dynamic_cast<shape*>(item)) convertPath(s, transform);
        return;
    case kCruiserText:
        if (auto* t = dynamic_cast<text_cruiser*>(item)) convertText(t, transform);
        return;
    case kCruiserGroup:
        return; // the walk visits the members
    default:
        if (auto* p = dynamic_cast<picture*>(item)) {
            // Wet paint is dried first because convertPicture goes over the tiles of pixel_db and
            // nothing else.
            if (p->document_canvas && p->digital_wet) {
                bool answer = false;
                Registered<IMediaState>::get().dry_digital_wet_dialog(p, answer, false);
            }
            convertPicture(p, transform);
        }
    }
}

// Every cruiser under a list, members of groups included, in list order.
template <class Visit>
void WalkDeep(cruiser_group* parent, Visit visit) {
    // The list is a ring whose head is the parent's own link, so the walk ends on coming back to
    // it. The next link is read after the visit, so a visitor must not unlink or free its item.
    for (Utility::queue* q = parent->children.next; q != &parent->children && q != nullptr;
         q = q->next) {
        cruiser* item = cruiser::FromLink(q);
        visit(parent, item);
        if (auto* group = dynamic_cast<cruiser_group*>(item)) WalkDeep(group, visit);
    }
}

NativePicture* PictureFromPixels(std::vector<unsigned int>& pixels, int width, int height) {
    return NativePicture::Load(reinterpret_cast<const unsigned char*>(pixels.data()),
                               int(pixels.size() * 4), width, height, width, false, false, false);
}

} // namespace

void convertPath(shape* s, ICMTransform* transform) {
    if (s) ConvertPair(transform, s->fill_color, s->stroke_color);
}

void convertText(text_cruiser* t, ICMTransform* transform) {
    if (t == nullptr || t->text == nullptr) return;
    IMediaState& media = Registered<IMediaState>::get();
    uint32_t colours[2];
    // Without colours to read, the text is left untouched. The array is a local copy, so the
    // converted values have to be written back through the two setters below.
    if (!media.text_colors(t->text, colours)) return;
    ConvertPair(transform, colours[0], colours[1]);
    media.ColorChange(t->text, colours[0]);
    media.ShadowColorChange(t->text, colours[1]);
}

void convertPicture(picture* p, ICMTransform* transform) {
    // The database is checked for validity before its tiles are counted.
    if (p == nullptr || !p->pixel_db.valid() || tile_store::tiles_across(p->pixel_db.get()) < 1)
        return;
    if (transform == nullptr) return;
    tile_store::for_each_tile(p->pixel_db.get(), [transform](unsigned int* words, int) {
        // Whole tiles are converted, including any part of an edge tile that lies beyond the
        // picture.
        transform->applyRows(words, RIP::kTileSize * 4, RIP::kTileSize, RIP::kTileSize);
    });
}

short convertColorUsingTransform(cruiser_group*, cruiser* item, short, short, int*) {
    if (item) ConvertItem(item, g_pTransform);
    return 1;
}

int canvas::ConvertToProfile(ICMProfile* target, unsigned int cmm, unsigned int intent,
                             bool flatten) {
    ICMTransform* transform = Registered<IDocumentParts>::get().createICMTransform();
    if (transform == nullptr) return 0;
    const ICMProfile* current = cm_document ? cm_document->getCurrentProfile() : nullptr;
    int converted = 0;
    // Until this succeeds nothing in the document has been touched, so a missing profile or a
    // failed build only releases the transform and returns 0.
    if (target && current && transform->buildConvertTransform(*current, *target, cmm, intent)) {
        g_pTransform = transform;
        // Dropping comes before the walk, so that the walk meets the child list as the drop leaves
        // it.
        if (flatten) Registered<ISelections>::get().drop_all(this, true, true);
        WalkDeep(this, [](cruiser_group* parent, cruiser* item) {
            convertColorUsingTransform(parent, item, 1, 0, nullptr);
        });
        // The walk covers only what lies under the root, so the canvas's own pixels are converted
        // here. Each pixel must pass through the transform once; a second pass would shift its
        // colour again.
        ConvertItem(this, transform);
        // Cleared before the release below, so the global never points to a released transform.
        g_pTransform = nullptr;
        // A profile opened from memory is the caller's to set.
        if (!target->path().empty() && cm_document) cm_document->setProfile(target->path());
        // This runs CChangesBool's assignment, not a plain store, so caches and thumbnails are
        // marked out of date too.
        changes = true;
        converted = 1;
    }
    transform->release();
    return converted;
}

void canvas::OnColorManagementChanged() {
    // The transform is rebuilt before the window is invalidated, so the repaint uses the new one.
    // A document without an edit area still gets its transform and thumbnails updated.
    if (cm_document) cm_document->rebuildTransform(kAnyMonitor);
    Registered<IDocumentParts>::get().thumbnails_changed(this);
    if (auto* area = GetEditArea()) {
        IDocumentWindows& windows = Registered<IDocumentWindows>::get();
        windows.invalidate(area);
        windows.UpdateWindowTitle(area);
    }
}

unsigned int canvas::getBackgroundColor() {
    unsigned int colour = Registered<IDocumentWindows>::get().window_background_color();
    if (cm_document && cm_document->enabled())
        if (ICMTransform* display = cm_document->getCurrentTransform(kAnyMonitor))
            display->applyRows(&colour, 4, 1, 1);
    return colour;
}

canvas* canvas::getPreview(int size) {
    // The size is narrowed to 16 bits, so callers must keep it within 32767.
    canvas* preview = Registered<IDocumentParts>::get().GetCanvasPreview(short(size), this);
    if (preview == nullptr) return nullptr;
    if (preview->cm_document && preview->cm_document->embedProfile())
        (void)Registered<IDocumentParts>::get().convert_to_default_rgb(preview);
    return preview;
}

NativePicture* canvas::CreateNativePicture(int w, int h) {
    if (w < 1 || h < 1) return nullptr;
    h = std::min(h, int(height));
    w = std::min(w, int(width));
    // Checked again because clamping to an empty canvas can bring a side down to 0.
    if (w < 1 || h < 1) return nullptr;
    // An odd remainder goes to the bottom or right: height 101 with h 50 leaves 51 rows, so top is
    // 25 and 26 rows stay below.
    const int top = (height - h) / 2, left = (width - w) / 2;
    std::vector<unsigned int> pixels;
    try {
        pixels.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ILayersModel& layers = Registered<ILayersModel>::get();
    for (int row = 0; row < h; ++row)
        if (!layers.pb_get_composited(this, top + row, left, w, pixels.data() + size_t(row) * w))
            return nullptr;
    return PictureFromPixels(pixels, w, h);
}

NativePicture* canvas::makeIconFromSelection(int w, int h) {
    if (w < 1 || h < 1) return nullptr;
    if (!Registered<ISelections>::get().is_selection_effect(this)) return nullptr;
    std::vector<unsigned int> pixels;
    try {
        pixels.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const Rect& s = selection_rect;
    // Steps are 16.16 picture pixels per icon pixel: a selection 100 rows high on a 32-row icon
    // gives 3.125, stored as 204800.
    const int stepV = FixRatio(int16_t(s.bottom - s.top), int16_t(h));
    const int stepH = FixRatio(int16_t(s.right - s.left), int16_t(w));
    // The averaging radius follows the vertical step alone, whatever the selection's proportions.
    const int radius = stepV / 3;
    IResampling& sampling = Registered<IResampling>::get();
    for (int r = 0; r < h; ++r) {
        const int y = s.top * 65536 + r * stepV;
        for (int k = 0; k < w; ++k) {
            // The half pixel that rounds to nearest is added here for x, but only at the call for
            // y. With s.top 10 and a step of 3.125, row 1 lies at 13.125 and samples picture row
            // 13.
            const int x = s.left * 65536 + 32768 + k * stepH;
            uint32_t pixel = 0;
            if (!sampling.load_averaged_pixel(this, short(x >> 16), short((y + 32768) >> 16),
                                              radius, pixel))
                return nullptr;
            pixels[size_t(r) * w + k] = pixel;
        }
    }
    return PictureFromPixels(pixels, w, h);
}

RIP::IPictureDatabase* qt_get_main_pd() {
    canvas* c = canvas::GetCanvasMainBuffer();
    return c ? c->pixel_db.get() : nullptr;
}

void qt_set_frame_stack(multiframe_file* file) {
    canvas* c = canvas::GetCanvasMainBuffer();
    // Without a current document the file is neither stored nor freed, so it stays with the
    // caller.
    if (c == nullptr) return;
    // Both fields are set before the call below, so the canvas it receives is already marked as a
    // frame stack.
    c->frame_stack = file;
    c->is_frame_stack = true;
    Registered<IDocumentParts>::get().attach_frame_stack(file, c);
}

} // namespace Zantiq::Orvella::Picture
