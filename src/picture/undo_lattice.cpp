// Undo of lattice watercolour and wet-oil strokes: the engine's databases
// made with a layer entry, saved with the layer's planes, and exchanged back
// tile by tile together with them; a wet-oil layer removed since the stroke
// replaced by a new watercolour layer for the entries that lost it.
#include "picture/undo_lattice.h"

#include <mutex>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/registered.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

ILatticeWatercolor& Engine() {
    return Registered<ILatticeWatercolor>::get();
}
ILatticeBrush& Brush() {
    return Registered<ILatticeBrush>::get();
}

// A lattice database of the layer's size, filled with 0 over the value range
// 0 to 0.
bool NewLatticeDatabase(picture_database& db, canvas* c, const layer* l, RIP::tile_data_type type) {
    picture_database::new_database(db, c, l->width, l->height, 0, type, false, 0.0, 0.0);
    return db.valid();
}

// Saves one tile range of `source` into `saved`; a source the engine or the
// target does not hold has nothing to save.
bool SaveRange(const undo_stack_entry* entry, RIP::IPictureDatabase* source, picture_database& saved,
               int top, int left, int bottom, int right) {
    if (source == nullptr || !tile_store::live(source)) return true;
    return tile_store::save_range(source, entry->temp_file_open, saved.get(), top, left, bottom,
                                  right);
}

RIP::IPictureDatabase* Of(picture_database* db) { return db ? db->get() : nullptr; }

// Exchanges the saved cells of an entry's database with the live one.
void Exchange(picture_database* live, picture_database& saved) {
    if (live == nullptr) return;
    tile_store::exchange_saved_cells(live->get(), saved.get(), false, undo_redraw);
}

// Gives `made` as target to the entries from `from` on towards the end of
// the list `head` that lost their wet-oil layer, stopping at the first that
// did not.
void AdoptWetOilLayer(Utility::queue* head, Utility::queue* from, picture* made) {
    for (Utility::queue* q = from; q != nullptr && q != head; q = q->next) {
        base_undo_stack_entry* e = base_undo_stack_entry::FromLink(q);
        if (e->is_group) break;
        auto* entry = static_cast<undo_stack_entry*>(e);
        if (entry->target != nullptr || !entry->lbm_oil) break;
        entry->target = made;
    }
}

} // namespace

void lattice_finalize() { Engine().Finalize(true, false); }

bool lattice_oil_brush() {
    ILatticeBrush& brush = Brush();
    const int32_t dab = brush.dab_type();
    const bool dab_fits = dab < 6 || dab == 48 || dab == 49 || dab == 50 || dab == 52;
    return dab_fits && brush.method() == 30;
}

bool init_lattice_databases(undo_stack_entry* entry, canvas* c, layer* l, bool mask) {
    entry->lbm_water = entry->lbm_pigment = entry->lbm_oil = false;
    if (mask || entry->mask_owner != nullptr || c == nullptr || l == nullptr) return true;
    const bool watercolour = Brush().is_LBM_watercolor();
    const bool oil = lattice_oil_brush();
    if (!watercolour && !oil) return true;
    bool made = true;
    entry->lbm_water = true;
    for (auto& db : entry->water_db) made = NewLatticeDatabase(db, c, l, RIP::tile_data_float) && made;
    if (watercolour) {
        entry->lbm_pigment = true;
        static constexpr RIP::tile_data_type kPigment[4] = {RIP::tile_data_pixels, RIP::tile_data_float,
                                                      RIP::tile_data_pixels, RIP::tile_data_float};
        for (int i = 0; i < 4; ++i)
            made = NewLatticeDatabase(entry->pigment_db[i], c, l, kPigment[i]) && made;
    }
    if (oil) {
        if (picture* wet_oil = Engine().wet_oil_layer()) {
            entry->lbm_oil = true;
            entry->lbm_layer = wet_oil;
            picture_database::new_database(entry->oil_db[0], c, l->width, l->height,
                                           wet_oil->pixel_db);
            made = entry->oil_db[0].valid() && made;
            for (int i = 1; i < 5; ++i)
                made = NewLatticeDatabase(entry->oil_db[i], c, l, RIP::tile_data_pixels) && made;
        }
    }
    return made;
}

bool save_lattice_pixels(undo_stack_entry* entry, picture* target, int top, int left, int bottom,
                         int right) {
    ILatticeWatercolor& engine = Engine();
    auto save = [&](RIP::IPictureDatabase* source, picture_database& saved) {
        return SaveRange(entry, source, saved, top, left, bottom, right);
    };
    bool saved = true;
    for (int i = 0; i < 3 && saved; ++i)
        saved = save(Of(engine.water_database(i)), entry->water_db[i]);
    if (!saved) return false;
    if (entry->lbm_pigment) {
        saved = save(target->pixel_db.get(), entry->undo_db);
        picture_database* planes[] = {&target->water_db, &target->depth_db, &target->wet_db};
        for (int i = 0; i < 3 && saved; ++i)
            if (*entry->saved_plane_flag(i)) saved = save(planes[i]->get(), *entry->saved_plane(i));
        for (int i = 0; i < 4 && saved; ++i)
            saved = save(Of(engine.pigment_database(i)), entry->pigment_db[i]);
    } else if (entry->lbm_oil) {
        if (entry->lbm_layer) saved = save(entry->lbm_layer->pixel_db.get(), entry->oil_db[0]);
        if (saved && entry->saved_plane2) saved = save(target->water_db.get(), entry->plane2_db);
        if (saved && entry->saved_plane4) saved = save(target->wet_db.get(), entry->plane4_db);
        for (int i = 0; i < 4 && saved; ++i)
            saved = save(Of(engine.oil_database(i)), entry->oil_db[i + 1]);
    }
    return saved;
}

void lattice_after_exchange(const undo_stack_entry* entry, bool undoing, bool finalize,
                            bool* deferred_finalize) {
    // A classic watercolour layer's planes came back: so does its wet state.
    if (entry->target != nullptr && entry->target->kind == kCruiserWaterColor && !entry->mask_mode &&
        !entry->lbm_water && !entry->lbm_oil)
        if (auto* l = dynamic_cast<layer*>(entry->target)) Engine().UndoWetState(l);
    if (entry->new_oil_layer && undoing)
        Engine().UndoTempWCLayer();
    else if (finalize && deferred_finalize)
        *deferred_finalize = true;
    else if (finalize)
        lattice_finalize();
}

bool undo_stack_entry::UndoRedoSwapFloatingDatabases(Utility::queue* swap_queue) {
    ILatticeWatercolor& engine = Engine();
    if (target == nullptr && lbm_oil && canvas_ != nullptr) {
        // The wet-oil layer was removed since: a new watercolour layer takes
        // its place for this entry and for its neighbours that lost it too.
        if (swap_queue) lattice_finalize();
        if (layer* made = engine.create_water_color_layer(canvas_, true, true, lbm_layer)) {
            std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
            target = made;
            Utility::queue* list = swap_queue ? swap_queue : canvas_->current_undo_list;
            for (Utility::queue* q = list ? list->next : nullptr; q != nullptr && q != list;
                 q = q->next)
                if (q == &link) {
                    AdoptWetOilLayer(list, q->next, made);
                    break;
                }
            if (swap_queue == nullptr)
                AdoptWetOilLayer(&canvas_->redo_queue, canvas_->redo_queue.next, made);
        }
    }
    picture* t = target;
    if (t == nullptr) return false;
    const bool in_group = swap_queue != nullptr;

    if (lbm_water) {
        const bool existed = engine.DatabasesAreCreated();
        if (!engine.IsReady(t->width, t->height, false)) return in_group;
        if (!existed) lattice_finalize();
        for (int i = 0; i < 3; ++i) Exchange(engine.water_database(i), water_db[i]);
        if (lbm_pigment) {
            Exchange(&t->pixel_db, undo_db);
            Exchange(&t->water_db, plane2_db);
            Exchange(&t->wet_db, plane4_db);
            Exchange(&t->depth_db, plane3_db);
            for (int i = 0; i < 4; ++i) Exchange(engine.pigment_database(i), pigment_db[i]);
            const int16_t method = Brush().method();
            if (Brush().is_LBM_watercolor() && method >= 25 && method <= 29)
                engine.UndoWCReset();
            else
                lattice_finalize();
            return in_group;
        }
        if (lbm_oil) {
            if (picture* wet_oil = engine.wet_oil_layer()) Exchange(&wet_oil->pixel_db, oil_db[0]);
            Exchange(&t->water_db, plane2_db);
            Exchange(&t->wet_db, plane4_db);
            for (int i = 0; i < 4; ++i) Exchange(engine.oil_database(i), oil_db[i + 1]);
            if (!lattice_oil_brush()) return true;
            engine.UndoOilReset();
            return in_group;
        }
        return in_group;
    }

    Exchange(&t->pixel_db, undo_db);
    picture_database* planes[] = {&t->water_db, &t->depth_db, &t->wet_db, &t->marker_db};
    for (int i = 0; i < 4; ++i)
        if (*saved_plane_flag(i)) Exchange(planes[i], *saved_plane(i));
    return false;
}

} // namespace Zantiq::Orvella::Picture
