// The preset-record layer the settings dialogs use, over the registered preset store,
// name dialog and popup controls.
#include "resources/preset_records.h"

#include "platform/classic/memory.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

#include <map>

namespace Zantiq::Orvella::Resources {

namespace detail {
// The registered services, or null while their defaults answer.
template <class Slot> auto* registeredOrNull() { return Slot::isRegistered() ? &Slot::get() : nullptr; }
IPresetRecordStore* store() { return registeredOrNull<PresetRecordStoreSlot>(); }
INameDialog* nameDialog() { return registeredOrNull<NameDialogSlot>(); }
IPopupControls* popups() { return registeredOrNull<PopupControlsSlot>(); }
} // namespace detail

} // namespace Zantiq::Orvella::Resources

namespace {

namespace Resources = Zantiq::Orvella::Resources;

constexpr short kReplaceList = 222;
constexpr short kReplaceIndex = 538;
constexpr size_t kMaxNameLength = 31;

std::map<unsigned int, CReverseLookup>& reverseStringTableMap() {
    static std::map<unsigned int, CReverseLookup> map;
    return map;
}

// The name as a length-prefixed string in the system encoding (empty when it does not
// fit) and back.
TKvoStringUTF8 throughPascal(const TKvoStringUTF8& name, unsigned char (&buffer)[256]) {
    buffer[0] = 0;
    if (!name.ToPPtr(buffer))
        buffer[0] = 0;
    return TKvoStringUTF8(buffer);
}

} // namespace

CReverseLookup& get_preset_lookup_table(unsigned int type) { return reverseStringTableMap()[type]; }

bool save_resource(unsigned int type, const TKvoStringUTF8& name, int length, void (*pack)(char**),
                   bool ask) {
    Resources::IPresetRecordStore* store = Resources::detail::store();
    if (store == nullptr)
        return false;
    const bool exists = store->DoesPresetExist(type, name);
    if (exists && ask && caution_alert(kReplaceList, kReplaceIndex, TKvoStringUTF8(), 2) == 2)
        return false;

    // The new block is made and filled before the old record goes, so a failure keeps it.
    if (length < 0)
        return false;
    Handle block = NewHandleClear(static_cast<Size>(length));
    if (block == nullptr)
        return false;
    if (pack != nullptr)
        pack(block);
    if (exists)
        store->DeletePreset(type, name);
    const bool added = store->AddUniquIdPreset(block, type, name);
    DisposeHandle(block);
    return added;
}

void restore_resource(unsigned int type, const TKvoStringUTF8& name, void (*unpack)(char**),
                      bool translate) {
    Resources::IPresetRecordStore* store = Resources::detail::store();
    unsigned char buffer[256];
    TKvoStringUTF8 stored = throughPascal(name, buffer);
    if (translate) {
        unsigned char key[256];
        get_preset_lookup_table(type).getKey(buffer, key);
        stored = TKvoStringUTF8(key);
    }
    if (store == nullptr)
        return;
    Handle block = store->GetByOstAndName(type, stored);
    if (block == nullptr)
        return;
    if (unpack != nullptr)
        unpack(block);
    DisposeHandle(block);
}

bool remove_resource(unsigned int type, const TKvoStringUTF8& name) {
    Resources::IPresetRecordStore* store = Resources::detail::store();
    if (store == nullptr || !store->DoesPresetExist(type, name))
        return false;
    store->DeletePreset(type, name);
    return true;
}

bool get_resource_name(short dialog, TKvoStringUTF8& name) {
    const std::wstring proposed = static_cast<std::wstring>(name);
    for (;;) {
        std::wstring answer;
        Resources::INameDialog* names = Resources::detail::nameDialog();
        if (names != nullptr && (dialog == 318 || dialog == 539))
            answer = names->askName("Save-Stroke-Preset-Name|SaveAs",
                                    dialog == 318 ? "Save-Stroke-Preset-Name|Title"
                                                  : "Save-Stroke-Preset-Name|TitleTwo",
                                    proposed);
        if (answer.empty())
            return false;
        if (answer.size() <= kMaxNameLength) {
            name = answer;
            return true;
        }
        const std::wstring warning = Zantiq::Orvella::Platform::String::Table::instance()->getString(
            L"Save-Stroke-Preset-Name", L"WarningChar");
        if (auto* box = Resources::AlertPresenter())
            box->showMessage(warning, 1);
    }
}

short get_cur_menu_selection(short item) {
    Resources::IPopupControls* popups = Resources::detail::popups();
    short value = -1;
    if (popups != nullptr && popups->selectedValue(item, value))
        return value;
    return -1;
}
