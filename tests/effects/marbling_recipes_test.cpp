// Marbling recipes: the record's bytes; records shorter than their count or
// with a negative count refused without reading past them; the list's names
// (a trailing tilde off, code point order); a listed recipe whose data cannot
// be had or read reported and loading nothing; a recipe of the program's own
// store said to be undeletable without being asked about; and saving under
// a name that exists asking first, a store that cannot take the recipe said
// and the recipe it was to replace kept.
#include "effects_fixture.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../app/answering_dialogs.h"
#include "effects/esoterica/marbling_dialog.h"
#include "effects/esoterica/marbling_recipes.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "resources/preset_records.h"

namespace effects_test {
namespace {

using Fx::MarbleStep;
using Bytes = std::vector<uint8_t>;

// Two stores of records by name: the user's, and the program's own, which
// nothing deletes from.
class RecipeStores : public Zantiq::Orvella::Resources::IPresetRecordStore {
public:
    // A name in either store counts as existing, so the program's own recipes are found too.
    // Asking under another record type finds nothing.
    bool DoesPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        return type == Fx::kMarblingRecipeType && (user.count(key(name)) || own.count(key(name)));
    }
    // Hands out a fresh handle holding a copy, so a caller that changes or frees it leaves the
    // stored record alone. A wrong type, an unreadable name or an unknown name gives null, while
    // an empty record gives a handle of size zero.
    char** GetByOstAndName(unsigned int type, const TKvoStringUTF8& name) override {
        if (type != Fx::kMarblingRecipeType) return nullptr;
        const std::string k = key(name);
        // Tested before the maps are searched and nowhere else, so such a name is still listed and
        // still exists. That is how a listed recipe comes to have no data.
        if (unreadable.count(k)) return nullptr;
        // The user's record wins when both stores hold the same name.
        const auto* from = user.count(k) ? &user : own.count(k) ? &own : nullptr;
        if (from == nullptr) return nullptr;
        const Bytes& b = from->at(k);
        Handle h = NewHandle(Size(b.size()));
        if (!b.empty()) std::memcpy(*h, b.data(), b.size());
        return h;
    }
    bool AddUniquIdPreset(char** data, unsigned int type, const TKvoStringUTF8& name) override {
        if (type != Fx::kMarblingRecipeType) return false;
        // Counts down one refusal a call and leaves the map as it was. With 1 set, the next add
        // fails and the one after it succeeds, so a caller may still put an old record back after
        // the failure.
        if (refusedAdds > 0) {
            --refusedAdds;
            return false;
        }
        const auto* p = reinterpret_cast<const uint8_t*>(*data);
        // The length comes from the handle itself, and a record already under this name is
        // replaced, not kept beside the new one.
        user[key(name)] = Bytes(p, p + GetHandleSize(data));
        return true;
    }
    // Erases from the user's map alone, so a recipe in `own` survives even a caller that skips
    // DoesUserPresetExist. An absent name is no error.
    void DeletePreset(unsigned int, const TKvoStringUTF8& name) override { user.erase(key(name)); }
    bool DoesUserPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        return type == Fx::kMarblingRecipeType && user.count(key(name));
    }
    std::set<TKvoStringUTF8> GetAllOstNames(unsigned int type) override {
        std::set<TKvoStringUTF8> names;
        if (type != Fx::kMarblingRecipeType) return names;
        for (const auto& [k, v] : user) names.insert(TKvoStringUTF8(k));
        for (const auto& [k, v] : own) names.insert(TKvoStringUTF8(k));
        return names;
    }
    // A null text becomes the empty key, since building a std::string from a null pointer is
    // undefined.
    static std::string key(const TKvoStringUTF8& name) { return name.GetUTF8() ? name.GetUTF8() : ""; }

    std::map<std::string, Bytes> user, own;
    std::set<std::string> unreadable; // listed, but the store hands no data
    int refusedAdds = 0;              // adds that fail (a full disk), the next ones first
};

// Keeps each message in the order shown and answers every one with `answer`. The tests use 1 to
// agree and 2 to decline, so a question and a plain notice differ only in their text and number.
struct RecipeAlerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring& text, int) override {
        shown.push_back(text);
        return answer;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        // Widened one char at a time, which holds for plain ASCII keys such as 222_207. The other
        // strings are dropped, so a keyed message carries no recipe name and Says has to accept
        // the key alone.
        shown.push_back(std::wstring(key.begin(), key.end()));
        return answer;
    }
    std::vector<std::wstring> shown;
    signed char answer = 1;
};

// Whether an alert is the entry `key` of the string table, as its text with
// the recipe's name or, where the test's table lacks it, as its marker.
::testing::AssertionResult Says(const std::wstring& shown, const std::wstring& key, const std::wstring& name) {
    // Either match is enough, so a pass does not prove that the recipe's name was in the message.
    // A test that depends on the wording must look for it separately.
    if (shown.find(key) != std::wstring::npos || shown.find(name) != std::wstring::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::string(shown.begin(), shown.end());
}

// The head bytes are 1 to 8 and not zero, so a pack or read that drops them shows up when steps
// are compared or bytes are checked.
MarbleStep RecipeStep(float pull, uint8_t horizontal) {
    MarbleStep s;
    s.pull = pull;
    s.horizontal = horizontal;
    s.reservedHead = {1, 2, 3, 4, 5, 6, 7, 8};
    return s;
}

class MarblingRecipesTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The slots receive pointers to members of this fixture, so the previous occupants are
        // kept and put back in TearDown before those members are destroyed.
        previousStore = Zantiq::Orvella::Resources::PresetRecordStoreSlot::set(&stores);
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        dialogs.install();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, with the base fixture last.
        dialogs.uninstall();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        Zantiq::Orvella::Resources::PresetRecordStoreSlot::set(previousStore);
        EffectsTest::TearDown();
    }
    // The load dialog run with row `row` chosen and OK (or Cancel).
    bool Load(unsigned long row, Fx::MarblingRecipe& recipe, int answer = 1) {
        // Captures Load's own parameters by reference, which is sound because the dialog call
        // below runs it before Load returns. Each Load sets a new one.
        dialogs.work = [&] {
            auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
                Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(Fx::kMarblingRecipeListName,
                                                                                   false));
            EXPECT_NE(list, nullptr);
            // EXPECT_NE does not end the lambda, so the pointer is tested again before use.
            if (list != nullptr) list->setSelectedIndex(row);
            return answer;
        };
        return Fx::show_load_marbling_steps_dialog(recipe);
    }
    RecipeStores stores;
    RecipeAlerts alerts;
    app_test::AnsweringDialogHost dialogs;
    Zantiq::Orvella::Resources::IPresetRecordStore* previousStore = nullptr;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
};

TEST(MarblingRecipe, TheRecordHoldsCountQualityAndFortyTwoBytesAStep) {
    // The first entry is the default step, which is not stored: three entries give a count of 2
    // and a record of 4 + 2 * 42 = 88 bytes.
    const std::vector<MarbleStep> list{MarbleStep{}, RecipeStep(-2.0f, 0), RecipeStep(3.0f, 1)};
    const Bytes bytes = Fx::pack_marbling_recipe(list, 3);
    ASSERT_EQ(bytes.size(), 4u + 42u * 2u);
    // The count is stored low byte first, so 2 reads as the bytes 2, 0.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[4], 1) << "the carried head bytes of step 1";
    // Step 1 starts at byte 4 and its 8 head bytes run to 11, which puts the direction at 12. Step
    // 2 starts at 46, so its direction is at 54.
    EXPECT_EQ(bytes[4 + 8], 0) << "step 1 pulls along columns";
    EXPECT_EQ(bytes[4 + 42 + 8], 1);
    EXPECT_EQ(Fx::pack_marbling_recipe({MarbleStep{}}, 1), (Bytes{0, 0, 1, 0})) << "the default step alone: no steps";

    Fx::MarblingRecipe read;
    ASSERT_TRUE(Fx::read_marbling_recipe(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(read.quality, 3);
    // The reader puts the unstored default step back in front, so `steps` holds one entry more
    // than `count`.
    ASSERT_EQ(read.steps.size(), 3u);
    EXPECT_EQ(read.steps[0], MarbleStep{}) << "the default step comes first";
    EXPECT_EQ(read.steps[1], list[1]);
    EXPECT_EQ(read.steps[2], list[2]);
}

TEST(MarblingRecipe, RecordsShortOfTheirCountOrWithANegativeCountAreRefused) {
    // Four entries less the default one make a count of 3 and a record of 4 + 3 * 42 = 130 bytes.
    const Bytes three = Fx::pack_marbling_recipe({MarbleStep{}, MarbleStep{}, MarbleStep{}, MarbleStep{}}, 2);
    Bytes negative = three;
    // Both count bytes at 0xFF make -1 as a signed 16-bit number.
    negative[0] = 0xFF;
    negative[1] = 0xFF;
    Bytes huge = Fx::pack_marbling_recipe({MarbleStep{}}, 2);
    // The count becomes 0x7F00, or 32512 steps, which would need 1365508 bytes where the record
    // has 4.
    huge[1] = 0x7F;
    const struct {
        const char* what;
        Bytes record;
        size_t size;
        bool read;
    } cases[] = {
        {"three steps", three, three.size(), true},
        {"one byte short of three steps", three, three.size() - 1, false},
        {"a step short", three, three.size() - 42, false},
        {"the head only", three, 4, false},
        {"half a head", three, 3, false},
        {"nothing", three, 0, false},
        {"a negative count", negative, negative.size(), false},
        {"a count far past the data", huge, huge.size(), false},
        {"more data than the count needs", three, three.size(), true},
    };
    for (const auto& k : cases) {
        // Exactly `size` bytes of their own, so a read past them is caught.
        const Bytes record(k.record.begin(), k.record.begin() + long(k.size));
        Fx::MarblingRecipe out;
        // A marker the reader must leave alone when it refuses, which shows that the size is
        // checked before anything is filled in.
        out.quality = 77;
        // An empty vector may return a non-null pointer from data(), so null is passed outright to
        // cover a null record of size zero.
        EXPECT_EQ(Fx::read_marbling_recipe(record.empty() ? nullptr : record.data(), record.size(), out), k.read)
            << k.what;
        if (!k.read) {
            EXPECT_EQ(out.quality, 77) << k.what << ": nothing taken";
            EXPECT_TRUE(out.steps.empty()) << k.what;
        }
    }
}

TEST(MarblingRecipe, ListedNamesLoseOneTrailingTilde) {
    // A lone tilde stays, as taking it off would leave an empty name, and of two tildes only the
    // last goes.
    const struct {
        const wchar_t *stored, *shown;
    } cases[] = {{L"Marble~", L"Marble"}, {L"~", L"~"}, {L"Marble~~", L"Marble~"}, {L"Plain", L"Plain"}};
    for (const auto& k : cases) EXPECT_EQ(Fx::marbling_recipe_display_name(k.stored), k.shown) << k.stored;
}

TEST_F(MarblingRecipesTest, TheListIsSortedByCodePointAndLoadsTheChosenRecipe) {
    const Bytes one = Fx::pack_marbling_recipe({MarbleStep{}, RecipeStep(-4.0f, 0)}, 2);
    for (const char* name : {"banana", "apple", "Apple", "B"}) stores.user[name] = one;
    // Shown as Marble but stored with its tilde. Loading it proves that the dialog goes back to
    // the stored name, since the store has nothing under the shown one.
    stores.own["Marble~"] = Fx::pack_marbling_recipe({MarbleStep{}}, 4);
    Fx::LoadMarblingSteps load;
    // By code point the capitals come before the small letters: A is 0x41, B 0x42, M 0x4D, a 0x61
    // and b 0x62. An order that ignores case would put banana before Marble.
    EXPECT_EQ(load.sortedNames(), (std::vector<std::wstring>{L"Apple", L"B", L"Marble", L"apple", L"banana"}));

    Fx::MarblingRecipe recipe;
    ASSERT_TRUE(Load(2, recipe));
    EXPECT_EQ(recipe.count, 0);
    EXPECT_EQ(recipe.quality, 4);
    ASSERT_TRUE(Load(4, recipe));
    EXPECT_EQ(recipe.count, 1);
    // The same recipe object held one step from the load before, so 2 here means that the steps
    // were replaced and not appended.
    ASSERT_EQ(recipe.steps.size(), 2u);
    EXPECT_EQ(recipe.steps[1], RecipeStep(-4.0f, 0));
    Fx::MarblingRecipe untouched;
    untouched.quality = 9;
    EXPECT_FALSE(Load(4, untouched, 0)) << "Cancel loads nothing";
    EXPECT_FALSE(Load(Zantiq::Orvella::DataBinding::NoSelection, untouched))
        << "OK without a row loads nothing";
    EXPECT_EQ(untouched.quality, 9);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(MarblingRecipesTest, AListedRecipeThatCannotBeReadIsReportedAndLoadsNothing) {
    stores.user["gone"] = Fx::pack_marbling_recipe({MarbleStep{}, MarbleStep{}}, 2);
    stores.unreadable.insert("gone");
    Bytes cut = Fx::pack_marbling_recipe({MarbleStep{}, MarbleStep{}, MarbleStep{}}, 2);
    // Two steps need 88 bytes and 78 are left, so the count asks for more than there is.
    cut.resize(cut.size() - 10);
    stores.user["cut"] = cut;
    // The sorted list puts cut at row 0 and gone at row 1. One fails in the reader and the other
    // in the store, and both must end in the same message.
    for (unsigned long row : {1ul, 0ul}) {
        SCOPED_TRACE(row);
        alerts.shown.clear();
        Fx::MarblingRecipe recipe;
        recipe.quality = 9;
        EXPECT_FALSE(Load(row, recipe));
        EXPECT_EQ(recipe.quality, 9) << "nothing filled";
        EXPECT_TRUE(recipe.steps.empty());
        ASSERT_EQ(alerts.shown.size(), 1u) << "the user is told";
        EXPECT_TRUE(Says(alerts.shown[0], L"222_207", row == 1 ? L"gone" : L"cut"));
    }
}

TEST_F(MarblingRecipesTest, ARecipeOfTheProgramsOwnIsSaidToBeUndeletable) {
    stores.own["Shipped"] = Fx::pack_marbling_recipe({MarbleStep{}}, 1);
    stores.user["Mine"] = Fx::pack_marbling_recipe({MarbleStep{}}, 1);
    Fx::LoadMarblingSteps load;
    auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(Fx::kMarblingRecipeListName, false));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(load.sortedNames(), (std::vector<std::wstring>{L"Mine", L"Shipped"}));

    list->setSelectedIndex(1);
    // `answer` is still 1 here, so a question would have been agreed to and would have added a
    // second message.
    load.remove_selected_recipe();
    ASSERT_EQ(alerts.shown.size(), 1u) << "one message, no question first";
    EXPECT_TRUE(Says(alerts.shown[0], L"222_208", L"Shipped"));
    EXPECT_EQ(load.sortedNames().size(), 2u);
    EXPECT_EQ(stores.own.count("Shipped"), 1u);

    // The user's own: asked, declined keeps it; agreed removes it and its row.
    alerts.shown.clear();
    alerts.answer = 2;
    list->setSelectedIndex(0);
    load.remove_selected_recipe();
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(stores.user.count("Mine"), 1u);
    alerts.answer = 1;
    // The row is chosen again, so the test does not depend on whether a declined removal keeps the
    // selection.
    list->setSelectedIndex(0);
    load.remove_selected_recipe();
    EXPECT_EQ(stores.user.count("Mine"), 0u);
    EXPECT_EQ(load.sortedNames(), (std::vector<std::wstring>{L"Shipped"}));
    // The list source must shrink together with the sorted names, or its rows would point at the
    // wrong recipes.
    EXPECT_EQ(list->count(), 1u);
}

TEST_F(MarblingRecipesTest, SavingAsksForANameAndBeforeReplacingAndSaysWhatItCannotStore) {
    const std::vector<MarbleStep> list{MarbleStep{}, RecipeStep(1.0f, 1)};
    const auto answerName = [&](const std::wstring& name, int answer) {
        // Captured by value because the dialog runs this after answerName has returned.
        dialogs.work = [name, answer] {
            if (auto* typed = app_test::RegisteredSource<std::wstring>(Fx::kMarblingRecipeNameName))
                typed->setValue(name, nullptr);
            return answer;
        };
    };
    answerName(L"Swirl", 0);
    EXPECT_FALSE(Fx::save_marbling_recipe(list, 2)) << "Cancel saves nothing";
    answerName(L"", 1);
    EXPECT_FALSE(Fx::save_marbling_recipe(list, 2)) << "an empty name saves nothing";
    EXPECT_TRUE(stores.user.empty());
    answerName(L"Swirl", 1);
    ASSERT_TRUE(Fx::save_marbling_recipe(list, 2));
    EXPECT_EQ(stores.user.at("Swirl"), Fx::pack_marbling_recipe(list, 2));
    EXPECT_TRUE(alerts.shown.empty());

    alerts.answer = 2;
    // The dialog still types Swirl, which now exists, so the question comes up. The recipe offered
    // differs from the stored one in both steps and quality, so a replacement would show.
    EXPECT_FALSE(Fx::save_marbling_recipe({MarbleStep{}}, 4)) << "declined: the old record stays";
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(stores.user.at("Swirl"), Fx::pack_marbling_recipe(list, 2));
    alerts.answer = 1;
    EXPECT_TRUE(Fx::save_marbling_recipe({MarbleStep{}}, 4));
    EXPECT_EQ(stores.user.at("Swirl"), Fx::pack_marbling_recipe({MarbleStep{}}, 4));

    // A store that cannot take the recipe: that is said, and a recipe it was
    // to replace stays as it was.
    const struct {
        const wchar_t* name;
        bool replacing;
    } refusals[] = {{L"Comb", false}, {L"Swirl", true}};
    for (const auto& k : refusals) {
        SCOPED_TRACE(k.replacing);
        answerName(k.name, 1);
        // A copy of the whole map, so a lost, altered or extra record is caught under any name.
        const std::map<std::string, Bytes> before = stores.user;
        stores.refusedAdds = 1;
        alerts.shown.clear();
        EXPECT_FALSE(Fx::save_marbling_recipe(list, 3));
        EXPECT_EQ(stores.user, before);
        // Replacing Swirl first asks, which is agreed to, and then reports the failure. Comb is
        // new, so only the failure is shown.
        ASSERT_EQ(alerts.shown.size(), k.replacing ? 2u : 1u);
        EXPECT_TRUE(Says(alerts.shown.back(), L"could not be saved", k.name));
        // Says would pass on the recipe's name alone, so the wording is required here by itself.
        EXPECT_NE(alerts.shown.back().find(L"could not be saved"), std::wstring::npos);
    }
}

} // namespace
} // namespace effects_test
