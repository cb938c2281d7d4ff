// Saved strokes: the 'STRK' record in both forms and the records refused,
// saving, replacing and deleting a stroke preset with the user's answers
// (and the safe answer with alerts off), and choosing one from the list.
#include "brushparams/saved_strokes.h"

#include "databinding/data_source_registry.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/preset_records.h"
#include "script/recorded_stroke.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace saved_strokes_test {
namespace {

namespace BP = Zantiq::Orvella::BrushParams;
namespace Resources = Zantiq::Orvella::Resources;

// Each field grows at its own rate, so two fields swapped in the record would show. For i = 2, x
// is (from + 2) << 16, y is -65536 and rotation is 23. Rotation is 1 even at the first point, so
// losing it is noticed there too. The from argument tells strokes apart, and a negative n gives an
// empty list instead of a huge size.
std::vector<Utility::BrushSavePnt> Points(int n, int from = 0) {
    std::vector<Utility::BrushSavePnt> points(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        Utility::BrushSavePnt& p = points[size_t(i)];
        p.x = (from + i) << 16;
        p.y = -(i << 15);
        p.time = 1000 + i;
        p.pressure = 0x8000 + i;
        p.tilt = 3 * i;
        p.bearing = 5 * i;
        p.wheel = 7 * i;
        p.rotation = 11 * i + 1;
        p.audio_level = 0.25f * float(i);
    }
    return points;
}

// A record of the older form: each point's first 28 bytes.
std::vector<uint8_t> OlderRecord(const std::vector<Utility::BrushSavePnt>& points) {
    // Made from the current form: the two count bytes are kept, and of the 36 bytes of each point,
    // starting at 2 + 36 * i, the last 8 are dropped. Those hold the rotation and the audio level.
    // Three points shrink from 110 bytes to 86.
    const std::vector<uint8_t> current = BP::encode_stroke_record(points.data(), int16_t(points.size()));
    std::vector<uint8_t> older(current.begin(), current.begin() + 2);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto at = current.begin() + std::ptrdiff_t(2 + 36 * i);
        older.insert(older.end(), at, at + 28);
    }
    return older;
}

// Works on its own copy, so the caller's record stays sound. Only the count changes, not the
// points, and the record must hold at least two bytes.
std::vector<uint8_t> WithCount(std::vector<uint8_t> record, int16_t count) {
    std::memcpy(record.data(), &count, 2);
    return record;
}

bool SamePoint(const Utility::BrushSavePnt& a, const Utility::BrushSavePnt& b) {
    return a.x == b.x && a.y == b.y && a.time == b.time && a.pressure == b.pressure && a.tilt == b.tilt &&
           a.bearing == b.bearing && a.wheel == b.wheel && a.rotation == b.rotation &&
           std::memcmp(&a.audio_level, &b.audio_level, 4) == 0;
}

TEST(StrokeRecord, BothFormsReadBackAndDamagedOnesAreRefusedUntouched) {
    const std::vector<Utility::BrushSavePnt> three = Points(3);
    const std::vector<uint8_t> current = BP::encode_stroke_record(three.data(), 3);
    ASSERT_EQ(current.size(), 2u + 36u * 3u);
    const std::vector<Utility::BrushSavePnt> hundred = Points(100);
    const std::vector<uint8_t> full = BP::encode_stroke_record(hundred.data(), 100);
    EXPECT_EQ(full.size(), 3602u);
    // The count is stored low byte first: 100 is the byte 100 followed by 0.
    EXPECT_EQ(full[0] | full[1] << 8, 100);

    std::vector<Utility::BrushSavePnt> out(1200);
    int16_t count = 0;
    std::string why;
    ASSERT_TRUE(BP::decode_stroke_record(full.data(), full.size(), out.data(), 1200, count, why)) << why;
    ASSERT_EQ(count, 100);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(SamePoint(out[size_t(i)], hundred[size_t(i)])) << i;
    // Encoding the decoded points again must give the same bytes, which checks the two directions
    // against each other.
    EXPECT_EQ(BP::encode_stroke_record(out.data(), count), full);

    // The older form (86 bytes for 3 points): rotation 0, the last value kept.
    const std::vector<uint8_t> older = OlderRecord(three);
    ASSERT_EQ(older.size(), 86u);
    std::vector<Utility::BrushSavePnt> kept(3);
    // A mark that the older form must leave alone: it carries no audio level, so 9.0 has to
    // survive the decoding.
    for (Utility::BrushSavePnt& p : kept)
        p.audio_level = 9.0f;
    ASSERT_TRUE(BP::decode_stroke_record(older.data(), older.size(), kept.data(), 3, count, why)) << why;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kept[2].wheel, three[2].wheel);
    EXPECT_EQ(kept[2].rotation, 0);
    EXPECT_EQ(kept[2].audio_level, 9.0f);

    std::vector<uint8_t> padded = current;
    // 111 bytes fit neither form for three points, which take 110 or 86.
    padded.push_back(0);
    // Decoded with room for all 1201 points, so the refusal comes from the limit on a stroke and
    // not from the room. The case with room for 2 tests the opposite.
    const std::vector<Utility::BrushSavePnt> many = Points(1201);
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        int capacity;
    };
    // The two miscounted records have the 110 bytes of three points. A count of 4 would need 146
    // or 114 bytes and a count of 2 would need 74 or 58, so neither form fits and the length gives
    // them away.
    const Case refused[] = {
        {"no count", {}, 1200},
        {"one byte", {3}, 1200},
        {"a negative count", WithCount(current, -3), 1200},
        {"more points than a stroke holds", BP::encode_stroke_record(many.data(), 1201), 1201},
        {"more points than the room given", current, 2},
        {"a byte past the current form", padded, 1200},
        {"a count above its points", WithCount(current, 4), 1200},
        {"a count below its points", WithCount(current, 2), 1200},
    };
    for (const Case& c : refused) {
        std::vector<Utility::BrushSavePnt> room(size_t(std::max(c.capacity, 1)));
        // 77 is the count of none of these records, so finding it unchanged shows that a refusal
        // does not write the count.
        int16_t untouched = 77;
        why.clear();
        EXPECT_FALSE(BP::decode_stroke_record(c.record.data(), c.record.size(), room.data(), c.capacity, untouched,
                                              why))
            << c.what;
        EXPECT_EQ(untouched, 77) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(room[0].x, 0) << c.what;
    }
}

// Keeps the records in memory under type and UTF-8 name, so the tests can read, damage and count
// them directly.
class MemoryStrokeStore final : public Resources::IPresetRecordStore {
public:
    bool DoesPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        return records.count({type, name.GetUTF8()}) != 0;
    }
    // Hands out a new handle with a copy of the bytes, so whatever is done to the handle leaves
    // the stored record alone. An unknown name gives null. The copy is skipped for an empty
    // record, whose data pointer may be null.
    char** GetByOstAndName(unsigned int type, const TKvoStringUTF8& name) override {
        const auto it = records.find({type, name.GetUTF8()});
        if (it == records.end()) return nullptr;
        Handle h = NewHandle(Size(it->second.size()));
        if (!it->second.empty()) std::memcpy(*h, it->second.data(), it->second.size());
        return h;
    }
    // Takes as many bytes as the handle holds and leaves the handle to the caller. A record
    // already under that name is overwritten, so added counts the saves and not the presets.
    bool AddUniquIdPreset(char** data, unsigned int type, const TKvoStringUTF8& name) override {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*data);
        records[{type, name.GetUTF8()}] = std::vector<uint8_t>(bytes, bytes + GetHandleSize(data));
        ++added;
        return true;
    }
    void DeletePreset(unsigned int type, const TKvoStringUTF8& name) override {
        records.erase({type, name.GetUTF8()});
    }
    // The set is ordered, so the names come out sorted and not in the order in which they were
    // saved.
    std::set<TKvoStringUTF8> GetAllOstNames(unsigned int type) override {
        std::set<TKvoStringUTF8> names;
        for (const auto& [key, bytes] : records)
            if (key.first == type) names.insert(TKvoStringUTF8(std::wstring(TKvoStringUTF8(key.second.c_str()))));
        return names;
    }
    std::map<std::pair<unsigned int, std::string>, std::vector<uint8_t>> records;
    int added = 0;
};

// Gives the queued answers in turn. With none left it returns an empty name, which stands for a
// cancelled prompt. The offered name is noted first, so a cancelled prompt is counted too.
class AnsweringNames final : public Resources::INameDialog {
public:
    std::wstring askName(const std::string&, const std::string&, const std::wstring& offered) override {
        offers.push_back(offered);
        if (answers.empty()) return {};
        const std::wstring a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::wstring> answers;
    std::vector<std::wstring> offers;
};

// Answer 1 agrees to the question and 2 declines. It agrees unless a test says otherwise, and it
// keeps the texts so that a test can see whether and what the user was asked.
class AnsweringBox final : public Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(text);
        return answer;
    }
    signed char answer = 1;
    std::vector<std::wstring> texts;
};

// Agrees to a change until a test sets accept to false, and notes what it was asked and how often
// the list was rebuilt.
class RefusingTool final : public BP::ISavedStrokesHost {
public:
    bool AcceptStateChange(unsigned int change) override {
        asked.push_back(change);
        return accept;
    }
    void StrokesListRebuilt() override { ++rebuilt; }
    bool accept = true;
    std::vector<unsigned int> asked;
    int rebuilt = 0;
};

class SavedStrokes : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so missing strings do not turn up
        // later as wrong names or questions.
        ASSERT_TRUE(Zantiq::Orvella::Platform::String::Table::instance()->load(
            TKvoStringUTF8((std::string(orvella_test::resources_dir()) + "/en.lproj/StringData.xml").c_str()), false,
            false));
        // The slots are filled before init_stroke_menu, so that the menu is built from this test's
        // empty store and reports to this test's host.
        Resources::PresetRecordStoreSlot::set(&store);
        Resources::NameDialogSlot::set(&names);
        Resources::AlertPresenterSlot::set(&box);
        BP::SavedStrokesHost::set(&host);
        // The recorded stroke is shared by the whole program, so it is cleared before and after
        // each test.
        recorded_stroke() = recorded_stroke_state{};
        BP::init_stroke_menu();
    }
    // Undoes what a test may have left in shared state. The slots point at members of this
    // fixture, so they are emptied before it is destroyed. The menu is rebuilt after that, with
    // the store gone, so that no names from this test stay listed.
    void TearDown() override {
        SetNoAlerts(false);
        BP::SavedStrokesHost::set(nullptr);
        Resources::AlertPresenterSlot::set(nullptr);
        Resources::NameDialogSlot::set(nullptr);
        Resources::PresetRecordStoreSlot::set(nullptr);
        recorded_stroke() = recorded_stroke_state{};
        BP::redo_stroke_menu();
    }
    // Overwrites the first n points and leaves the rest of the array as it was; nstroke says how
    // many count. The copy has no bounds check, so n must fit the array.
    static void Record(int n, int from) {
        const std::vector<Utility::BrushSavePnt> points = Points(n, from);
        std::copy(points.begin(), points.end(), recorded_stroke().stroke_array);
        recorded_stroke().nstroke = int16_t(n);
    }
    // Saves the recorded stroke, the prompt answered with name.
    void SaveAs(const std::wstring& name) {
        // The answer is queued first because the prompt comes up inside the save. If the save asks
        // for no name, the answer stays in the queue for the next prompt.
        names.answers.push_back(name);
        BP::save_stroke_resource();
    }
    // Looking up a name that is not stored creates an empty record under it, which would upset a
    // later check that the store is empty. The reference gives access to the stored bytes
    // themselves, so a test can damage them in place.
    std::vector<uint8_t>& Stored(const std::string& key) { return store.records[{BP::kStrokePresetType, key}]; }
    // Reads the count from the first two bytes, low byte first. A record too short to hold one
    // gives -1, which no saved stroke has.
    int16_t StoredCount(const std::string& key) {
        const std::vector<uint8_t>& r = Stored(key);
        return r.size() < 2 ? int16_t(-1) : int16_t(r[0] | r[1] << 8);
    }
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> shown;
        BP::get_strokes(shown);
        return shown;
    }
    Zantiq::Orvella::DataBinding::ListDataSource<short>& List() {
        // The list must already be registered under its name with short values, so this may be
        // called only after init_stroke_menu, which SetUp runs.
        return *dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<short>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(BP::kStrokesListName, false));
    }

    MemoryStrokeStore store;
    AnsweringNames names;
    AnsweringBox box;
    RefusingTool host;
};

TEST_F(SavedStrokes, SavingAsksANameStoresTheRecordAndMarksItsItem) {
    BP::save_stroke_resource();
    EXPECT_TRUE(names.offers.empty()) << "no recorded points: no prompt";
    EXPECT_EQ(store.added, 0);
    EXPECT_EQ(BP::strokes_count(), 0);
    EXPECT_TRUE(Listed().empty());

    Record(100, 0);
    SaveAs(L"Swirl");
    ASSERT_EQ(names.offers.size(), 1u);
    EXPECT_EQ(names.offers[0], L"Untitled") << "the default name is offered first";
    EXPECT_EQ(Stored("Swirl").size(), 3602u);
    EXPECT_EQ(Listed(), std::vector<std::wstring>{L"Swirl"});
    // Menu items count from 1 and list rows from 0, so item 1 is the row at index 0. The enabled
    // state of the row serves as its check mark.
    EXPECT_EQ(BP::last_checked_stroke_item(), 1);
    EXPECT_TRUE(List().getIsEnabledAtIndex(0));
    EXPECT_GE(host.rebuilt, 2) << "auto-painting rebuilds its list with ours";

    // Cancelling the prompt stores nothing but still rebuilds and re-marks.
    Record(5, 0);
    // No answer is queued, so the prompt returns an empty name. The five new points must not reach
    // the store: added stays 1 and the old record keeps its 100.
    BP::save_stroke_resource();
    EXPECT_EQ(store.added, 1);
    EXPECT_EQ(StoredCount("Swirl"), 100);
    EXPECT_TRUE(List().getIsEnabledAtIndex(0));
    EXPECT_EQ(names.offers.back(), L"Swirl") << "the last name is offered again";
}

TEST_F(SavedStrokes, ReplacingAndDeletingGoAheadOnlyWhenTheUserAgrees) {
    Record(3, 0);
    SaveAs(L"Dash");
    Record(4, 0);
    box.answer = 2;
    SaveAs(L"Dash");
    // One question after two saves: the first found the name free and asked nothing.
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_NE(box.texts[0].find(L"Dash"), std::wstring::npos) << "the question names the preset";
    EXPECT_EQ(StoredCount("Dash"), 3) << "answer 2 keeps the old points";
    box.answer = 1;
    SaveAs(L"Dash");
    EXPECT_EQ(StoredCount("Dash"), 4);
    // Replacing a preset must not list its name a second time.
    EXPECT_EQ(Listed(), std::vector<std::wstring>{L"Dash"});

    box.answer = 2;
    // With answer 2 the preset stays. The same call with answer 1 below removes it from both the
    // list and the store.
    BP::delete_stroke_resource(TKvoStringUTF8(L"Dash"));
    EXPECT_EQ(BP::strokes_count(), 1);
    EXPECT_NE(box.texts.back().find(L"Dash"), std::wstring::npos);
    box.answer = 1;
    BP::delete_stroke_resource(TKvoStringUTF8(L"Dash"));
    EXPECT_EQ(BP::strokes_count(), 0);
    EXPECT_TRUE(store.records.empty());
}

TEST_F(SavedStrokes, WithAlertsOffNothingIsReplacedOrDeletedUnasked) {
    Record(3, 0);
    SaveAs(L"Dot");
    // The box would still answer 1, agreeing, if it were asked. That the three old points survive
    // therefore shows that the declining answer is used without asking.
    SetNoAlerts(true);
    Record(6, 0);
    SaveAs(L"Dot");
    EXPECT_EQ(StoredCount("Dot"), 3);
    BP::delete_stroke_resource(TKvoStringUTF8(L"Dot"));
    EXPECT_EQ(StoredCount("Dot"), 3);
    EXPECT_EQ(BP::strokes_count(), 1);
    EXPECT_TRUE(box.texts.empty()) << "the questions only went to the log";
    // A name not taken yet is still saved.
    SaveAs(L"Fresh");
    EXPECT_EQ(StoredCount("Fresh"), 6);
}

TEST_F(SavedStrokes, ChoosingAnItemLoadsItsPointsUnlessTheToolRefuses) {
    Record(3, 0);
    SaveAs(L"A");
    // Starts at 40, so the first point alone tells this stroke from the other: 40 << 16 against 0.
    Record(5, 40);
    SaveAs(L"B");
    ASSERT_EQ(Listed(), (std::vector<std::wstring>{L"A", L"B"}));
    // Clears the count, so the 3 seen below can only come from choosing the item.
    recorded_stroke().nstroke = 0;

    // Selecting the row is all the test does; asking the tool, loading the points and moving the
    // mark must follow from the change of selection.
    List().setSelectedIndex(0);
    EXPECT_EQ(host.asked, std::vector<unsigned int>{BP::kChooseStrokeStateChange});
    ASSERT_EQ(recorded_stroke().nstroke, 3);
    EXPECT_EQ(recorded_stroke().stroke_array[2].x, 2 << 16);
    EXPECT_TRUE(List().getIsEnabledAtIndex(0));
    EXPECT_FALSE(List().getIsEnabledAtIndex(1));

    List().setSelectedIndex(1);
    EXPECT_EQ(recorded_stroke().nstroke, 5);
    EXPECT_EQ(recorded_stroke().stroke_array[0].x, 40 << 16);
    EXPECT_FALSE(List().getIsEnabledAtIndex(0)) << "the earlier mark moves";
    EXPECT_TRUE(List().getIsEnabledAtIndex(1));

    host.accept = false;
    List().setSelectedIndex(0);
    // A refusal also drops the selection, so the list does not show as chosen a stroke that was
    // not loaded.
    EXPECT_EQ(List().getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_EQ(recorded_stroke().nstroke, 5) << "a refused change loads nothing";

    BP::ClearSelectedPlaybackStroke();
    EXPECT_EQ(List().getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);
}

TEST_F(SavedStrokes, ADamagedPresetIsReportedAndLeavesTheStrokeAsItWas) {
    Record(2, 0);
    SaveAs(L"Bad");
    std::vector<uint8_t>& bytes = Stored("Bad");
    // Low byte 0xB0 and high byte 0x04 make a count of 0x04B0 = 1200. That many points need 43202
    // or 33602 bytes, and this record of two points has 74, so it must be refused.
    bytes[0] = 0xB0;
    bytes[1] = 0x04; // 1200 + 32 points claimed
    // Recorded after the save, with a count and a first point of its own, so any trace of the
    // damaged preset in the recorded stroke would show.
    Record(4, 9);
    EXPECT_FALSE(BP::set_stroke(TKvoStringUTF8(L"Bad")));
    EXPECT_EQ(recorded_stroke().nstroke, 4);
    EXPECT_EQ(recorded_stroke().stroke_array[0].x, 9 << 16);
    ASSERT_FALSE(box.texts.empty());
    EXPECT_NE(box.texts.back().find(L"Bad"), std::wstring::npos);
    EXPECT_FALSE(BP::set_stroke(TKvoStringUTF8(L"Missing")));

    // The preview's handle: a null count changes nothing; a sound one loads.
    const std::vector<Utility::BrushSavePnt> two = Points(2);
    const std::vector<uint8_t> record = BP::encode_stroke_record(two.data(), 2);
    // The test makes this handle, passes it in twice and disposes of it at the end, so
    // set_stroke_array must leave it alive.
    Handle h = NewHandle(Size(record.size()));
    std::memcpy(*h, record.data(), record.size());
    // The call takes no capacity, so the array needs room for as many points as the record may
    // hold.
    std::vector<Utility::BrushSavePnt> out(1200);
    BP::set_stroke_array(h, nullptr, out.data());
    // Looks at the second point because its x in the record is 65536; the first point's x is 0 and
    // could not show a write.
    EXPECT_EQ(out[1].x, 0);
    int16_t count = 0;
    BP::set_stroke_array(h, &count, out.data());
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(SamePoint(out[1], two[1]));
    DisposeHandle(h);
}

} // namespace
} // namespace saved_strokes_test
