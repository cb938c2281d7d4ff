// Saving, restoring and removing small named settings blocks in the preset record
// store, asking the user for preset names, and the per-type tables that turn names
// shown in a popup back into stored names.
#pragma once

#include "platform/core/registered.h"

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"
#include "resources/reverse_lookup.h"

#include <set>
#include <string>

namespace Zantiq::Orvella::Resources {

// The preset record store of the preferences layer; records are identified by a
// four-character type and a name and hold a relocatable block.
class IPresetRecordStore {
public:
    virtual ~IPresetRecordStore() = default;
    virtual bool DoesPresetExist(unsigned int, const TKvoStringUTF8&) { return false; }
    // A new block with the record's data (the caller disposes of it), or null.
    virtual char** GetByOstAndName(unsigned int, const TKvoStringUTF8&) { return nullptr; }
    // Adds a record holding a copy of the block's bytes under a new id; false
    // when the store could not be written.
    virtual bool AddUniquIdPreset(char**, unsigned int, const TKvoStringUTF8&) { return false; }
    virtual void DeletePreset(unsigned int, const TKvoStringUTF8&) {}
    // Whether the user's own store holds the record (only those can be deleted).
    virtual bool DoesUserPresetExist(unsigned int, const TKvoStringUTF8&) { return false; }
    // The names of every record of the type in both stores, each once, sorted.
    virtual std::set<TKvoStringUTF8> GetAllOstNames(unsigned int) { return {}; }
};

// The name dialog of the message box: two string-table references ("category|key")
// and the initial text; the typed name, empty when the user cancelled.
// Waiting for: the underpainting palette's photo-enhance presets and the saved strokes, the only callers that name a preset.
class INameDialog {
public:
    virtual ~INameDialog() = default;
    virtual std::wstring askName(const std::string&, const std::string&, const std::wstring&) { return {}; }
};

// The popup controls of the control-update table: the selected value of the popup
// registered under a control number; false when there is none or it holds no value.
// Waiting for: the underpainting palette's controls, the only reader of a popup's selected value.
class IPopupControls {
public:
    virtual ~IPopupControls() = default;
    virtual bool selectedValue(short, short&) { return false; }
};

// The layers above register each service; the caller keeps ownership. Until they do
// nothing is saved or found, every name request counts as cancelled and no popup is
// found.
using PresetRecordStoreSlot = Registered<IPresetRecordStore>;
using NameDialogSlot = Registered<INameDialog>;
using PopupControlsSlot = Registered<IPopupControls>;

} // namespace Zantiq::Orvella::Resources

// The name table of a preset type, created empty on first use; it lives as long as the
// process.
CReverseLookup& get_preset_lookup_table(unsigned int type);

// Saves a block of `length` bytes filled by `pack` under type and name; with `ask`, a
// record of that name is replaced only when the user agrees. True when saved; false
// also when the store refused the new record.
bool save_resource(unsigned int type, const TKvoStringUTF8& name, int length, void (*pack)(char**),
                   bool ask);
// Passes the record's block to `unpack`; with `translate` the name is a shown name and
// goes through the type's table first. A missing record is silent.
void restore_resource(unsigned int type, const TKvoStringUTF8& name, void (*unpack)(char**),
                      bool translate);
// True when the record existed and was deleted.
bool remove_resource(unsigned int type, const TKvoStringUTF8& name);
// Asks for a preset name in dialog 318 or 539 until one of 1 to 31 characters is
// entered (true, name replaced) or the user cancels (false).
bool get_resource_name(short dialog, TKvoStringUTF8& name);
// The selected value of the popup under the control number, or -1.
short get_cur_menu_selection(short item);
