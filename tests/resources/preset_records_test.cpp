// Tests of the preset-record layer over an in-memory store, a scripted name dialog and
// a scripted message box.
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/preset_records.h"

#include "platform/classic/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "support/test_support.h"

namespace {

using Zantiq::Orvella::Resources::AlertPresenterSlot;
using Zantiq::Orvella::Resources::IAlertPresenter;
using Zantiq::Orvella::Resources::INameDialog;
using Zantiq::Orvella::Resources::IPopupControls;
using Zantiq::Orvella::Resources::IPresetRecordStore;
using Zantiq::Orvella::Resources::NameDialogSlot;
using Zantiq::Orvella::Resources::PopupControlsSlot;
using Zantiq::Orvella::Resources::PresetRecordStoreSlot;

class MemoryStore : public IPresetRecordStore {
public:
    bool DoesPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        return records.count({type, name.GetUTF8()}) != 0;
    }
    char** GetByOstAndName(unsigned int type, const TKvoStringUTF8& name) override {
        fetched.push_back(name.GetUTF8());
        auto it = records.find({type, name.GetUTF8()});
        if (it == records.end())
            return nullptr;
        Handle h = NewHandle(Size(it->second.size()));
        std::memcpy(*h, it->second.data(), it->second.size());
        return h;
    }
    bool AddUniquIdPreset(char** data, unsigned int type, const TKvoStringUTF8& name) override {
        if (!writable)
            return false;
        records[{type, name.GetUTF8()}] = std::string(*data, size_t(GetHandleSize(data)));
        return true;
    }
    void DeletePreset(unsigned int type, const TKvoStringUTF8& name) override {
        records.erase({type, name.GetUTF8()});
    }
    std::map<std::pair<unsigned int, std::string>, std::string> records;
    std::vector<std::string> fetched;
    bool writable = true;
};

class ScriptedBox : public IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int style) override {
        messages.push_back({text, style});
        return answer;
    }
    signed char showKeyedMessage(const std::string& key, int style, const std::string&,
                                 const std::string&, const std::string&) override {
        keyed.push_back({key, style});
        return answer;
    }
    signed char answer = 1;
    std::vector<std::pair<std::wstring, int>> messages;
    std::vector<std::pair<std::string, int>> keyed;
};

class ScriptedNames : public INameDialog {
public:
    std::wstring askName(const std::string& prompt, const std::string& title,
                         const std::wstring& initial) override {
        calls.push_back({prompt + " " + title, initial});
        if (answers.empty())
            return L"";
        std::wstring a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::wstring> answers;
    std::vector<std::pair<std::string, std::wstring>> calls;
};

std::string gPacked = "settings";
void pack(char** block) { std::memcpy(*block, gPacked.data(), std::min<size_t>(gPacked.size(), size_t(GetHandleSize(block)))); }
std::string gUnpacked;
int gUnpackCalls = 0;
void unpack(char** block) {
    ++gUnpackCalls;
    gUnpacked.assign(*block, size_t(GetHandleSize(block)));
}

class PresetRecords : public ::testing::Test {
protected:
    void SetUp() override {
        SetNoAlerts(false);
        PresetRecordStoreSlot::set(&store);
        AlertPresenterSlot::set(&box);
        NameDialogSlot::set(&names);
        gUnpacked.clear();
        gUnpackCalls = 0;
    }
    void TearDown() override {
        PresetRecordStoreSlot::set(nullptr);
        AlertPresenterSlot::set(nullptr);
        NameDialogSlot::set(nullptr);
        PopupControlsSlot::set(nullptr);
    }
    MemoryStore store;
    ScriptedBox box;
    ScriptedNames names;
};

const unsigned int UPPS = FourCC("UPPS");
const unsigned int GRST = FourCC("GRST");

} // namespace

TEST_F(PresetRecords, SaveAsksBeforeReplacing) {
    gPacked = "first";
    ASSERT_TRUE(save_resource(UPPS, TKvoStringUTF8("Style"), 8, pack, true));
    EXPECT_EQ(std::string("first\0\0\0", 8), (store.records[{UPPS, "Style"}]));
    EXPECT_TRUE(box.messages.empty());  // nothing to replace: no question

    gPacked = "second";
    box.answer = 2;
    EXPECT_FALSE(save_resource(UPPS, TKvoStringUTF8("Style"), 8, pack, true));
    ASSERT_EQ(1u, box.messages.size());
    EXPECT_EQ(5, box.messages[0].second);  // a choice, the first button affirmative
    EXPECT_EQ(std::string("first\0\0\0", 8), (store.records[{UPPS, "Style"}]));

    box.answer = 1;
    EXPECT_TRUE(save_resource(UPPS, TKvoStringUTF8("Style"), 8, pack, true));
    EXPECT_EQ(std::string("second\0\0", 8), (store.records[{UPPS, "Style"}]));

    // Grid settings replace without asking.
    ASSERT_TRUE(save_resource(GRST, TKvoStringUTF8("Grid"), 68, pack, false));
    gPacked = "third";
    EXPECT_TRUE(save_resource(GRST, TKvoStringUTF8("Grid"), 68, pack, false));
    EXPECT_EQ(2u, box.messages.size());
    EXPECT_EQ(68u, (store.records[{GRST, "Grid"}].size()));
}

TEST_F(PresetRecords, FailedSaveKeepsTheOldRecord) {
    store.records[{UPPS, "Kept"}] = "old";
    EXPECT_FALSE(save_resource(UPPS, TKvoStringUTF8("Kept"), -1, pack, false));
    EXPECT_EQ("old", (store.records[{UPPS, "Kept"}]));
    PresetRecordStoreSlot::set(nullptr);
    EXPECT_FALSE(save_resource(UPPS, TKvoStringUTF8("Kept"), 4, pack, false));
    EXPECT_FALSE(remove_resource(UPPS, TKvoStringUTF8("Kept")));
    restore_resource(UPPS, TKvoStringUTF8("Kept"), unpack, false);
    EXPECT_EQ(0, gUnpackCalls);
}

// A store that cannot write the new record makes the save fail, so the caller can say so.
TEST_F(PresetRecords, SaveFailsWhenTheStoreRefusesTheRecord) {
    store.writable = false;
    EXPECT_FALSE(save_resource(GRST, TKvoStringUTF8("Grid"), 68, pack, false));
    EXPECT_FALSE(store.DoesPresetExist(GRST, TKvoStringUTF8("Grid")));
}

TEST_F(PresetRecords, RestoreTranslatesShownNames) {
    store.records[{UPPS, "<str t=17600 i=001>"}] = "stored";
    store.records[{UPPS, "Plain"}] = "plain";
    CReverseLookup& table = get_preset_lookup_table(UPPS);
    EXPECT_EQ(&table, &get_preset_lookup_table(UPPS));
    const unsigned char shown[] = "\x0b" "Watercolour";
    const unsigned char key[] = "\x13<str t=17600 i=001>";
    table.add(shown, key);

    restore_resource(UPPS, TKvoStringUTF8("Watercolour"), unpack, true);
    EXPECT_EQ("stored", gUnpacked);
    // A name the table never recorded is its own key.
    restore_resource(UPPS, TKvoStringUTF8("Plain"), unpack, true);
    EXPECT_EQ("plain", gUnpacked);
    // Without translation the shown name is looked up as it is: no record, no call.
    restore_resource(UPPS, TKvoStringUTF8("Watercolour"), unpack, false);
    EXPECT_EQ(2, gUnpackCalls);
    EXPECT_EQ("Watercolour", store.fetched.back());
}

TEST_F(PresetRecords, Remove) {
    store.records[{GRST, "Old"}] = "x";
    EXPECT_TRUE(remove_resource(GRST, TKvoStringUTF8("Old")));
    EXPECT_FALSE(remove_resource(GRST, TKvoStringUTF8("Old")));
    EXPECT_TRUE(store.records.empty());
}

TEST_F(PresetRecords, NameDialogAcceptsUpTo31Characters) {
    const std::wstring ok31(31, L'a'), long32(32, L'b');
    names.answers = {long32, ok31};
    TKvoStringUTF8 name("Proposed");
    EXPECT_TRUE(get_resource_name(318, name));
    EXPECT_EQ(TKvoStringUTF8(ok31), name);
    ASSERT_EQ(2u, names.calls.size());
    EXPECT_EQ("Save-Stroke-Preset-Name|SaveAs Save-Stroke-Preset-Name|Title", names.calls[0].first);
    EXPECT_EQ(L"Proposed", names.calls[1].second);  // asked again with the caller's name
    ASSERT_EQ(1u, box.messages.size());
    EXPECT_EQ(1, box.messages[0].second);

    names.answers = {L"Two"};
    EXPECT_TRUE(get_resource_name(539, name));
    EXPECT_EQ(TKvoStringUTF8("Two"), name);
    EXPECT_EQ("Save-Stroke-Preset-Name|SaveAs Save-Stroke-Preset-Name|TitleTwo", names.calls.back().first);

    // Cancel, or an unknown dialog number: false, name unchanged.
    EXPECT_FALSE(get_resource_name(318, name));
    names.answers = {L"Ignored"};
    EXPECT_FALSE(get_resource_name(100, name));
    EXPECT_EQ(TKvoStringUTF8("Two"), name);
}

TEST_F(PresetRecords, PopupSelection) {
    EXPECT_EQ(-1, get_cur_menu_selection(12));
    struct Popups : IPopupControls {
        bool selectedValue(short item, short& value) override {
            if (item != 12)
                return false;
            value = 3;
            return true;
        }
    } popups;
    orvella_test::ScopedSlot<PopupControlsSlot> restorePopups(&popups);
    EXPECT_EQ(3, get_cur_menu_selection(12));
    EXPECT_EQ(-1, get_cur_menu_selection(13));
}
