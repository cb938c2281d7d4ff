// Control update dispatch: what each dispatcher caches and sends, the
// suppression set, slot order with removed controls, controls that leave or
// join during a dispatch, and the dispatch cache as the proxies read it.
#include "commands/update_dispatch.h"

#include "databinding/palette_object_proxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "support/test_support.h"

using Zantiq::Orvella::DispatchCache;
using Zantiq::Orvella::DataBinding::IPaletteObject;
namespace Commands = Zantiq::Orvella::Commands;

namespace {

// A control that records every call it receives, in one shared journal.
class RecordingObject : public IPaletteObject {
public:
    RecordingObject(std::string name, std::vector<std::string>* journal)
        : name(std::move(name)), journal(journal) {}
    short GetType() const override { return 0; }
    void Update(bool flag) override { note("Update", "", flag); }
    void Enable(bool enable, bool flag) override { note("Enable", enable ? "1" : "0", flag); }
    bool HasFixed() override { return false; }
    bool HasShort() override { return false; }
    bool HasBool() override { return false; }
    bool HasString() override { return false; }
    int GetFixed() override { return 0; }
    short GetShort() override { return 0; }
    bool GetBool() override { return false; }
    void GetString(TKvoStringUTF8&) override {}
    void SetBool(bool value, bool flag) override { note("SetBool", value ? "1" : "0", flag); }
    void SetShort(short value, bool flag) override {
        note("SetShort", std::to_string(value), flag);
    }
    void SetFixed(int value, bool flag) override { note("SetFixed", std::to_string(value), flag); }
    void SetPixel(unsigned int value, bool flag) override {
        note("SetPixel", std::to_string(value), flag);
    }
    void SetString(const TKvoStringUTF8& value, bool flag) override {
        note("SetString", value.GetUTF8(), flag);
    }

    std::function<void()> onCall; // runs after the call is noted

private:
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
        for (auto& [category, object] : registered)
            update_table_manager(false, category, object);
        gSuppressionSet.clear();
    }
    RecordingObject& control(const std::string& name) {
        objects.push_back(std::make_unique<RecordingObject>(name, &journal));
        return *objects.back();
    }
    void add(short category, RecordingObject& object) {
        update_table_manager(true, category, &object);
        registered.emplace_back(category, &object);
    }

    std::vector<std::string> journal;
    std::vector<std::unique_ptr<RecordingObject>> objects;
    std::vector<std::pair<short, IPaletteObject*>> registered;
};

TEST_F(UpdateDispatch, EachDispatcherCachesAndSendsItsKind) {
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
        ++category;
        journal.clear();
        add(category, control("a"));
        c.push(category);
        EXPECT_EQ(journal, std::vector<std::string>{c.call});
        DispatchCache* cache = DispatchCache::instance();
        if (c.cached) {
            EXPECT_TRUE(c.cached(category));
        } else {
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
    update_short_dispatcher(20, 5, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:SetShort(5,f)", "b:SetShort(5,f)",
                                                 "a:SetShort(5,f)", "b:SetShort(5,f)"}));
    EXPECT_EQ(DispatchCache::instance()->getShortValue(20), 5);
}

TEST_F(UpdateDispatch, SuppressionSilencesOnlyTheShortDispatcher) {
    RecordingObject& a = control("a");
    add(40, a);
    update_short_dispatcher(40, 3, false);
    journal.clear();

    suppress_updates(40);
    suppress_updates(40);
    update_short_dispatcher(40, 7, false);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(DispatchCache::instance()->getShortValue(40), 3);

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
    add(50, b); // listed once
    update_table_manager(false, 50, &b);
    update_void_dispatcher(50, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update(,f)", "c:Update(,f)"}));
    ASSERT_EQ(Commands::registered_objects(50).size(), 3u);
    EXPECT_EQ(Commands::registered_objects(50)[1], nullptr);

    RecordingObject& d = control("d");
    add(50, d);
    EXPECT_EQ(Commands::registered_objects(50)[1], &d);
    journal.clear();
    update_void_dispatcher(50, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update(,f)", "d:Update(,f)", "c:Update(,f)"}));
}

TEST_F(UpdateDispatch, CategoriesOutsideTheTable) {
    RecordingObject& a = control("a");
    update_table_manager(true, -1, &a);
    update_table_manager(true, 544, &a);
    EXPECT_TRUE(Commands::registered_objects(-1).empty());
    EXPECT_TRUE(Commands::registered_objects(544).empty());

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
        update_table_manager(false, 60, &b);
        for (int i = 0; i < 20; ++i)
            add(61, control("filler" + std::to_string(i)));
        add(60, late);
    };
    update_bool_dispatcher(60, true, false);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "a:SetBool(1,f)");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:SetBool(1,f)"), 0);
}

TEST_F(UpdateDispatch, CacheDefaultsAndOwnedText) {
    DispatchCache* cache = DispatchCache::instance();
    EXPECT_EQ(cache, DispatchCache::instance());
    EXPECT_TRUE(cache->getStringValue(70).IsEmpty());
    EXPECT_FALSE(cache->getEnableValue(70));
    EXPECT_EQ(cache->getShortValue(70), 0);
    EXPECT_EQ(cache->getFixedValue(70), 0);
    EXPECT_FALSE(cache->getBoolValue(70));

    TKvoStringUTF8 text("Oil");
    update_text_dispatcher(71, text, false);
    text = std::string("Chalk");
    EXPECT_EQ(cache->getStringValue(71), TKvoStringUTF8("Oil"));

    cache->cache(short(-3), short(4));
    cache->cache_enable(-3, true);
    EXPECT_FALSE(cache->hasShortValue(-3));
    EXPECT_FALSE(cache->hasEnableValue(-3));
}

TEST_F(UpdateDispatch, ProxiesStartFromTheCacheAndReceivePushes) {
    namespace DB = Zantiq::Orvella::DataBinding;
    // A proxy data source for a category never pushed starts enabled; one for
    // a bool category starts from the cached value and follows later pushes.
    orvella_test::ScopedRegistration restoreCommandServices(DB::RegisterCommandServices, &Commands::DispatchServices());
    update_bool_dispatcher(80, true, false);
    EXPECT_TRUE(DB::CommandServices()->getBoolValue(80));
    EXPECT_FALSE(DB::CommandServices()->hasEnableValue(81));
    enable_disable_objects_in_updt_cat(false, 82, false);
    EXPECT_TRUE(DB::CommandServices()->hasEnableValue(82));
    EXPECT_FALSE(DB::CommandServices()->getEnableValue(82));

    RecordingObject& a = control("a");
    DB::CommandServices()->update_table_manager(true, 83, &a);
    registered.emplace_back(83, &a);
    update_short_dispatcher(83, 2, false);
    EXPECT_EQ(journal, std::vector<std::string>{"a:SetShort(2,f)"});
}

} // namespace
