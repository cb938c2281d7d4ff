// Equalize through the effects framework: the mapping burnt in through the
// transfer tables, the histogram of the target and the run that takes the
// black and white points from it.
#include "effects/tonal/equalize_effect.h"

#include <array>
#include <vector>

#include "commands/command_table.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/transfer_tables.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kEqualizeProgressTitle = 166;

// Sets the transfer tables back to identity when a pass that filled them ends.
struct EqualizeTablesUnity {
    EqualizeTablesUnity() = default;
    // A copy would reset the shared tables when it was destroyed, possibly while the pass still
    // reads them.
    EqualizeTablesUnity(const EqualizeTablesUnity&) = delete;
    EqualizeTablesUnity& operator=(const EqualizeTablesUnity&) = delete;
    ~EqualizeTablesUnity() { Imaging::transfer_tables().set_unity(); }
};

} // namespace

// ---------------------------------------------------------------- Equalize

bool EqualizeEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = EqualizeArgs::of(args);
    // Refused arguments leave before the shared tables are touched.
    if (rect == nullptr || !acceptsArguments(a)) return false;
    Imaging::TransferTables& tables = Imaging::transfer_tables();
    // Declared ahead of set_all so that each way out from here, a failed pass included, puts the
    // tables back; the pass has finished by the time the destructor runs.
    const EqualizeTablesUnity unity;
    tables.set_all(Imaging::equalize_table(a->black, a->white, a->gamma));
    return pass_tonal_rows(
        *a, *rect, maskBySelection, [&tables](uint32_t* row, int n) { Imaging::transfer_pixels(tables, row, row, n); },
        TonalPassProgress{kEqualizeProgressTitle, false});
}

std::array<uint64_t, 256> equalize_histogram(const EffectsManager& manager, const Rect& r) {
    std::array<uint64_t, 256> counts{};
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::picture* target = manager.currentTarget();
    if (c == nullptr || target == nullptr) return counts;
    const bool channel = manager.targetsMask();
    // A targeted mask is counted from its own database, where the level is the low byte:
    // 0x000000C8 adds to entry 200. Otherwise the picture's pixels are counted by luminance.
    RIP::IPictureDatabase* db = channel ? c->current_mask->mask->database.get() : target->pixel_db.get();
    const int width = r.right - r.left;
    // A width of zero or less must stop here, since the cast below would turn a negative one into
    // a huge buffer size.
    if (db == nullptr || width <= 0) return counts;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = r.top; y < r.bottom; ++y) {
        // An unreadable row is skipped, so the counts may sum to less than the area's pixels.
        if (!read_tonal_row(db, channel, y, r.left, width, row.data())) continue;
        for (uint32_t v : row) ++counts[channel ? (v & 0xFFu) : Imaging::histogram_luminance(v)];
    }
    return counts;
}

bool run_equalize_automatic() {
    ORVELLA_ASSERT_MAIN_THREAD();
    EffectsManager* manager = EffectsManager::getInstance();
    // Leaving before createEffect also keeps deleteEffect below from ending a run that someone
    // else opened.
    if (manager->runOpen()) return false;
    EqualizeArgs args;
    bool applied = false;
    // The run comes first because the histogram reads the manager's current target and area. Only
    // the two points are replaced; gamma keeps its default of 0.5.
    if (manager->createEffect(kEqualizeName, &args, false, kEqualizeToken)) {
        const Imaging::EqualizePoints points = Imaging::equalize_automatic_points(equalize_histogram(*manager, manager->effectArea()));
        args.black = points.black;
        args.white = points.white;
        applied = manager->executeEffect(&args);
        if (applied) (void)manager->recordEffect(&args);
    }
    // Reached whether or not the run could be created or applied.
    manager->deleteEffect();
    return applied;
}

} // namespace Zantiq::Orvella::Effects
