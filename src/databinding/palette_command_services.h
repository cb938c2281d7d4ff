// What the palette-object proxies ask of the command table above them: update
// categories by name, the function dispatcher, the update table, the tool
// double click, the dispatch cache of last values and the modifier keys. The
// command library registers its implementation at start-up; until then (and
// in tests that register nothing) a headless default answers.
#pragma once

#include "platform/core/registered.h"

class TKvoStringUTF8;

namespace Zantiq::Orvella::DataBinding {

class IPaletteObject;

class ICommandServices {
public:
    virtual ~ICommandServices() = default;

    // The number of an update-category name (exact, case-sensitive), or -1.
    virtual short NameToCategory(const char* name);
    // Runs the command named by the length-prefixed function for the palette
    // object; a null name does nothing.
    virtual void function_dispatcher(const unsigned char* function, IPaletteObject* object,
                                     int argument, short modifiers);
    // Adds the palette object to, or removes it from, the objects of an
    // update category; category -1 is ignored.
    virtual void update_table_manager(bool add, short category, IPaletteObject* object);
    // The toolbox's double click on a tool given by number or by name.
    virtual void tool_double_click(short tool);
    virtual void tool_double_click(const TKvoStringUTF8& tool);

    // The dispatch cache: the last value sent per update category (false,
    // 0, 0 and the empty string when none was cached).
    virtual bool hasEnableValue(short category) const;
    virtual bool getEnableValue(short category) const;
    virtual bool getBoolValue(short category) const;
    virtual short getShortValue(short category) const;
    virtual int getFixedValue(short category) const;
    virtual TKvoStringUTF8 getStringValue(short category) const;

    // The current state of the modifier keys, as the system reports it.
    virtual short getCurrentKeyModifiers();
};

// The command dispatch registers its services; the caller keeps ownership
// and unregisters them before they go.
using CommandServiceSlot = Registered<ICommandServices>;
// The registered command services, or the headless default; never null.
inline ICommandServices* CommandServices() { return &CommandServiceSlot::get(); }

} // namespace Zantiq::Orvella::DataBinding
