// Marbling recipes in the preset store: the record's bytes, the checked
// reader, the save with its name and replacement questions, and the load
// dialog's list, load and delete.
#include "effects/esoterica/marbling_recipes.h"

#include <algorithm>
#include <cstring>

#include "databinding/data_source.h"
#include "effects/semi_modal_dialog.h"
#include "platform/classic/memory.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/preset_records.h"
#include "resources/string_lists.h"
#include "resources/substitution.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The alerts of string list 222: delete this recipe?, it cannot be read, it
// cannot be deleted, replace it?
constexpr short kRecipeAlertList = 222;
// Each index serves twice: it picks the alert and, through RecipeAlertText, the text shown in it,
// so 206 is looked up as "222_206".
constexpr short kRecipeDeleteQuestion = 206, kRecipeUnreadable = 207, kRecipeNotDeletable = 208,
                kRecipeReplaceQuestion = 209;

Resources::IPresetRecordStore& RecipeStore() { return Resources::PresetRecordStoreSlot::get(); }

// The found flag is not passed on: a caller gets whatever string the table returns, whether or not
// the key was there.
std::wstring RecipeText(const wchar_t* category, const wchar_t* key) {
    bool found = false;
    return Platform::String::Table::instance()->getString(category, key, found);
}

// The text of an alert of list 222 with the recipe's name in place of "^1".
TKvoStringUTF8 RecipeAlertText(short index, const std::wstring& name) {
    std::wstring text = RecipeText(L"Str#", (L"222_" + std::to_wstring(index)).c_str());
    // Only the first "^1" is replaced, and a text without one is shown as it stands.
    if (const size_t at = text.find(L"^1"); at != std::wstring::npos) text.replace(at, 2, name);
    return TKvoStringUTF8(text);
}

// Low byte first, whatever the machine's own order: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF
// gives -1, which is how a negative count can reach read_marbling_recipe.
int16_t RecipeShort(const uint8_t* at) { return int16_t(uint16_t(at[0]) | uint16_t(at[1]) << 8); }

void RecipePutShort(int16_t v, uint8_t* at) {
    at[0] = uint8_t(uint16_t(v));
    at[1] = uint8_t(uint16_t(v) >> 8);
}

// GetWide may give null, and a std::wstring must not be built from a null pointer, so null becomes
// the empty string.
std::wstring RecipeWide(const TKvoStringUTF8& s) {
    const wchar_t* w = s.GetWide();
    return w != nullptr ? std::wstring(w) : std::wstring();
}

} // namespace

std::vector<uint8_t> pack_marbling_recipe(const std::vector<MarbleStep>& list, int16_t quality) {
    // Element 0 is the default step and is left out; the empty list is tested first because size()
    // - 1 would wrap around. The cap of 0x7FFF keeps the count positive in its signed 16-bit
    // field, so steps beyond it are dropped. A list of 3 gives count 2.
    const size_t count = list.empty() ? 0 : std::min<size_t>(list.size() - 1, 0x7FFF);
    std::vector<uint8_t> out(kMarblingRecipeHead + kMarbleStoredStepBytes * count, 0);
    RecipePutShort(int16_t(count), out.data());
    RecipePutShort(quality, out.data() + 2);
    // k runs over list positions from 1 while the record's slots start at 0, hence k - 1: list[1]
    // goes directly after the head.
    for (size_t k = 1; k <= count; ++k)
        pack_marble_step(list[k], out.data() + kMarblingRecipeHead + kMarbleStoredStepBytes * (k - 1));
    return out;
}

bool read_marbling_recipe(const uint8_t* data, size_t size, MarblingRecipe& out) {
    if (data == nullptr || size < kMarblingRecipeHead) return false;
    const int16_t count = RecipeShort(data);
    if (count < 0) return false;
    // Dividing the room left, instead of multiplying the count, cannot overflow. With steps of 42
    // bytes and a count of 2, a record of 88 bytes has (88 - 4) / 42 = 2 and passes, while 87
    // bytes gives 1 and is refused. Bytes beyond the last step are ignored.
    if ((size - kMarblingRecipeHead) / kMarbleStoredStepBytes < size_t(count)) return false;
    MarblingRecipe r;
    r.count = count;
    r.quality = RecipeShort(data + 2);
    r.steps.reserve(size_t(count) + 1);
    // Puts back the default step that pack_marbling_recipe left out, so steps holds count + 1
    // elements and stored step k lands at index k + 1.
    r.steps.push_back(MarbleStep{});
    for (int k = 0; k < count; ++k)
        r.steps.push_back(unpack_marble_step(data + kMarblingRecipeHead + kMarbleStoredStepBytes * size_t(k)));
    // The result is built in a local and moved out only here, which is what leaves the caller's
    // recipe untouched on every earlier return.
    out = std::move(r);
    return true;
}

std::wstring marbling_recipe_display_name(const std::wstring& stored) {
    // Only one mark is removed: "Waves~" is listed as "Waves", and "Waves~~" as "Waves~".
    if (stored.size() > 1 && stored.back() == L'~') return stored.substr(0, stored.size() - 1);
    return stored;
}

TKvoStringUTF8 marbling_recipe_stored_name(const std::wstring& typed) {
    // Characters are dropped from the end until the name fits.
    std::wstring name = typed;
    // One length byte and up to 255 bytes of text. The length is counted in the encoded form, not
    // in characters, so the loop below tries the conversion again after each character it drops.
    unsigned char buffer[256];
    while (!name.empty() && !TKvoStringUTF8(name).ToPPtr(buffer)) name.pop_back();
    // An empty name has nothing in the buffer to read back, so it returns before the buffer is
    // used; save_marbling_recipe takes the empty result as nothing to save.
    if (name.empty()) return TKvoStringUTF8();
    return TKvoStringUTF8(buffer);
}

LoadMarblingSteps::LoadMarblingSteps()
    : list(kMarblingRecipeListName, -1, false),
      deleteHandler(kMarblingRecipeDeleteEvent, this, &LoadMarblingSteps::on_delete) {
    display_items();
}

// The handler holds a pointer to this object, so it is cleared first, before the list it acts on
// is finalized.
LoadMarblingSteps::~LoadMarblingSteps() {
    deleteHandler.clear();
    list.finalize();
}

void LoadMarblingSteps::display_items() {
    names.clear();
    sorted.clear();
    for (const TKvoStringUTF8& stored : RecipeStore().GetAllOstNames(kMarblingRecipeType)) {
        std::wstring shown;
        const std::string key = stored.GetUTF8() != nullptr ? std::string(stored.GetUTF8()) : std::string();
        // The stored name is the key for a display string; when there is none, or it is empty, the
        // stored name itself is shown. Either way the "~" rule is applied afterwards.
        if (!CStringSubstitution::getInstance()->getDisplayString(key, shown) || shown.empty())
            shown = RecipeWide(stored);
        shown = marbling_recipe_display_name(shown);
        // The shown name can differ from the stored one, so this map is the way back: selectedName
        // needs it to ask the store for the right record.
        names.emplace(shown, RecipeWide(stored));
        sorted.push_back(shown);
    }
    std::sort(sorted.begin(), sorted.end());
    publish();
}

// Rows are added in the order of sorted, with the position as the row's value. selectedName and
// remove_selected_recipe use the selected index directly on sorted, so the two must stay in step:
// publish after each change to sorted.
void LoadMarblingSteps::publish() {
    list.batchChange(true);
    list.clear();
    for (size_t i = 0; i < sorted.size(); ++i) list.addBack(int(i), sorted[i], true);
    list.batchChange(false);
}

bool LoadMarblingSteps::selectedName(std::wstring& display, TKvoStringUTF8& stored) const {
    const unsigned long index = list.getSelectedIndex();
    // The index is unsigned, so a -1 for no selection would become a huge number and be refused
    // here too, as is any index when the list is empty.
    if (index >= sorted.size()) return false;
    display = sorted[index];
    const auto found = names.find(display);
    if (found == names.end()) return false;
    stored = TKvoStringUTF8(found->second);
    return true;
}

bool LoadMarblingSteps::load_selected_recipe(MarblingRecipe& out) {
    std::wstring display;
    TKvoStringUTF8 stored;
    if (!selectedName(display, stored)) return false;
    // The handle belongs to this function once returned and is disposed after the read, whether or
    // not the record was accepted; the recipe holds its own copies of the steps.
    Handle data = RecipeStore().GetByOstAndName(kMarblingRecipeType, stored);
    bool read = false;
    if (data != nullptr) {
        read = read_marbling_recipe(reinterpret_cast<const uint8_t*>(*data), size_t(GetHandleSize(data)), out);
        DisposeHandle(data);
    }
    // A recipe that is listed but cannot be read changes nothing.
    if (!read) (void)stop_alert(kRecipeAlertList, kRecipeUnreadable, RecipeAlertText(kRecipeUnreadable, display), 0);
    return read;
}

void LoadMarblingSteps::on_delete(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    remove_selected_recipe();
}

void LoadMarblingSteps::remove_selected_recipe() {
    std::wstring display;
    TKvoStringUTF8 stored;
    if (!selectedName(display, stored)) return;
    Resources::IPresetRecordStore& store = RecipeStore();
    if (!store.DoesPresetExist(kMarblingRecipeType, stored)) return;
    // Only the user's records can go: for one among the program's own the
    // user is told so instead of being asked.
    if (!store.DoesUserPresetExist(kMarblingRecipeType, stored)) {
        (void)stop_alert(kRecipeAlertList, kRecipeNotDeletable, RecipeAlertText(kRecipeNotDeletable, display), 0);
        return;
    }
    // Any answer other than 1 leaves the record alone.
    if (caution_alert(kRecipeAlertList, kRecipeDeleteQuestion, RecipeAlertText(kRecipeDeleteQuestion, display), 2) !=
        1)
        return;
    store.DeletePreset(kMarblingRecipeType, stored);
    // The store is asked again because the name may still be there, for instance as one of the
    // program's own records under the user's; the row then stays listed.
    if (store.DoesPresetExist(kMarblingRecipeType, stored)) return;
    const unsigned long index = list.getSelectedIndex();
    // Only sorted loses the name. Its entry in names stays behind, which does no harm, as lookups
    // start from a name taken out of sorted.
    if (index < sorted.size()) sorted.erase(sorted.begin() + long(index));
    publish();
}

bool show_load_marbling_steps_dialog(MarblingRecipe& recipe) {
    // The list and its delete handler are made before the layout is loaded, and they outlive the
    // dialog's run, so the selection can still be read after run() returns.
    LoadMarblingSteps load;
    Framework::IDialog* shown = SemiModalHost::get().loadDialog(kLoadMarblingLayout);
    if (shown == nullptr) return false;
    const int answer = shown->run();
    const bool read = answer == 1 && load.load_selected_recipe(recipe);
    shown->release();
    return read;
}

bool save_marbling_recipe(const std::vector<MarbleStep>& list, int16_t quality) {
    std::wstring offered;
    (void)GetIndexString(offered, 1, 6);
    // Starts out holding the offered name and exists before the layout is loaded. Its value is
    // copied out before finalize, and the dialog is already released by then.
    DataBinding::DataSource<std::wstring> typed(kMarblingRecipeNameName, offered, false);
    Framework::IDialog* shown = SemiModalHost::get().loadDialog(kSaveMarblingLayout);
    if (shown == nullptr) return false;
    const int answer = shown->run();
    shown->release();
    const std::wstring text = typed.getValue();
    typed.finalize();
    if (answer != 1 || text.empty()) return false;
    const TKvoStringUTF8 name = marbling_recipe_stored_name(text);
    if (name.IsEmpty()) return false;
    const auto tellUnsaved = [&] {
        error(("The marbling recipe \"" + std::string(TKvoStringUTF8(text).GetUTF8()) +
               "\" could not be saved.").c_str());
    };
    const std::vector<uint8_t> bytes = pack_marbling_recipe(list, quality);
    // The size is never zero, since even a list without steps packs to the 4-byte head.
    Handle block = NewHandle(Size(bytes.size()));
    if (block == nullptr) {
        tellUnsaved();
        return false;
    }
    std::memcpy(*block, bytes.data(), bytes.size());
    Resources::IPresetRecordStore& store = RecipeStore();
    // The recipe replaced is kept until the new one is stored, and goes back
    // when it cannot be.
    Handle replaced = nullptr;
    if (store.DoesPresetExist(kMarblingRecipeType, name)) {
        const TKvoStringUTF8 question(RecipeText(L"Save-Marbling", L"replaceWarning"));
        // Any answer but 1 keeps the old recipe; nothing in the store has been touched yet, so
        // only the new block needs disposing.
        if (caution_alert(kRecipeAlertList, kRecipeReplaceQuestion, question, 2) != 1) {
            DisposeHandle(block);
            return false;
        }
        // Only a user's record is fetched for putting back; for a name found only among the
        // program's own, replaced stays null.
        if (store.DoesUserPresetExist(kMarblingRecipeType, name))
            replaced = store.GetByOstAndName(kMarblingRecipeType, name);
        store.DeletePreset(kMarblingRecipeType, name);
    }
    const bool added = store.AddUniquIdPreset(block, kMarblingRecipeType, name);
    // The block is disposed whether or not the store took the recipe, so it remains this
    // function's throughout.
    DisposeHandle(block);
    if (!added) {
        // The old recipe goes back under the same name, yet the save still counts as failed: the
        // user is told and false is returned.
        if (replaced != nullptr) (void)store.AddUniquIdPreset(replaced, kMarblingRecipeType, name);
        tellUnsaved();
    }
    if (replaced != nullptr) DisposeHandle(replaced);
    return added;
}

} // namespace Zantiq::Orvella::Effects
