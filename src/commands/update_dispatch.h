// Control update dispatch: controls that show a piece of program state sit in
// the update table under that state's update category (a signed 16-bit
// number, 0 to 543); program code pushes a new value to the category with the
// dispatcher of the value's type, which hands it to every control registered
// there, in slot order. The dispatch cache remembers the last value pushed per
// category so that controls made later start from it and commands can ask for
// the current state. All of it runs on the user-interface thread.
#pragma once

#include "databinding/palette_command_services.h"
#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
class IPaletteObject;
}

namespace Zantiq::Orvella::Commands {

// The last value pushed per update category. Entries are only inserted or
// overwritten; a negative category never enters.
class DispatchCache {
public:
    // The one cache, made on first use (safely against a second thread) and
    // destroyed at exit.
    static DispatchCache* instance();

    void cache(short category, short value);
    void cache(short category, int value); // 16.16 fixed point
    void cache(short category, bool value);
    void cache(short category, const TKvoStringUTF8& value);
    void cache_enable(short category, bool enable);

    bool hasShortValue(short category) const { return shortValues.count(category) != 0; }
    bool hasFixedValue(short category) const { return fixedValues.count(category) != 0; }
    bool hasBoolValue(short category) const { return boolValues.count(category) != 0; }
    bool hasStringValue(short category) const { return stringValues.count(category) != 0; }
    bool hasEnableValue(short category) const { return enableValues.count(category) != 0; }

    // The cached values; 0, 0, false, the empty string and false when none.
    short getShortValue(short category) const;
    int getFixedValue(short category) const;
    bool getBoolValue(short category) const;
    TKvoStringUTF8 getStringValue(short category) const;
    bool getEnableValue(short category) const;

private:
    std::map<short, short> shortValues;
    std::map<short, bool> boolValues;
    std::map<short, int> fixedValues;
    std::map<short, TKvoStringUTF8> stringValues;
    std::map<short, bool> enableValues;
};


// Categories 0 to 543 have a row in the update table.
inline constexpr short kUpdateCategoryCount = 544;
// A category's slots double as it fills, up to this many.
inline constexpr short kUpdateCategoryCapacity = 16384;

// The slots of a category in order: as many as its capacity (0, then a power
// of two), a null slot where nothing is registered. A removed control leaves a
// null slot that a later registration reuses before the category grows.
// Empty for a category outside the table.
const std::vector<DataBinding::IPaletteObject*>& registered_objects(short category);

// The command services the data-binding proxies call: the category names,
// the palette function dispatcher, the update table and the dispatch cache
// above; everything else answers as the headless default.
class UpdateDispatchServices : public DataBinding::ICommandServices {
public:
    short NameToCategory(const char* name) override;
    // The palette function dispatcher (commands/palette_dispatch.h).
    void function_dispatcher(const unsigned char* function, DataBinding::IPaletteObject* object,
                             int argument, short modifiers) override;
    void update_table_manager(bool add, short category,
                              DataBinding::IPaletteObject* object) override;
    bool hasEnableValue(short category) const override;
    bool getEnableValue(short category) const override;
    bool getBoolValue(short category) const override;
    short getShortValue(short category) const override;
    int getFixedValue(short category) const override;
    TKvoStringUTF8 getStringValue(short category) const override;
};
// The one instance, to be registered as DataBinding::CommandServiceSlot.
UpdateDispatchServices& DispatchServices();

} // namespace Zantiq::Orvella::Commands

// Categories whose 16-bit pushes are dropped (neither cached nor sent).
extern std::set<short> gSuppressionSet;

// Adds the control to a category of the update table (add true) or takes it
// out again. Adding fills the first empty slot, doubling the category when
// all are taken; nothing checks for duplicates, so a control added twice
// takes two slots and is sent everything twice. Removing empties only the
// first slot that holds the control. False when nothing changed: a category
// outside 0 to 543, a null control, a control not registered there, or a category that cannot
// grow (beyond its capacity or out of memory), which is also reported through
// the command host, the control staying unregistered.
bool update_table_manager(bool add, short category,
                          Zantiq::Orvella::DataBinding::IPaletteObject* object);
// The same with the category given by its item name, length-prefixed (a
// length byte, then up to 255 characters); a name the category table does
// not hold changes nothing.
bool update_table_manager(bool add, const unsigned char* name,
                          Zantiq::Orvella::DataBinding::IPaletteObject* object);

// The dispatchers: cache the value (except pixel and void) and call the
// matching operation of every control of the category with the caller's
// pass-through flag. Only the 16-bit dispatcher honours the suppression set.
void update_short_dispatcher(short category, short value, bool flag);
void update_fixed_dispatcher(short category, int value, bool flag);
void update_bool_dispatcher(short category, bool value, bool flag);
void update_text_dispatcher(short category, const TKvoStringUTF8& value, bool flag);
void update_pixel_dispatcher(short category, unsigned int value, bool flag);
void update_void_dispatcher(short category, bool flag);
void enable_disable_objects_in_updt_cat(bool enable, short category, bool flag);

// Silences the 16-bit dispatcher for a category until resume_updates; nothing
// is sent again on resumption.
void suppress_updates(short category);
void resume_updates(short category);
