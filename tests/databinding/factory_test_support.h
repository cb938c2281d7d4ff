// Support for the tests of on-demand data sources: a stand-in for the command
// table (categories, update table, dispatcher, dispatch cache, modifier keys)
// and a fixture that tears the factories down before the registry.
#pragma once

#include "binding_fixture.h"

#include "databinding/automatic_data_source.h"
#include "databinding/palette_command_services.h"
#include "databinding/palette_object_proxy.h"
#include "databinding/proxy_data_source.h"
#include "platform/strings/kvo_string.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding::Testing {

// Records what the proxies ask of the command table.
class FakeCommands : public ICommandServices {
public:
    struct Dispatch {
        std::string function;
        IPaletteObject* object;
        int argument;
        short modifiers;
        short shortSeen; // the object's short value at dispatch time (0 without)
    };

    short NameToCategory(const char* name) override {
        const auto found = categories.find(name);
        return found == categories.end() ? -1 : found->second;
    }
    void function_dispatcher(const unsigned char* function, IPaletteObject* object, int argument,
                             short modifiers) override {
        if (!function) return;
        const std::string name(reinterpret_cast<const char*>(function + 1), function[0]);
        dispatched.push_back(
            {name, object, argument, modifiers, object && object->HasShort() ? object->GetShort() : short(0)});
    }
    void update_table_manager(bool add, short category, IPaletteObject* object) override {
        tableCalls.push_back({add, category});
        if (category == -1) return;
        auto& objects = table[category];
        if (add)
            objects.push_back(object);
        else
            std::erase(objects, object);
    }
    void tool_double_click(short tool) override { toolClicks.push_back(std::to_string(tool)); }
    void tool_double_click(const TKvoStringUTF8& tool) override {
        toolClicks.push_back(tool.GetUTF8());
    }
    bool hasEnableValue(short category) const override { return enabled.count(category) != 0; }
    bool getEnableValue(short category) const override {
        return enabled.count(category) ? enabled.at(category) : false;
    }
    bool getBoolValue(short category) const override {
        return bools.count(category) ? bools.at(category) : false;
    }
    short getShortValue(short category) const override {
        return shorts.count(category) ? shorts.at(category) : short(0);
    }
    int getFixedValue(short category) const override {
        return fixeds.count(category) ? fixeds.at(category) : 0;
    }
    TKvoStringUTF8 getStringValue(short category) const override {
        return strings.count(category) ? TKvoStringUTF8(strings.at(category).c_str())
                                       : TKvoStringUTF8();
    }
    short getCurrentKeyModifiers() override { return modifiers; }

    // The update dispatcher: pushes a short into every object of a category.
    void pushShort(short category, short value) {
        const std::vector<IPaletteObject*> objects = table[category];
        for (IPaletteObject* object : objects)
            object->SetShort(value, false);
    }
    std::size_t objectsIn(short category) { return table[category].size(); }

    std::map<std::string, short> categories{
        {"Grad Type", 7}, {"Text Composite Method", 3}, {"automatic mode", 9}};
    std::vector<Dispatch> dispatched;
    std::vector<std::pair<bool, short>> tableCalls;
    std::map<short, std::vector<IPaletteObject*>> table;
    std::vector<std::string> toolClicks;
    std::map<short, bool> enabled, bools;
    std::map<short, short> shorts;
    std::map<short, int> fixeds;
    std::map<short, std::string> strings;
    short modifiers = 0;
};

// Registers a fresh FakeCommands; the factories go before the registry's
// shut-down pass, as at the application's end.
class FactoryTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        CommandServiceSlot::set(&commands);
    }
    void TearDown() override {
        AutomaticDataSources::finalize();
        ProxyEvents::finalize();
        ProxyDataSources::finalize();
        CommandServiceSlot::set(nullptr);
        BindingTest::TearDown();
    }

    IDataSource* find(const std::string& name) {
        return DataSourceRegistry::instance()->find(name, false);
    }

    FakeCommands commands;
};

} // namespace Zantiq::Orvella::DataBinding::Testing
