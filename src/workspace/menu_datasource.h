// The binding of a list-driven menu (recent documents, workspaces, mixer pads,
// plug-ins...) to its list data source by data-source name: a chosen item
// number becomes a selection or a toggle on the list, and every bound menu can
// be emptied and refilled while menu choices are captured.
#pragma once

#include "databinding/list_data_source.h"
#include "platform/binding/data_binding_events.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MenuHandleDatasource {
public:
    // How a chosen item acts on the list (0 and 1 are not used).
    enum buildType : std::uint8_t {
        buildSelect = 2, // the chosen item becomes the selection (the default)
        buildToggle = 3, // the chosen item's enabled flag is inverted
        buildKeep = 4,   // as buildSelect, and left alone by a tear-off
    };

    // Binds the list registered as dataSourceName to the menu, once per name:
    // a later call for the same name keeps the first list and item command.
    // An item command that is not empty becomes the list's item command.
    static void bridge(const std::string& dataSourceName, const std::string& menuGuid,
                       const std::string& itemCommandGuid);
    static void setType(const std::string& dataSourceName, buildType type);
    // Acts on list index item - offset - 1; nothing below index 0.
    static void onCommand(const std::string& dataSourceName, std::int32_t item);
    // Empties (start) or refills every bound menu, in name order.
    static void tearoff(bool start);
    static std::int32_t offset(const std::string& dataSourceName);
    // Deletes the binding; the list is not touched.
    static void clear(const std::string& dataSourceName);

    // Whether a binding exists and, if so, its list (null when none was found).
    static bool isBound(const std::string& dataSourceName);
    static Zantiq::Orvella::DataBinding::IListDataSource* listOf(const std::string& dataSourceName);
    // Whether the binding holds a tear-off backup.
    static bool isTornOff(const std::string& dataSourceName);

    // The backup form of a list: the items, their enabled flags and the
    // selected index; and its reading back into a list. The item texts are
    // carried whole, blank, empty or holding the separator (a text that needs
    // it is prefixed by its length), so the pairing of texts and flags holds.
    static std::wstring backupTextOf(const Zantiq::Orvella::DataBinding::IListDataSource& list);
    // False, with the list untouched, when the text is malformed.
    static bool restoreFromText(const std::wstring& text,
                                Zantiq::Orvella::DataBinding::ListDataSource<short>& list);

    ~MenuHandleDatasource();
    MenuHandleDatasource(const MenuHandleDatasource&) = delete;
    MenuHandleDatasource& operator=(const MenuHandleDatasource&) = delete;

private:
    explicit MenuHandleDatasource(Zantiq::Orvella::DataBinding::IListDataSource* list);
    void backup();
    void restore();
    void onMenuChanged(const Zantiq::Orvella::DataBinding::IEventSender*,
                       const Zantiq::Orvella::DataBinding::IEventArguments*) {}
    // The list's event is going away with the list: the binding forgets it.
    void onListGone(Zantiq::Orvella::DataBinding::IEvent*);
    void watch(Zantiq::Orvella::DataBinding::IListDataSource* list);

    // The bindings by data-source name (byte-wise order); they go with the
    // program.
    static std::map<std::string, std::unique_ptr<MenuHandleDatasource>>& instances();

    Zantiq::Orvella::DataBinding::IListDataSource* listSource;
    // Made anew for each list it watches (its end is told once).
    std::unique_ptr<Zantiq::Orvella::DataBinding::EventHandler<MenuHandleDatasource>> handler;
    std::int32_t mOffset = 0;
    std::wstring backupText;
    buildType type = buildSelect;
    bool listGone = false;
};
