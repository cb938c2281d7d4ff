/*
 * Keeps the controls registered under each update category and the last values sent there, and
 * passes new values on to those controls. Short, fixed, bool, text and enable updates are cached
 * first and then sent to each filled slot; pixel and void updates are only sent. Registering a
 * control does not replay the cache, so a control added later has to read the current value
 * through the getters. The tables take no lock here, so calls must not overlap between threads.
 */
#include "commands/update_dispatch.h"

#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/palette_dispatch.h"
#include "databinding/palette_object_proxy.h"

#include <algorithm>
#include <new>
#include <string>

#include <vector>

using Zantiq::Orvella::Commands::DispatchCache;
using Zantiq::Orvella::Commands::kUpdateCategoryCount;
using Zantiq::Orvella::DataBinding::IPaletteObject;

// Categories whose short updates are dropped. The other dispatchers do not consult it.
std::set<short> gSuppressionSet;

namespace {

using Slots = std::vector<IPaletteObject*>;

// The update table. Never destroyed: palette objects held by static owners
// leave it during exit, after function-local statics may have gone.
std::vector<Slots>& updateTable() {
    // The outer vector keeps this size, so a reference to one category's slots stays valid while
    // that category grows.
    static auto* const table = new std::vector<Slots>(size_t(kUpdateCategoryCount));
    return *table;
}

// Per category, the lowest slot that may be empty (every slot below it is
// taken), so that filling a category does not rescan its taken slots.
std::vector<size_t>& firstFreeSlots() {
    static auto* const hints = new std::vector<size_t>(size_t(kUpdateCategoryCount), 0);
    return *hints;
}

// Must be asked before a category is cast to size_t, where a negative one would become a huge
// index.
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
    // Indexed because a call may register a control and reallocate the slots, which would break an
    // iterator. A control put into an empty slot further on is still reached in this walk; one
    // appended past count is not.
    for (size_t i = 0; i < count && i < slots.size(); ++i)
        if (IPaletteObject* object = slots[i]) call(*object);
}

} // namespace

namespace Zantiq::Orvella::Commands {

DispatchCache* DispatchCache::instance() {
    static DispatchCache cache;
    return &cache;
}

// Each value type has its own map, so a short and a bool cached for one category do not overwrite
// each other. Only negative categories are refused: one past the table's end is cached although it
// reaches no control.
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

// Looks up with find, so that asking adds no entry. A category never cached reads 0, the same as a
// cached 0.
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
// False both for a category cached as disabled and for one never cached.
bool DispatchCache::getEnableValue(short category) const {
    const auto it = enableValues.find(category);
    return it != enableValues.end() && it->second;
}


// This is the live list: it can contain null slots, and a later registration may reallocate it, so
// iterators must not be kept across one.
const std::vector<IPaletteObject*>& registered_objects(short category) {
    static const Slots none;
    return inTable(category) ? updateTable()[size_t(category)] : none;
}

// The leading :: reaches the global function; without it the member's own name would be found
// first. The result is dropped, so a refused registration is not told to the caller.
void UpdateDispatchServices::update_table_manager(bool add, short category,
                                                  IPaletteObject* object) {
    ::update_table_manager(add, category, object);
}
void UpdateDispatchServices::function_dispatcher(const unsigned char* function,
                                                 IPaletteObject* object, int argument,
                                                 short modifiers) {
    ::function_dispatcher(function, object, argument, modifiers);
}
short UpdateDispatchServices::NameToCategory(const char* name) {
    return short(::NameToCategory(name));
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

} // namespace Zantiq::Orvella::Commands

// Adding does not look for duplicates: an object registered twice holds two slots, gets each
// update twice and needs two removals.
bool update_table_manager(bool add, short category, IPaletteObject* object) {
    if (!object || !inTable(category)) return false;
    Slots& slots = updateTable()[size_t(category)];
    size_t& firstFree = firstFreeSlots()[size_t(category)];
    if (!add) {
        // The first slot holding the object empties; a second registration
        // of the same object stays.
        const auto found = std::find(slots.begin(), slots.end(), object);
        if (found == slots.end()) return false;
        *found = nullptr;
        // With four slots taken the hint is 4. Removing the object in slot 1 lowers it to 1; the
        // next add fills slot 1 and sets it to 2. The add after that finds nothing from 2 on,
        // grows to 8 slots, uses slot 4 and leaves the hint at 5.
        firstFree = std::min(firstFree, size_t(found - slots.begin()));
        return true;
    }
    // The hint never exceeds the slot count, which keeps this start position valid.
    const auto empty = std::find(slots.begin() + long(firstFree), slots.end(), nullptr);
    if (empty != slots.end()) {
        *empty = object;
        firstFree = size_t(empty - slots.begin()) + 1;
        return true;
    }
    // Every slot is taken: the category doubles (a first one gets one slot).
    const size_t before = slots.size();
    // Sizes run 1, 2, 4, 8 and so on. The doubled size is held against the capacity, so growth can
    // be refused while a freed slot would still be reused.
    const size_t after = before == 0 ? 1 : before * 2;
    if (after > size_t(Zantiq::Orvella::Commands::kUpdateCategoryCapacity)) {
        Zantiq::Orvella::Commands::CommandHost().Report(
            "update category " + std::to_string(category) + " holds " + std::to_string(before) +
            " controls and cannot grow: a control was not registered");
        return false;
    }
    try {
        // A failed resize leaves the vector as it was, so the controls already registered keep
        // their slots.
        slots.resize(after, nullptr);
    } catch (const std::bad_alloc&) {
        Zantiq::Orvella::Commands::CommandHost().Report(
            "no memory to grow update category " + std::to_string(category) +
            ": a control was not registered");
        return false;
    }
    // The new slots start out null, and the first of them takes the object.
    slots[before] = object;
    firstFree = before + 1;
    return true;
}

bool update_table_manager(bool add, const unsigned char* name, IPaletteObject* object) {
    using Zantiq::Orvella::Commands::ItemNames::FromLengthPrefixed;
    if (!name) return false;
    const int category = NameToCategory(FromLengthPrefixed(name).c_str());
    return category >= 0 && update_table_manager(add, short(category), object);
}

// A suppressed value is neither cached nor sent, and resuming does not deliver it: the getters
// keep answering the value from before.
void update_short_dispatcher(short category, short value, bool flag) {
    if (!gSuppressionSet.empty() && gSuppressionSet.count(category)) return;
    DispatchCache::instance()->cache(category, value);
    sendToCategory(category, [&](IPaletteObject& o) { o.SetShort(value, flag); });
}

// Cached before it is sent, so a control that reads the cache from inside its setter already sees
// the new value.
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

// Leaves no trace in the cache: a control registered afterwards cannot ask for this value.
void update_pixel_dispatcher(short category, unsigned int value, bool flag) {
    sendToCategory(category, [&](IPaletteObject& o) { o.SetPixel(value, flag); });
}

void update_void_dispatcher(short category, bool flag) {
    sendToCategory(category, [&](IPaletteObject& o) { o.Update(flag); });
}

// The enable state is cached apart from the category's values, so neither changes the other.
void enable_disable_objects_in_updt_cat(bool enable, short category, bool flag) {
    DispatchCache::instance()->cache_enable(category, enable);
    sendToCategory(category, [&](IPaletteObject& o) { o.Enable(enable, flag); });
}

// Calls are not counted: after two suppressions of a category, one resume lets its updates through
// again.
void suppress_updates(short category) {
    gSuppressionSet.insert(category);
}

void resume_updates(short category) {
    gSuppressionSet.erase(category);
}
