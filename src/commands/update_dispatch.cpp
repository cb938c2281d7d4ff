#include "commands/update_dispatch.h"

#include "databinding/palette_object_proxy.h"

#include <vector>

using Zantiq::Orvella::DispatchCache;
using Zantiq::Orvella::Commands::kUpdateCategoryCount;
using Zantiq::Orvella::DataBinding::IPaletteObject;

std::set<short> gSuppressionSet;

namespace {

using Slots = std::vector<IPaletteObject*>;

// The update table. Never destroyed: palette objects held by static owners
// leave it during exit, after function-local statics may have gone.
std::vector<Slots>& updateTable() {
    static auto* const table = new std::vector<Slots>(size_t(kUpdateCategoryCount));
    return *table;
}

bool inTable(short category) {
    return category >= 0 && category < kUpdateCategoryCount;
}

// Visits the slots present when the dispatch starts, reading each slot as it
// is reached: a control removed by an earlier call is skipped, and the table
// may grow meanwhile without invalidating the walk.
template <class Call> void sendToCategory(short category, Call call) {
    if (!inTable(category)) return;
    const Slots& slots = updateTable()[size_t(category)];
    const size_t count = slots.size();
    for (size_t i = 0; i < count && i < slots.size(); ++i)
        if (IPaletteObject* object = slots[i]) call(*object);
}

} // namespace

namespace Zantiq::Orvella {

DispatchCache* DispatchCache::instance() {
    static DispatchCache cache;
    return &cache;
}

void DispatchCache::cache(short category, short value) {
    if (category >= 0) shortValues[category] = value;
}
void DispatchCache::cache(short category, int value) {
    if (category >= 0) fixedValues[category] = value;
}
void DispatchCache::cache(short category, bool value) {
    if (category >= 0) boolValues[category] = value;
}
void DispatchCache::cache(short category, const TKvoStringUTF8& value) {
    if (category >= 0) stringValues[category] = value;
}
void DispatchCache::cache_enable(short category, bool enable) {
    if (category >= 0) enableValues[category] = enable;
}

short DispatchCache::getShortValue(short category) const {
    const auto it = shortValues.find(category);
    return it == shortValues.end() ? short(0) : it->second;
}
int DispatchCache::getFixedValue(short category) const {
    const auto it = fixedValues.find(category);
    return it == fixedValues.end() ? 0 : it->second;
}
bool DispatchCache::getBoolValue(short category) const {
    const auto it = boolValues.find(category);
    return it != boolValues.end() && it->second;
}
TKvoStringUTF8 DispatchCache::getStringValue(short category) const {
    const auto it = stringValues.find(category);
    return it == stringValues.end() ? TKvoStringUTF8() : TKvoStringUTF8(it->second);
}
bool DispatchCache::getEnableValue(short category) const {
    const auto it = enableValues.find(category);
    return it != enableValues.end() && it->second;
}

namespace Commands {

const std::vector<IPaletteObject*>& registered_objects(short category) {
    static const Slots none;
    return inTable(category) ? updateTable()[size_t(category)] : none;
}

void UpdateDispatchServices::update_table_manager(bool add, short category,
                                                  IPaletteObject* object) {
    ::update_table_manager(add, category, object);
}
bool UpdateDispatchServices::hasEnableValue(short category) const {
    return DispatchCache::instance()->hasEnableValue(category);
}
bool UpdateDispatchServices::getEnableValue(short category) const {
    return DispatchCache::instance()->getEnableValue(category);
}
bool UpdateDispatchServices::getBoolValue(short category) const {
    return DispatchCache::instance()->getBoolValue(category);
}
short UpdateDispatchServices::getShortValue(short category) const {
    return DispatchCache::instance()->getShortValue(category);
}
int UpdateDispatchServices::getFixedValue(short category) const {
    return DispatchCache::instance()->getFixedValue(category);
}
TKvoStringUTF8 UpdateDispatchServices::getStringValue(short category) const {
    return DispatchCache::instance()->getStringValue(category);
}

UpdateDispatchServices& DispatchServices() {
    // Never destroyed, like the table it reaches.
    static auto* const services = new UpdateDispatchServices;
    return *services;
}

} // namespace Commands
} // namespace Zantiq::Orvella

void update_table_manager(bool add, short category, IPaletteObject* object) {
    if (!object || !inTable(category)) return;
    Slots& slots = updateTable()[size_t(category)];
    if (!add) {
        for (IPaletteObject*& slot : slots)
            if (slot == object) slot = nullptr;
        return;
    }
    IPaletteObject** freeSlot = nullptr;
    for (IPaletteObject*& slot : slots) {
        if (slot == object) return;
        if (!slot && !freeSlot) freeSlot = &slot;
    }
    if (freeSlot)
        *freeSlot = object;
    else
        slots.push_back(object);
}

void update_short_dispatcher(short category, short value, bool flag) {
    if (!gSuppressionSet.empty() && gSuppressionSet.count(category)) return;
    DispatchCache::instance()->cache(category, value);
    sendToCategory(category, [&](IPaletteObject& o) { o.SetShort(value, flag); });
}

void update_fixed_dispatcher(short category, int value, bool flag) {
    DispatchCache::instance()->cache(category, value);
    sendToCategory(category, [&](IPaletteObject& o) { o.SetFixed(value, flag); });
}

void update_bool_dispatcher(short category, bool value, bool flag) {
    DispatchCache::instance()->cache(category, value);
    sendToCategory(category, [&](IPaletteObject& o) { o.SetBool(value, flag); });
}

void update_text_dispatcher(short category, const TKvoStringUTF8& value, bool flag) {
    DispatchCache::instance()->cache(category, value);
    sendToCategory(category, [&](IPaletteObject& o) { o.SetString(value, flag); });
}

void update_pixel_dispatcher(short category, unsigned int value, bool flag) {
    sendToCategory(category, [&](IPaletteObject& o) { o.SetPixel(value, flag); });
}

void update_void_dispatcher(short category, bool flag) {
    sendToCategory(category, [&](IPaletteObject& o) { o.Update(flag); });
}

void enable_disable_objects_in_updt_cat(bool enable, short category, bool flag) {
    DispatchCache::instance()->cache_enable(category, enable);
    sendToCategory(category, [&](IPaletteObject& o) { o.Enable(enable, flag); });
}

void suppress_updates(short category) {
    gSuppressionSet.insert(category);
}

void resume_updates(short category) {
    gSuppressionSet.erase(category);
}
