// Marbling recipes: the Apply Marbling dialog's steps and quality saved under
// a name as a "P5RE" record of the preset store (a count and a quality, then
// 42 bytes a step), the reader that checks a record before taking anything
// from it, and the load dialog that lists, loads and deletes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "databinding/list_data_source.h"
#include "effects/esoterica/marbling_rake.h"
#include "platform/binding/data_binding_events.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Effects {

inline constexpr unsigned int kMarblingRecipeType = 0x50355245; // "P5RE"
inline constexpr size_t kMarblingRecipeHead = 4;
inline constexpr const wchar_t* kLoadMarblingLayout =
    L"EffectsManager/EsotApplyMarblingDlg/FX Load Marbling Steps Dialog";
inline constexpr const wchar_t* kSaveMarblingLayout =
    L"EffectsManager/EsotApplyMarblingDlg/FX Save Marbling Steps Dialog";
inline constexpr const char* kMarblingRecipeListName = "esot-load-marb-list";
inline constexpr const char* kMarblingRecipeDeleteEvent = "on-esot-load-marb-delete";
inline constexpr const char* kMarblingRecipeNameName = "esot-save-marb-name";

// A recipe as read: its step count and quality, and the step list it gives
// the dialog (the default step first, then the stored steps).
struct MarblingRecipe {
    int16_t count = 0;
    int16_t quality = 0;
    std::vector<MarbleStep> steps;
};

// The record of a dialog's list (its element 0 is not stored) and quality.
std::vector<uint8_t> pack_marbling_recipe(const std::vector<MarbleStep>& list, int16_t quality);
// False, `out` untouched, for a record shorter than its head, with a
// negative count, or shorter than its count of steps needs.
bool read_marbling_recipe(const uint8_t* data, size_t size, MarblingRecipe& out);
// The name a stored name is listed by: one trailing "~" taken off, unless
// the name is that "~" alone.
std::wstring marbling_recipe_display_name(const std::wstring& stored);
// A typed name as the store keeps it: through the 255-byte length-prefixed
// form (a name that does not fit is cut to what does).
TKvoStringUTF8 marbling_recipe_stored_name(const std::wstring& typed);

// The load dialog's list of recipes, with the row's delete button.
class LoadMarblingSteps {
public:
    LoadMarblingSteps();
    ~LoadMarblingSteps();
    LoadMarblingSteps(const LoadMarblingSteps&) = delete;
    LoadMarblingSteps& operator=(const LoadMarblingSteps&) = delete;

    // The names of every recipe of both stores, as listed, sorted by code point.
    void display_items();
    // The selected row's recipe; false, `out` untouched, without a selected
    // row or when its record cannot be had or read (the user is told).
    bool load_selected_recipe(MarblingRecipe& out);
    // The selected row's recipe deleted after the user agrees; one that
    // lives only among the program's own is not, and the user is told so.
    void on_delete(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void remove_selected_recipe();

    const std::vector<std::wstring>& sortedNames() const { return sorted; }

private:
    bool selectedName(std::wstring& display, TKvoStringUTF8& stored) const;
    void publish();

    DataBinding::ListDataSource<int> list;
    DataBinding::EventHandler<LoadMarblingSteps> deleteHandler;
    std::vector<std::wstring> sorted;
    std::map<std::wstring, std::wstring> names; // display name to stored name
};

// Runs the load dialog; true with the chosen recipe read.
bool show_load_marbling_steps_dialog(MarblingRecipe& recipe);
// Asks for a name and saves the steps and quality under it; false when
// nothing was saved.
bool save_marbling_recipe(const std::vector<MarbleStep>& list, int16_t quality);

} // namespace Zantiq::Orvella::Effects
