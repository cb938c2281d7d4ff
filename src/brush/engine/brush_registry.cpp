/*
 * Builds and tears down the tables of tool instances, one table per thread slot and one entry per
 * kind, and picks which instance each slot uses. CBrushInit fills the tables from an engine's
 * factories; rendered_brush_update then copies table entries into the shared record, and the
 * set-up and feature calls work on those selections. The state is global, so one registry exists
 * at a time, whichever engine built it. While none exists, the interface calls do nothing or
 * answer 0.
 */
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_state.h"

#include <new>

namespace Zantiq::Orvella::Brush {

CBrush*** pfBrushes = nullptr;
CBrushGlobals* pfBrushGlobals = nullptr;
CBrushGlobals** glbCBrush = nullptr;

namespace {

// The dab type each kind serves, by kind.
constexpr int kDabTypeOfKind[kBrushTypeCount] = {8,  9,  13, 14, 16, 18, 10, 11, 15, 20, 21, 22,
                                                 23, 24, 26, 27, 28, 29, 30, 32, 33, 34, 36, 37,
                                                 38, 40, 41, 42, 44, 45, 46, 48, 49, 50, 52};

bool valid_kind(int t) { return t >= 0 && t < kBrushTypeCount; }

} // namespace

Utility::CRandom& tools_random(brush_engine& engine) {
    if (glbCBrush && *glbCBrush && (*glbCBrush)->random) return *(*glbCBrush)->random;
    return engine.own_random;
}

CBrushGlobals::~CBrushGlobals() { delete random; }

// Drops the selections without deleting the tools: the tables own them, this record only points at
// them.
void CBrushGlobals::Init() {
    color = 0;
    delete random;
    random = new Utility::CRandom();
    for (CBrush*& b : brushes) b = nullptr;
}

void register_brush_factory(brush_engine& e, CBrushType type, CBrushFactory factory) {
    if (valid_kind(type)) e.factories[type] = factory;
}

CBrushFactory brush_factory(const brush_engine& e, CBrushType type) {
    return valid_kind(type) ? e.factories[type] : nullptr;
}

// A linear search of the table, whose index is the answer: dab type 13 stands third and gives kind
// 2, while 12 is not listed and gives -1.
int brush_type_for_dab_type(int dab_type) {
    for (int k = 0; k < kBrushTypeCount; ++k)
        if (kDabTypeOfKind[k] == dab_type) return k;
    return -1;
}

// Copes with a half-built registry, since empty slots are skipped and deleting a null entry does
// nothing. The tools go before the shared record because they were made with a pointer to it.
void CBrushDispose() {
    if (pfBrushes) {
        for (int slot = 0; slot < kBrushThreadSlots; ++slot) {
            if (pfBrushes[slot] == nullptr) continue;
            for (int k = 0; k < kBrushTypeCount; ++k) delete pfBrushes[slot][k];
            delete[] pfBrushes[slot];
        }
        delete[] pfBrushes;
    }
    pfBrushes = nullptr;
    delete pfBrushGlobals;
    pfBrushGlobals = nullptr;
    glbCBrush = nullptr;
}

bool CBrushInit(const brush_engine& e) {
    CBrushDispose();
    try {
        pfBrushGlobals = new CBrushGlobals();
        pfBrushGlobals->speckles = &e.speckles;
        glbCBrush = &pfBrushGlobals;
        // The trailing parentheses zero the table, here and for each slot's own; CBrushDispose
        // relies on that when memory runs out midway.
        pfBrushes = new CBrush** [kBrushThreadSlots]();
        for (int slot = 0; slot < kBrushThreadSlots; ++slot) {
            pfBrushes[slot] = new CBrush* [kBrushTypeCount]();
            for (int k = 0; k < kBrushTypeCount; ++k) {
                if (e.factories[k]) pfBrushes[slot][k] = e.factories[k](CBrushType(k), pfBrushGlobals);
                if (pfBrushes[slot][k] && pfBrushes[slot][k]->KeepsRandomState())
                    pfBrushGlobals->seeded_tools.push_back(pfBrushes[slot][k]);
            }
        }
    } catch (const std::bad_alloc&) {
        CBrushDispose();
        return false;
    }
    return true;
}

int CBrushInterface::SetUpAllBrushes(ActiveBrush& brush) {
    if (pfBrushGlobals == nullptr) return 0;
    for (CBrush* b : pfBrushGlobals->brushes) {
        if (b == nullptr) continue;
        if (const int r = b->SetUp(*engine_, brush); r != 0) return r;
    }
    return 0;
}

void CBrushInterface::SetUpFirstBrush(ActiveBrush& brush) {
    if (pfBrushGlobals && pfBrushGlobals->brushes[0]) pfBrushGlobals->brushes[0]->SetUp(*engine_, brush);
}

float CBrushInterface::GetAdjustedFeatureBySize(const brush_def_record& brush, float a, float b) {
    if (pfBrushGlobals == nullptr || pfBrushGlobals->brushes[0] == nullptr) return 0.0f;
    return pfBrushGlobals->brushes[0]->SetUpFeature(brush, a, b);
}

int CBrushInterface::get_new_brush_seed() {
    return pfBrushGlobals && pfBrushGlobals->random ? pfBrushGlobals->random->seed : 0;
}

void CBrushInterface::set_new_brush_seed(int seed) {
    if (pfBrushGlobals && pfBrushGlobals->random) pfBrushGlobals->random->SetSeed(seed);
}

void CBrushInterface::rendered_brush_update(ActiveBrush& brush, int dab_type, unsigned color) {
    if (pfBrushGlobals == nullptr) return;
    const int kind = brush_type_for_dab_type(dab_type);
    for (int slot = 0; slot < kBrushThreadSlots; ++slot) {
        CBrush*& selected = pfBrushGlobals->brushes[slot];
        CBrush** tools = pfBrushes ? pfBrushes[slot] : nullptr;
        // A served dab type replaces the selection even with null when its kind has no instance.
        // An unserved one (kind -1) keeps the selection and falls back to kind 0 only in an empty
        // slot.
        if (kind >= 0)
            selected = tools ? tools[kind] : nullptr;
        else if (selected == nullptr && tools)
            selected = tools[0];
        // Stored before SetUp runs, so a tool that reads the shared colour while setting up finds
        // the new one.
        pfBrushGlobals->color = color;
        if (selected && selected->SetUp(*engine_, brush) != 0) return;
    }
}

} // namespace Zantiq::Orvella::Brush
