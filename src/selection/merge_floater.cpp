/*
 * Mixes a floating image layer into the image layer that encloses it, one row at a time.
 * drop_floater_on_layer opens an undo entry and saves the layer's pixels before the first write,
 * so a failing row can be rolled back; merge_pixel does the arithmetic for each pixel. Unless it
 * is kept, the floater then moves from the tree into the undo entry.
 */
#include "selection/merge_floater.h"

#include <algorithm>
#include <vector>

#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "rip/rip_color_helpers.h"

namespace RIP = Zantiq::Orvella::RIP;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Selection {

namespace {

int Channel(unsigned int p, int shift) { return int((p >> shift) & 0xFF); }

} // namespace

unsigned int merge_pixel(unsigned int l, unsigned int f, unsigned int opacity, bool subtractive) {
    // The top byte of a pixel is transparency: 0 is opaque and 255 is empty.
    const int tf = int(f >> 24), tl = int(l >> 24);
    // Opacity and coverage combine into w, a weight on a scale of 32768, and a, a coverage from 0
    // to 255. An opaque floater pixel at opacity 32768 gives w = 16320 and a = 127.
    const unsigned int n = opacity * unsigned(255 - tf) + 256;
    const int w = int(n >> 9), a = int(n >> 16);
    if (w == 0) return l;
    // Tested before a == 0, so an empty layer pixel takes even a faint floater pixel as it stands.
    if (tl == 255) return f;
    if (a == 0) return l;
    int ch[3] = {Channel(l, 16), Channel(l, 8), Channel(l, 0)};
    int t = 0;
    if (tl != 0) {
        // The layer's colour over white.
        for (int& c : ch) c = 255 - (((255 - c) * 257 * (255 - tl) + 0x8000) >> 16);
        // The transparencies multiply: 128 under a coverage of 127 leaves 64.
        t = a == 255 ? 0 : (255 - a) - (((255 - tl) * (255 - a) * 257 + 0x8000) >> 16);
    }
    const short* absorption = RIP::HostInfoStorage::absorption_table;
    const unsigned char* density = RIP::HostInfoStorage::density_table;
    // Without both tables a subtractive merge falls back to the linear mix.
    const bool tables = subtractive && absorption != nullptr && density != nullptr;
    const int g[3] = {Channel(f, 16), Channel(f, 8), Channel(f, 0)};
    for (int i = 0; i < 3; ++i)
        ch[i] = tables ? density[absorption[ch[i]] + ((absorption[g[i]] * w + 0x4000) >> 15)]
                       : ch[i] + (((g[i] - ch[i]) * w) >> 15);
    if (t != 0 && t != 255) {
        // The colour back off white.
        t = std::min({t, ch[0], ch[1], ch[2]});
        // t was first lowered to the smallest channel so that c - t cannot be negative. The factor
        // is 255 / (255 - t) in 15-bit fixed point: for t = 64 it is 43747, which turns a channel
        // of 128 into 85.
        const int k = 0x7F8000 / (255 - t);
        for (int& c : ch) c = ((c - t) * k + 0x4000) >> 15;
    }
    for (int& c : ch) c = std::clamp(c, 0, 255);
    return unsigned(t) << 24 | unsigned(ch[0]) << 16 | unsigned(ch[1]) << 8 | unsigned(ch[2]);
}

bool drop_floater_on_layer(Picture::canvas* c, Picture::cruiser* floater, bool keep) {
    if (c == nullptr) return false;
    Picture::cruiser* item = floater ? floater : c->selected_cruiser;
    auto* f = dynamic_cast<Picture::layer*>(item);
    if (f == nullptr || f->kind != Picture::kCruiserImage || f->link.next == nullptr) return false;
    auto* l = dynamic_cast<Picture::layer*>(Layers::find_tightest_enclosing_group(c, f));
    if (l == nullptr || l->kind != Picture::kCruiserImage) return false;

    // The floating selection's area in the layer's pixels.
    Rect area = f->bounds;
    OffsetRect(&area, short(-l->h), short(-l->v));
    const Rect own{0, 0, l->height, l->width};
    // A floater that lies wholly beside the layer mixes no pixels, but can still leave the tree
    // below.
    if (!SectRect(&area, &own, &area)) area = Rect{0, 0, 0, 0};
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &f->bounds);
    if (!init_floating_undo(c, l, false, 89, nullptr, false)) {
        stop_alert(249);
        return false;
    }
    Picture::undo_stack_entry* e = newest_undo_entry(c);
    const int width = area.right - area.left;
    // The old pixels must be in the undo entry before any row is written, since the rollback
    // further down depends on them.
    if (width > 0 && !save_pixels_for_undo(c, l, &area, false)) {
        Picture::done_with_undo();
        Picture::undo(true);
        return false;
    }
    std::vector<unsigned int> lrow(static_cast<size_t>(std::max(width, 0))), frow(lrow.size());
    const bool subtractive = f->composite_method == 1;
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    for (int y = area.top; y < area.bottom; ++y) {
        // Canvas coordinates link the two layers: with the layer at 100 and the floater at 90,
        // layer column 5 is canvas column 105 and floater column 15.
        const int cy = y + l->v, cx = area.left + l->h;
        bool merged = tile_store::get_row(l->pixel_db.get(), y, area.left, width, lrow.data()) &&
                      tile_store::get_row_extended(f->pixel_db.get(), cy - f->v, cx - f->h, width, frow.data());
        if (merged) {
            for (int x = 0; x < width; ++x)
                lrow[size_t(x)] = merge_pixel(lrow[size_t(x)], frow[size_t(x)], f->opacity, subtractive);
            merged = bool(surface.write_row(l->pixel_db.get(), y, area.left, width, lrow.data()));
        }
        if (!merged) {
            // A row that cannot be merged would lose the floater's paint when
            // it goes: the layer gets its pixels back and the floater stays.
            Picture::done_with_undo();
            Picture::undo(true);
            return false;
        }
    }
    if (!keep && e) {
        e->op = Picture::undo_op::layers_dropped;
        e->predecessor = f;
        // The node records the floater's predecessor, so it has to be made before remqueue. The
        // same link then joins saved_layers, which keeps the floater reachable from the undo
        // entry.
        auto* node = new Picture::undo_moved_layer{{nullptr, nullptr}, f, f->link.prev};
        insqueue(e->moved_layers.prev, &node->link);
        Utility::remqueue(&f->link);
        insqueue(e->saved_layers.prev, &f->link);
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        // Cleared because the selected item may be the floater that has just left the tree.
        c->set_selected_cruiser(nullptr);
        model.set_floating_picture(c, l, true, true);
        model.flo_reset(true);
    }
    Picture::done_with_undo();
    c->changes = true;
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

} // namespace Zantiq::Orvella::Selection
