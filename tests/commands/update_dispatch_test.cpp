// Control update dispatch: what each dispatcher caches and sends, the
// suppression set, slot order with removed controls, controls that leave or
// join during a dispatch, and the dispatch cache as the proxies read it.
#include "commands/update_dispatch.h"

#include "commands_fixture.h"
#include "quiet_palette_object.h"

#include "databinding/data_source.h"
#include "databinding/palette_object_proxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "support/test_support.h"

using Zantiq::Orvella::Commands::DispatchCache;
using Zantiq::Orvella::DataBinding::IPaletteObject;
namespace Commands = Zantiq::Orvella::Commands;

namespace {

// A control that records every call it receives, in one shared journal.
class RecordingObject : public orvella_test::QuietPaletteObject<> {
public:
    RecordingObject(std::string name, std::vector<std::string>* journal)
        : name(std::move(name)), journal(journal) {}
    // Has no value to record, so the entry reads "a:Update(,t)" with nothing before the comma.
    void Update(bool flag) override { note("Update", "", flag); }
    void Enable(bool enable, bool flag) override { note("Enable", enable ? "1" : "0", flag); }
    void SetBool(bool value, bool flag) override { note("SetBool", value ? "1" : "0", flag); }
    void SetShort(short value, bool flag) override {
        note("SetShort", std::to_string(value), flag);
    }
    // Written as the raw integer: 0x18000 appears in the journal as 98304.
    void SetFixed(int value, bool flag) override { note("SetFixed", std::to_string(value), flag); }
    void SetPixel(unsigned int value, bool flag) override {
        note("SetPixel", std::to_string(value), flag);
    }
    void SetString(const TKvoStringUTF8& value, bool flag) override {
        note("SetString", value.GetUTF8(), flag);
    }

    // Lets a test change the update table from inside a control's handler, while the dispatcher is
    // still walking the category.
    std::function<void()> onCall; // runs after the call is noted

private:
    // Builds entries such as "a:SetShort(5,f)": control, call, value, then the flag as t or f. The
    // entry is written before onCall runs, so whatever the callback sets off is recorded after it.
    void note(const char* op, const std::string& value, bool flag) {
        journal->push_back(name + ":" + op + "(" + value + (flag ? ",t)" : ",f)"));
        if (onCall) onCall();
    }
    std::string name;
    std::vector<std::string>* journal;
};

// Every test uses its own categories (the cache keeps entries for the whole
// process) and leaves the update table as it found it.
class UpdateDispatch : public ::testing::Test {
protected:
    void TearDown() override {
        // One removal empties one slot, so a control added twice is listed twice here. Where a
        // test has already removed a control itself, the extra removal finds nothing and returns
        // false.
        for (auto& [category, object] : registered)
            update_table_manager(false, category, object);
        // The suppression set is shared by all tests; a category left in it would silently drop
        // short values sent later.
        gSuppressionSet.clear();
    }
    // Creates a control without registering it. The fixture owns it, and the reference stays valid
    // as more are added because only the owning pointers move.
    RecordingObject& control(const std::string& name) {
        objects.push_back(std::make_unique<RecordingObject>(name, &journal));
        return *objects.back();
    }
    // Notes the registration for TearDown without looking at the result, so a test that cares
    // about a refusal calls update_table_manager directly.
    void add(short category, RecordingObject& object) {
        update_table_manager(true, category, &object);
        registered.emplace_back(category, &object);
    }

    std::vector<std::string> journal;
    std::vector<std::unique_ptr<RecordingObject>> objects;
    std::vector<std::pair<short, IPaletteObject*>> registered;
};

TEST_F(UpdateDispatch, EachDispatcherCachesAndSendsItsKind) {
    // Each row gives one push, the exact journal entry it must cause, and how to read the value
    // back from the cache.
    struct Case {
        const char* what;
        std::function<void(short)> push;
        const char* call;
        std::function<bool(short)> cached; // null: the dispatcher does not cache
    } const cases[] = {
        {"short", [](short c) { update_short_dispatcher(c, -12, true); }, "a:SetShort(-12,t)",
         [](short c) { return DispatchCache::instance()->getShortValue(c) == -12; }},
        {"fixed", [](short c) { update_fixed_dispatcher(c, 0x18000, false); },
         "a:SetFixed(98304,f)",
         [](short c) { return DispatchCache::instance()->getFixedValue(c) == 0x18000; }},
        {"bool", [](short c) { update_bool_dispatcher(c, true, false); }, "a:SetBool(1,f)",
         [](short c) { return DispatchCache::instance()->getBoolValue(c); }},
        {"text", [](short c) { update_text_dispatcher(c, TKvoStringUTF8("Wash"), true); },
         "a:SetString(Wash,t)",
         [](short c) {
             return DispatchCache::instance()->getStringValue(c) == TKvoStringUTF8("Wash");
         }},
        {"enable", [](short c) { enable_disable_objects_in_updt_cat(false, c, true); },
         "a:Enable(0,t)",
         [](short c) {
             // A category without a cached enable state also reads as false, so the value proves
             // something only together with hasEnableValue.
             return DispatchCache::instance()->hasEnableValue(c) &&
                    !DispatchCache::instance()->getEnableValue(c);
         }},
        {"pixel", [](short c) { update_pixel_dispatcher(c, 0xFF00FFu, false); },
         "a:SetPixel(16711935,f)", nullptr},
        {"void", [](short c) { update_void_dispatcher(c, true); }, "a:Update(,t)", nullptr},
    };
    short category = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Raised before use, so the seven rows take categories 301 to 307. Fresh ones are needed
        // because cached values remain after a test, and the pixel and void rows check that
        // nothing is cached.
        ++category;
        journal.clear();
        add(category, control("a"));
        c.push(category);
        EXPECT_EQ(journal, std::vector<std::string>{c.call});
        DispatchCache* cache = DispatchCache::instance();
        if (c.cached) {
            EXPECT_TRUE(c.cached(category));
        } else {
            // The pixel and void dispatchers must leave no trace in any of the five kinds of
            // cached value, not merely in one of their own.
            EXPECT_FALSE(cache->hasShortValue(category) || cache->hasFixedValue(category) ||
                         cache->hasBoolValue(category) || cache->hasStringValue(category) ||
                         cache->hasEnableValue(category));
        }
    }
}

TEST_F(UpdateDispatch, SameValueTwiceIsSentTwiceToEveryObject) {
    add(20, control("a"));
    add(20, control("b"));
    update_short_dispatcher(20, 5, false);
    // The value already equals the cached one and is sent again regardless: the cache is a record
    // for later readers and does not filter out repeats.
    update_short_dispatcher(20, 5, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:SetShort(5,f)", "b:SetShort(5,f)",
                                                 "a:SetShort(5,f)", "b:SetShort(5,f)"}));
    EXPECT_EQ(DispatchCache::instance()->getShortValue(20), 5);
}

TEST_F(UpdateDispatch, SuppressionSilencesOnlyTheShortDispatcher) {
    RecordingObject& a = control("a");
    add(40, a);
    // Puts 3 into the cache first, so that a suppressed 7 can be told apart both from the earlier
    // value and from an empty entry.
    update_short_dispatcher(40, 3, false);
    journal.clear();

    suppress_updates(40);
    // Suppressing a second time adds nothing, because the categories are kept as a set and not
    // counted. That is why the single resume further down is enough.
    suppress_updates(40);
    // The 7 is neither sent nor cached, so afterwards a reader of the cache still sees the last
    // value the controls received.
    update_short_dispatcher(40, 7, false);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(DispatchCache::instance()->getShortValue(40), 3);

    // The category is still suppressed here, yet fixed and bool values go through to both the
    // control and the cache.
    update_fixed_dispatcher(40, 0x10000, false);
    update_bool_dispatcher(40, true, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:SetFixed(65536,f)", "a:SetBool(1,f)"}));
    EXPECT_EQ(DispatchCache::instance()->getFixedValue(40), 0x10000);
    EXPECT_TRUE(DispatchCache::instance()->getBoolValue(40));

    // One resumption ends the suppression; the dropped value stays dropped.
    journal.clear();
    resume_updates(40);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(DispatchCache::instance()->getShortValue(40), 3);
    update_short_dispatcher(40, 8, false);
    EXPECT_EQ(journal, std::vector<std::string>{"a:SetShort(8,f)"});
    resume_updates(41); // absent: no effect
}

TEST_F(UpdateDispatch, RemovedObjectsLeaveSlotsThatLaterObjectsReuse) {
    RecordingObject& a = control("a");
    RecordingObject& b = control("b");
    RecordingObject& c = control("c");
    add(50, a);
    add(50, b);
    add(50, c);
    add(50, b); // a second slot: nothing checks for duplicates
    // The slots now hold a, b, c, b. Removing b searches from the front and leaves a, empty, c, b,
    // which the dispatcher walks in that order, skipping the gap.
    ASSERT_EQ(Commands::registered_objects(50).size(), 4u);
    EXPECT_TRUE(update_table_manager(false, 50, &b)); // only the lower slot empties
    update_void_dispatcher(50, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update(,f)", "c:Update(,f)", "b:Update(,f)"}));
    EXPECT_EQ(Commands::registered_objects(50)[1], nullptr);

    RecordingObject& d = control("d");
    // Being registered last does not mean being called last: d fills the gap in slot 1 and so
    // hears updates before c.
    add(50, d);
    EXPECT_EQ(Commands::registered_objects(50)[1], &d);
    EXPECT_EQ(Commands::registered_objects(50).size(), 4u);
    journal.clear();
    update_void_dispatcher(50, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update(,f)", "d:Update(,f)", "c:Update(,f)",
                                                 "b:Update(,f)"}));
}

TEST_F(UpdateDispatch, CategoriesDoubleAsTheyFill) {
    struct Step {
        // The size counts slots, not controls. The third registration doubles two slots to four,
        // of which the last is still empty, and the fifth doubles four to eight.
        size_t capacity; // after the registration
        size_t slot;     // where the new control lands
    } const steps[] = {{1, 0}, {2, 1}, {4, 2}, {4, 3}, {8, 4}, {8, 5}};
    EXPECT_TRUE(Commands::registered_objects(70).empty());
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        RecordingObject& object = control("o" + std::to_string(i));
        add(70, object);
        const auto& slots = Commands::registered_objects(70);
        EXPECT_EQ(slots.size(), steps[i].capacity);
        EXPECT_EQ(slots[steps[i].slot], &object);
    }

    // A full category of four reuses an emptied slot before it grows.
    RecordingObject& a = control("a");
    RecordingObject& b = control("b");
    RecordingObject& c = control("c");
    RecordingObject& d = control("d");
    // Four controls fill the four slots exactly. With a gone, e must take slot 0; if it were
    // appended instead, the category would grow to eight.
    for (RecordingObject* o : {&a, &b, &c, &d}) add(71, *o);
    update_table_manager(false, 71, &a);
    RecordingObject& e = control("e");
    add(71, e);
    EXPECT_EQ(Commands::registered_objects(71).size(), 4u);
    EXPECT_EQ(Commands::registered_objects(71)[0], &e);

    // A control registered twice hears every value twice.
    RecordingObject& twice = control("twice");
    add(72, twice);
    add(72, twice);
    update_bool_dispatcher(72, true, false);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "twice:SetBool(1,f)"), 2);

    // Removing from a category never used, or a control not there, changes nothing.
    EXPECT_FALSE(update_table_manager(false, 73, &twice));
    EXPECT_TRUE(Commands::registered_objects(73).empty());
    EXPECT_FALSE(update_table_manager(false, 72, &a));
    // A null object is refused before any slot is made, so the category stays empty.
    EXPECT_FALSE(update_table_manager(true, 74, nullptr));
    EXPECT_TRUE(Commands::registered_objects(74).empty());
}

TEST_F(UpdateDispatch, CategoriesByName) {
    // "Current Tool" is category 148; a command key is no category name.
    const unsigned char currentTool[] = {12, 'C', 'u', 'r', 'r', 'e', 'n', 't', ' ', 'T', 'o', 'o', 'l'};
    const std::string quit = "MenuFile|Quit";
    // The braces make a vector of one element holding the length, 13. Parentheses would make 13
    // zero bytes instead, and the name appended after them would be misplaced.
    std::vector<unsigned char> quitName{static_cast<unsigned char>(quit.size())};
    quitName.insert(quitName.end(), quit.begin(), quit.end());
    // Category 148 may already have slots from elsewhere in the process, so the test compares with
    // this size and counts its own control only.
    const size_t before = Commands::registered_objects(148).size();

    RecordingObject& a = control("a");
    EXPECT_FALSE(update_table_manager(true, quitName.data(), &a));
    EXPECT_FALSE(update_table_manager(true, static_cast<const unsigned char*>(nullptr), &a));
    EXPECT_TRUE(update_table_manager(true, currentTool, &a));
    // Refers to the table's own slots and not to a copy, so the count after the removal sees the
    // emptied slot.
    const auto& slots = Commands::registered_objects(148);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), &a), 1);
    EXPECT_GE(slots.size(), before);
    EXPECT_TRUE(update_table_manager(false, currentTool, &a));
    EXPECT_EQ(std::count(slots.begin(), slots.end(), &a), 0);
}

// A category at its largest capacity refuses one more control, says so, and
// keeps the controls it has.
TEST_F(UpdateDispatch, FullCategoryReportsTheRefusal) {
    orvella_test::RecordingHost host;
    // Installed so that the refusal can be read back as a report; the host is a local and must be
    // taken out again before the test ends.
    Commands::CommandHostSlot::set(&host);
    // Lives for the process: the category keeps its slots (the table never shrinks).
    static RecordingObject* const filler = new RecordingObject("filler", new std::vector<std::string>);
    // The last category of the table, which no other test here uses. It has to be set apart
    // because the fillers stay registered in it after the test.
    const short category = 543;
    // The same control fills all the slots, which works because registering does not check for
    // duplicates.
    for (int i = 0; i < Commands::kUpdateCategoryCapacity; ++i)
        ASSERT_TRUE(update_table_manager(true, category, filler));
    RecordingObject& late = control("late");
    EXPECT_FALSE(update_table_manager(true, category, &late));
    // Taken out ahead of the next ASSERT, which leaves the test at once if it fails, while host is
    // about to be destroyed.
    Commands::CommandHostSlot::set(nullptr);
    // Exactly one report: the registrations that succeeded say nothing, and the refused one names
    // its category.
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports[0].find("543"), std::string::npos);
    const auto& slots = Commands::registered_objects(category);
    EXPECT_EQ(slots.size(), size_t(Commands::kUpdateCategoryCapacity));
    EXPECT_EQ(std::count(slots.begin(), slots.end(), &late), 0);

    // Once one leaves, the next control takes its slot.
    ASSERT_TRUE(update_table_manager(false, category, filler));
    EXPECT_TRUE(update_table_manager(true, category, &late));
    // All slots held the same filler, so the removal emptied the lowest one, and that is where the
    // new control lands.
    EXPECT_EQ(slots[0], &late);
    // Registered without add(), so TearDown does not know about it; left in place, the table would
    // keep a pointer to a control that the fixture destroys.
    update_table_manager(false, category, &late);
}

TEST_F(UpdateDispatch, CategoriesOutsideTheTable) {
    RecordingObject& a = control("a");
    // The valid categories run from 0 to 543; these two are the first values beyond each end, and
    // neither registration creates a slot.
    update_table_manager(true, -1, &a);
    update_table_manager(true, 544, &a);
    EXPECT_TRUE(Commands::registered_objects(-1).empty());
    EXPECT_TRUE(Commands::registered_objects(544).empty());

    // A negative category is dropped entirely, in the cache as well as in the table. The cache's
    // only limit shown here is the lower one, as 600 below demonstrates.
    update_short_dispatcher(-1, 9, false);
    update_text_dispatcher(-1, TKvoStringUTF8("x"), false);
    enable_disable_objects_in_updt_cat(true, -1, false);
    EXPECT_FALSE(DispatchCache::instance()->hasShortValue(-1));
    EXPECT_FALSE(DispatchCache::instance()->hasStringValue(-1));
    EXPECT_FALSE(DispatchCache::instance()->hasEnableValue(-1));

    // Above the table: cached all the same, sent nowhere.
    update_short_dispatcher(600, 9, false);
    EXPECT_EQ(DispatchCache::instance()->getShortValue(600), 9);
    EXPECT_TRUE(journal.empty());
}

TEST_F(UpdateDispatch, ObjectsLeavingOrJoiningDuringADispatch) {
    RecordingObject& a = control("a");
    RecordingObject& b = control("b");
    RecordingObject& late = control("late");
    add(60, a);
    add(60, b);
    // a removes b and registers a newcomer; b is not reached, the table grows
    // under the walk and the newcomer need not be reached.
    a.onCall = [&] {
        // Runs while the dispatcher is still at a in slot 0, so slot 1 is empty by the time the
        // walk gets there.
        update_table_manager(false, 60, &b);
        // Twenty registrations make category 61 grow from 1 slot to 32 during the walk through
        // category 60.
        for (int i = 0; i < 20; ++i)
            add(61, control("filler" + std::to_string(i)));
        // The newcomer can take the slot b has just left, which lies ahead of the walk. Whether it
        // hears this value is left open, and so the checks below do not mention it.
        add(60, late);
    };
    update_bool_dispatcher(60, true, false);
    ASSERT_FALSE(journal.empty());
    // Only the first entry is compared, since the newcomer may or may not have added a second one.
    EXPECT_EQ(journal.front(), "a:SetBool(1,f)");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:SetBool(1,f)"), 0);
}

TEST_F(UpdateDispatch, CacheDefaultsAndOwnedText) {
    DispatchCache* cache = DispatchCache::instance();
    EXPECT_EQ(cache, DispatchCache::instance());
    // Category 70 must stay without a push: another test registers controls there but sends them
    // nothing. Reading a missing entry gives empty, false or zero and not an error.
    EXPECT_TRUE(cache->getStringValue(70).IsEmpty());
    EXPECT_FALSE(cache->getEnableValue(70));
    EXPECT_EQ(cache->getShortValue(70), 0);
    EXPECT_EQ(cache->getFixedValue(70), 0);
    EXPECT_FALSE(cache->getBoolValue(70));

    TKvoStringUTF8 text("Oil");
    update_text_dispatcher(71, text, false);
    // Changes the caller's string after the push. The cache still answers "Oil", so it holds text
    // of its own and does not follow the variable.
    text = std::string("Chalk");
    EXPECT_EQ(cache->getStringValue(71), TKvoStringUTF8("Oil"));

    // Goes to the cache directly, showing that it turns away negative categories by itself and
    // does not depend on the dispatchers to do so.
    cache->cache(short(-3), short(4));
    cache->cache_enable(-3, true);
    EXPECT_FALSE(cache->hasShortValue(-3));
    EXPECT_FALSE(cache->hasEnableValue(-3));
}

TEST_F(UpdateDispatch, ProxiesStartFromTheCacheAndReceivePushes) {
    namespace DB = Zantiq::Orvella::DataBinding;
    // A proxy data source for a category never pushed starts enabled; one for
    // a bool category starts from the cached value and follows later pushes.
    orvella_test::ScopedSlot<DB::CommandServiceSlot> restoreCommandServices(&Commands::DispatchServices());
    update_bool_dispatcher(80, true, false);
    EXPECT_TRUE(DB::CommandServices()->getBoolValue(80));
    // Nothing has been pushed to 81, so there is no enable state to start from. Category 82 shows
    // the opposite case: a stored false is reported as present.
    EXPECT_FALSE(DB::CommandServices()->hasEnableValue(81));
    enable_disable_objects_in_updt_cat(false, 82, false);
    EXPECT_TRUE(DB::CommandServices()->hasEnableValue(82));
    EXPECT_FALSE(DB::CommandServices()->getEnableValue(82));

    RecordingObject& a = control("a");
    // Registers through the service interface. The ordinary dispatcher then reaches the control,
    // so both ways lead to the same table.
    DB::CommandServices()->update_table_manager(true, 83, &a);
    registered.emplace_back(83, &a);
    update_short_dispatcher(83, 2, false);
    EXPECT_EQ(journal, std::vector<std::string>{"a:SetShort(2,f)"});
}

// A proxy registered again (under the same or another category) holds one
// slot only, so none is left behind when it goes.
TEST_F(UpdateDispatch, ReregisteredProxyLeavesNoSlotBehind) {
    namespace DB = Zantiq::Orvella::DataBinding;
    orvella_test::ScopedSlot<DB::CommandServiceSlot> restoreCommandServices(&Commands::DispatchServices());
    // Starts out false, so a true value later can only have come through the proxy. Declared
    // outside the block so that it outlives the proxy pointing to it.
    DB::DataSource<bool> source("", false, false);
    {
        DB::_PaletteObjectProxy proxy(&source, DB::_PaletteObjectProxy::kBoolProxy, "");
        // Registering for 84 twice and then for 85 must leave one slot in all: none in 84 and one
        // in 85. Two left-over slots in 84 would otherwise outlast the proxy.
        proxy.registerFrameworkObject(84);
        proxy.registerFrameworkObject(84);
        proxy.registerFrameworkObject(85);
        const auto& at84 = Commands::registered_objects(84);
        EXPECT_EQ(std::count(at84.begin(), at84.end(), &proxy), 0);
        const auto& at85 = Commands::registered_objects(85);
        EXPECT_EQ(std::count(at85.begin(), at85.end(), &proxy), 1);
        // The push travels from the dispatcher through the proxy's single slot into the source,
        // which shows that the last registration is the working one.
        update_bool_dispatcher(85, true, false);
        EXPECT_TRUE(source.getValue());
    }
    // The proxy has been destroyed by now, and the test never unregistered it, so empty slots here
    // mean that it withdrew by itself.
    for (short category : {short(84), short(85)}) {
        const auto& slots = Commands::registered_objects(category);
        EXPECT_EQ(std::count_if(slots.begin(), slots.end(), [](auto* o) { return o != nullptr; }), 0);
    }
    update_bool_dispatcher(85, false, false); // reaches nothing freed
}

} // namespace
