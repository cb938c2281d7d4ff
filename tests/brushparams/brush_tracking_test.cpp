// The global brush tracking values and their stored record, the values a
// sample stroke derives, and the dialog's live, OK and Cancel paths in both
// scopes.
#include "brushparams/brush_tracking.h"
#include "brushparams/brush_tracking_dialog.h"
#include "databinding/events.h"
#include "databinding/scratch_pad_event.h"
#include "databinding/typed_data_source.h"

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brushparams_fixture.h"
#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "script/spooler.h"

#include "platform/tablet/kvo_tablet.h"
#include "utility/fixed.h"

#include "support/current_brush.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using namespace Zantiq::Orvella::BrushParams::BrushTracking;
using Zantiq::Orvella::Framework::AppServicesSlot;
using Zantiq::Orvella::Framework::ICombinedServices;

// A record store in memory; a write can be made to fail.
class RecordServices : public ICombinedServices {
public:
    std::map<std::pair<unsigned, short>, std::vector<uint8_t>> records;
    int writes = 0;
    bool refuseHandles = false;

    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 768, 1024}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    Zantiq::Orvella::Platform::String::Table* stringTable() override { return nullptr; }

    void** NewResourceHandle(const unsigned long& size) override {
        if (refuseHandles) return nullptr;
        return ICombinedServices::NewResourceHandle(size);
    }
    bool GetByOstAndId(unsigned type, short id, void**& handle, unsigned long& size) override {
        handle = nullptr;
        size = 0;
        auto it = records.find({type, id});
        if (it == records.end()) return false;
        // The copy is exactly as long as the body, so a reader that reads
        // past it is caught by the address sanitizer.
        handle = reinterpret_cast<void**>(NewHandle(Size(it->second.size())));
        if (!it->second.empty()) std::memcpy(*handle, it->second.data(), it->second.size());
        size = it->second.size();
        return size > 0;
    }
    bool UpdateByOstAndId(void** data, unsigned type, short id, const TKvoStringUTF8&) override {
        ++writes;
        const Size n = GetHandleSize(reinterpret_cast<Handle>(data));
        const auto* p = static_cast<const uint8_t*>(*data);
        records[{type, id}] = std::vector<uint8_t>(p, p + n);
        return true;
    }
};

class BrushTrackingTest : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        AppServicesSlot::set(&services);
        saved = Brush::glbDynamics;
    }
    void TearDown() override {
        Brush::glbDynamics = saved;
        AppServicesSlot::set(nullptr);
        BrushParamsTest::TearDown();
    }
    RecordServices services;
    Brush::BrushDynamicsContext saved;
};

TEST_F(BrushTrackingTest, StartUpReadsTheRecordOrTheDefaults) {
    // No record: the four defaults, and nothing written.
    get_BTST_resource();
    EXPECT_EQ(global_values(), (TrackingValues{0x40000, 91095, 0x10000, 146145}));
    EXPECT_EQ(services.writes, 0);
    // The spooler's default host hands the pressure pair on.
    EXPECT_EQ(Zantiq::Orvella::Script::SpoolerHost().PressureScale(), 0x10000);
    EXPECT_EQ(Zantiq::Orvella::Script::SpoolerHost().PressurePower(), 146145);

    // A written record reads back bit for bit.
    const TrackingValues mine{0x123456, -7, 0x8000, 0x7FFFFFFF};
    set_global_values(mine);
    ASSERT_TRUE(put_BTST_resource());
    const auto& body = services.records.at({kRecordType, kRecordId});
    ASSERT_EQ(body.size(), kRecordSize);
    set_global_values(TrackingValues{});
    get_BTST_resource();
    EXPECT_EQ(global_values(), mine);
    EXPECT_EQ(Brush::glbDynamics.vscale, 0x123456);
    EXPECT_EQ(Brush::glbDynamics.vpower, -7);
}

TEST_F(BrushTrackingTest, ABodyShorterThanSixteenBytesCountsAsNoRecord) {
    for (std::size_t n : {std::size_t(1), std::size_t(4), std::size_t(12), std::size_t(15)}) {
        SCOPED_TRACE(n);
        services.records[{kRecordType, kRecordId}] = std::vector<uint8_t>(n, 0x11);
        set_global_values(TrackingValues{1, 2, 3, 4});
        get_BTST_resource();
        EXPECT_EQ(global_values(), TrackingValues{});
        TrackingValues untouched{9, 9, 9, 9};
        EXPECT_FALSE(decode_record(services.records.at({kRecordType, kRecordId}).data(), n, untouched));
        EXPECT_EQ(untouched, (TrackingValues{9, 9, 9, 9}));
    }
    // A longer body: its first sixteen bytes.
    std::vector<uint8_t> longer(20, 0);
    const auto body = encode_record(TrackingValues{5, 6, 7, 8});
    std::memcpy(longer.data(), body.data(), body.size());
    services.records[{kRecordType, kRecordId}] = longer;
    get_BTST_resource();
    EXPECT_EQ(global_values(), (TrackingValues{5, 6, 7, 8}));
}

TEST_F(BrushTrackingTest, NoHandleForTheRecordWritesNothingButTheValuesApply) {
    services.refuseHandles = true;
    BrushTrackingSession session(Scope::Global);
    SourceValues edited = session.sources();
    edited.vpower = 2.0f;
    session.setSources(edited);
    EXPECT_FALSE(session.ok());
    EXPECT_EQ(services.writes, 0);
    EXPECT_EQ(Brush::glbDynamics.vpower, 0x20000);
}

// Samples one tick apart moving right by the given 16.16 distances.
std::vector<TrackingSample> stroke(const std::vector<std::pair<int32_t, int32_t>>& steps) {
    std::vector<TrackingSample> out{{0, 0, 0, 100}};
    int32_t h = 0, t = 100;
    for (auto [dx, pressure] : steps) {
        h += dx;
        ++t;
        out.push_back({h, 0, pressure, t});
    }
    return out;
}

// The power that puts a sample of average / highest at half the range.
float half_power(double ratio) { return float(std::trunc(-0.6931471805599453 / std::log(ratio) * 65536.0 + 0.5) / 65536.0); }

TEST_F(BrushTrackingTest, ASampleStrokeDerivesTheFourValues) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> steps; // 16.16 distance per tick, pressure
        SourceValues expected;
    };
    const SourceValues start{0.5f, 2.0f, 0.5f, 0.25f};
    const std::vector<Case> cases = {
        // Highest 250 px/tick: the scale is held at 100 (source 1).
        {"fast", {{250 << 16, 0x8000}, {125 << 16, 0x8000}, {0x8000, 0x8000}},
         {1.0f, half_power((250 + 125 + 0.5) / 3 / 250), 0.5f, 0.25f}},
        // Highest 0.05 px/tick: the scale is held at 0.1 (source 0.001).
        {"slow", {{3277, 0x10000}, {1638, 0x4000}}, {0.001f, half_power(2457.5 / 3277), 1.0f, std::log(half_power(0.625))}},
        {"uneven", {{4 << 16, 0x10000}, {2 << 16, 0x10000}, {4 << 16, 0x10000}, {2 << 16, 0x10000}},
         {0.04f, half_power(0.75), 0.5f, 0.25f}},
        // Highest pressure 0.0004: the pressure scale is held at 0.001.
        {"tiny pressure", {{1 << 16, 26}, {1 << 16, 0}, {1 << 16, 0}, {1 << 16, 0}}, {0.5f, 2.0f, 0.001f, std::log(0.5f)}},
        // Constant speed and pressure change nothing.
        {"constant", {{3 << 16, 0x6000}, {3 << 16, 0x6000}}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleStrokeMeasure m;
        for (const TrackingSample& s : stroke(c.steps)) m.add(s);
        const SourceValues got = m.derive(start);
        EXPECT_FLOAT_EQ(got.vscale, c.expected.vscale);
        EXPECT_FLOAT_EQ(got.vpower, c.expected.vpower);
        EXPECT_FLOAT_EQ(got.pscale, c.expected.pscale);
        EXPECT_NEAR(got.ppower, c.expected.ppower, 1e-5);
    }
}

TEST_F(BrushTrackingTest, PowersComeFromTheAverageOverTheHighest) {
    // Speeds 1, 1 and 4 px/tick: average 2, half the highest: velocity power 1.
    SampleStrokeMeasure m;
    for (const TrackingSample& s : stroke({{1 << 16, 0x4000}, {1 << 16, 0x4000}, {4 << 16, 0x10000}})) m.add(s);
    ASSERT_EQ(m.count(), 3);
    const SourceValues got = m.derive(SourceValues{});
    EXPECT_FLOAT_EQ(got.vpower, 1.0f);
    EXPECT_FLOAT_EQ(got.vscale, 0.04f);
    // Pressures 0.25, 0.25, 1: average 0.5 of highest 1: power 1, held as ln 1 = 0.
    EXPECT_FLOAT_EQ(got.pscale, 1.0f);
    EXPECT_NEAR(got.ppower, 0.0f, 1e-6);

    // Pressures averaging a quarter of the highest: power 0.5, ppower 32768 once applied.
    SampleStrokeMeasure q;
    for (const TrackingSample& s : stroke({{1 << 16, 0x10000}, {2 << 16, 0}, {3 << 16, 0}, {4 << 16, 0}})) q.add(s);
    const SourceValues p = q.derive(SourceValues{});
    EXPECT_NEAR(p.ppower, std::log(0.5), 1e-6);
    BrushTrackingSession session(Scope::Global);
    SourceValues edited = session.sources();
    edited.ppower = p.ppower;
    session.setSources(edited);
    EXPECT_EQ(Brush::glbDynamics.ppower, 32768);
}

TEST_F(BrushTrackingTest, SamplesThatDoNotMoveOrTakeNoTimeAreNotCounted) {
    SampleStrokeMeasure m;
    EXPECT_FALSE(m.add({0, 0, 0x8000, 10}));
    EXPECT_FALSE(m.add({0, 0, 0x8000, 11}));      // held still
    EXPECT_FALSE(m.add({1 << 16, 0, 0x8000, 10})); // no time difference
    EXPECT_FALSE(m.add({2 << 16, 0, 0x8000, 5}));  // time going backwards
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.derive(SourceValues{1, 2, 3, 4}), (SourceValues{1, 2, 3, 4}));

    get_BTST_resource();
    const TrackingValues before = global_values();
    BrushTrackingSession session(Scope::Global);
    EXPECT_FALSE(session.applySampleStroke({{0, 0, 0x8000, 10}, {0, 0, 0x9000, 20}}));
    EXPECT_EQ(global_values(), before);
}

TEST_F(BrushTrackingTest, TheFeedbackHueFollowsTheSpeed) {
    EXPECT_EQ(feedback_hue(0), 0);
    EXPECT_EQ(feedback_hue(4915200), 255);
    EXPECT_EQ(feedback_hue(int32_t(75.29296875 * 65536)), 0);
    EXPECT_GT(feedback_hue(2457600), 100);
    SampleStrokeMeasure m;
    m.add({0, 0, 0, 1});
    const auto dab = m.add({10 << 16, 5 << 16, 0x8000, 2});
    ASSERT_TRUE(dab);
    EXPECT_DOUBLE_EQ(dab->h, 10.0);
    EXPECT_DOUBLE_EQ(dab->v, 5.0);
    EXPECT_DOUBLE_EQ(dab->size, 2.5);
}

TEST_F(BrushTrackingTest, GlobalScopeOkStoresAndCancelRestores) {
    get_BTST_resource();
    const TrackingValues before = global_values();
    {
        BrushTrackingSession session(Scope::Global);
        EXPECT_FLOAT_EQ(session.sources().vscale, 0.04f);
        EXPECT_NEAR(session.sources().ppower, std::log(146145 / 65536.0), 1e-6);
        ASSERT_TRUE(session.applySampleStroke(stroke({{1 << 16, 0x4000}, {1 << 16, 0x4000}, {4 << 16, 0x10000}})));
        // Live: the globals changed at once.
        EXPECT_EQ(Brush::glbDynamics.vpower, 0x10000);
        session.cancel();
    }
    EXPECT_EQ(global_values(), before);
    EXPECT_EQ(services.writes, 0);
    {
        BrushTrackingSession session(Scope::Global);
        session.applySampleStroke(stroke({{1 << 16, 0x4000}, {1 << 16, 0x4000}, {4 << 16, 0x10000}}));
        EXPECT_TRUE(session.ok());
    }
    EXPECT_EQ(services.writes, 1);
    const TrackingValues confirmed = global_values();
    EXPECT_EQ(confirmed.vpower, 0x10000);
    set_global_values(TrackingValues{});
    get_BTST_resource();
    EXPECT_EQ(global_values(), confirmed);
}

TEST_F(BrushTrackingTest, VariantScopeEditsTheVariantAndWritesNoRecord) {
    get_BTST_resource();
    const TrackingValues globals = global_values();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.use_brush_tracking = 0;
    b.brush_tracking_vscale = 4.0f;
    b.brush_tracking_ppower = 1.0f;
    {
        // Opened for the globals, switched to the variant before the stroke.
        BrushTrackingSession session(Scope::Global);
        session.setScope(Scope::Variant);
        session.applySampleStroke(stroke({{1 << 16, 0x4000}, {1 << 16, 0x4000}, {4 << 16, 0x10000}}));
        EXPECT_TRUE(session.ok());
    }
    EXPECT_EQ(services.writes, 0);
    EXPECT_EQ(global_values(), globals);
    EXPECT_EQ(b.use_brush_tracking, 1);
    EXPECT_FLOAT_EQ(b.brush_tracking_vpower, 1.0f);
    EXPECT_FLOAT_EQ(b.brush_tracking_vscale, 4.0f);
    EXPECT_FLOAT_EQ(b.brush_tracking_ppower, 1.0f);

    // Cancel after a stroke puts the variant's five fields back exactly.
    b.use_brush_tracking = 0;
    b.brush_tracking_pscale = 0.3f;
    {
        BrushTrackingSession session(Scope::Variant);
        session.applySampleStroke(stroke({{1 << 16, 0x1000}, {5 << 16, 0x10000}}));
        EXPECT_EQ(b.use_brush_tracking, 1);
        session.cancel();
    }
    EXPECT_EQ(b.use_brush_tracking, 0);
    EXPECT_FLOAT_EQ(b.brush_tracking_pscale, 0.3f);
    EXPECT_FLOAT_EQ(b.brush_tracking_vpower, 1.0f);
}

TEST_F(BrushTrackingTest, TheVelocityExpressionUsesTheGlobalValues) {
    // The engine reads the global velocity pair for every stroke of a
    // variant without its own values.
    get_BTST_resource();
    EXPECT_EQ(Brush::glbDynamics.vscale, 0x40000);
    EXPECT_EQ(Brush::glbDynamics.vpower, 91095);
}

} // namespace

namespace {

using Zantiq::Orvella::BrushParams::BrushTracking::BrushTrackingDialogSources;

Zantiq::Orvella::DataBinding::TypedDataSource<float>* float_source(const char* name) {
    return dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<float>*>(
        Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(name, false));
}

TEST_F(BrushTrackingTest, TheDialogSourcesApplyLiveInTheScopeTheSwitchHolds) {
    get_BTST_resource();
    const TrackingValues globals = global_values();
    active_brush().bdef.use_brush_tracking = 0;
    {
        BrushTrackingDialogSources dialog(Scope::Global);
        auto* vpower = float_source("brushtracking.vpower");
        auto* curbrush = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<bool>*>(
            Zantiq::Orvella::DataBinding::BindingServices()->findDataSource("brushtracking.curbrush", false));
        ASSERT_TRUE(vpower && curbrush);
        EXPECT_FLOAT_EQ(float_source("brushtracking.vscale")->getValue(), 0.04f);
        vpower->setValue(3.0f, nullptr);
        EXPECT_EQ(Brush::glbDynamics.vpower, 3 * 65536);
        // The switch alone changes nothing; the next edit goes to the variant.
        curbrush->setValue(true, nullptr);
        EXPECT_EQ(active_brush().bdef.use_brush_tracking, 0);
        vpower->setValue(2.0f, nullptr);
        EXPECT_EQ(active_brush().bdef.use_brush_tracking, 1);
        EXPECT_FLOAT_EQ(active_brush().bdef.brush_tracking_vpower, 2.0f);
        // A sample stroke shows its values in the sources.
        ASSERT_TRUE(dialog.applySampleStroke(stroke({{1 << 16, 0x4000}, {1 << 16, 0x4000}, {4 << 16, 0x10000}})));
        EXPECT_FLOAT_EQ(vpower->getValue(), 1.0f);
        EXPECT_TRUE(dialog.ok());
    }
    // OK in the variant's scope: the globals back to their snapshot, no record.
    EXPECT_EQ(global_values(), globals);
    EXPECT_EQ(services.writes, 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.brush_tracking_vpower, 1.0f);
    // The sources go with the dialog.
    EXPECT_EQ(float_source("brushtracking.vpower"), nullptr);
}

} // namespace

namespace {

// A tablet of 1024 pressure levels, so that the pen's pressure table is built.
class LevelsTablet : public Zantiq::Orvella::Platform::Kvo::TKvoTablet {
public:
    LevelsTablet() {
        mPressureLevels = 1024;
        mAvailable = true;
    }
    bool SyncOSMouseDown(int, int, int) override { return true; }
    bool ReadPacket(Zantiq::Orvella::Platform::Kvo::TKvoTabletPacket&) override { return false; }
    bool ReadHoverPacket(Zantiq::Orvella::Platform::Kvo::TKvoTabletPacket&) override { return false; }
};

class TabletHost : public Zantiq::Orvella::Script::ISpoolerHost {
public:
    Zantiq::Orvella::Platform::Kvo::TKvoTablet* Tablet() override { return &tablet; }
    LevelsTablet tablet;
};

int32_t table_at(int level) { return CSpooler::getInstance()->pressureAt(level); }
int32_t expected_at(int level, int32_t scale, int32_t power) {
    const int32_t f = int32_t((int64_t(level) * 65536 + 511) / 1023);
    const int32_t q = int32_t(std::min<double>(double(f) / double(scale) * 65536.0, 65536.0));
    return Utility::FixedPower(q, power);
}

TEST_F(BrushTrackingTest, ThePressureTableFollowsTheValuesInForce) {
    TabletHost host;
    Zantiq::Orvella::Script::SpoolerHostSlot::set(static_cast<Zantiq::Orvella::Script::ISpoolerHost*>(&host));
    CSpooler::dispose();
    get_BTST_resource();
    CSpooler::getInstance()->init();
    EXPECT_EQ(table_at(512), expected_at(512, 0x10000, 146145));
    active_brush().bdef.use_brush_tracking = 0;
    {
        BrushTrackingSession session(Scope::Global);
        SourceValues edited = session.sources();
        edited.ppower = 0.0f; // power 1
        session.setSources(edited);
        EXPECT_EQ(table_at(512), expected_at(512, 0x10000, 0x10000));
        session.cancel();
    }
    EXPECT_EQ(table_at(512), expected_at(512, 0x10000, 146145));

    // A variant with its own values keeps its table through a global edit and OK.
    active_brush().bdef.use_brush_tracking = 1;
    active_brush().bdef.brush_tracking_pscale = 0.5f;
    active_brush().bdef.brush_tracking_ppower = 1.0f;
    rebuild_pressure_table(active_brush().bdef);
    const int32_t own = expected_at(300, 0x8000, 0x10000);
    EXPECT_EQ(table_at(300), own);
    {
        BrushTrackingSession session(Scope::Global);
        SourceValues edited = session.sources();
        edited.ppower = 1.0f;
        session.setSources(edited);
        EXPECT_EQ(table_at(300), own);
        EXPECT_TRUE(session.ok());
    }
    EXPECT_EQ(table_at(300), own);
    EXPECT_EQ(Brush::glbDynamics.ppower, to_fixed(std::exp(1.0)));
    CSpooler::dispose();
    Zantiq::Orvella::Script::SpoolerHostSlot::set(nullptr);
}

} // namespace

namespace {

using Zantiq::Orvella::DataBinding::ScratchPadEventArgs;

// Fires the scratch pad's event by name, as the pad on screen does; the dab
// the dialog answers, if any.
std::optional<ScratchPadEventArgs::Dab> pad_event(ScratchPadEventArgs::Phase phase, double h, double pressure,
                                                  int32_t ticks) {
    const ScratchPadEventArgs args(phase, h, 0.0, pressure, ticks);
    Zantiq::Orvella::DataBinding::Event event;
    if (Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->bind("scratchpad.onmousedown", &event))
        event.fireEvent(nullptr, &args);
    return args.dab();
}

TEST_F(BrushTrackingTest, AStrokeOnTheScratchPadSetsTheValuesAsASampleStrokeDoes) {
    using Phase = ScratchPadEventArgs::Phase;
    get_BTST_resource();
    // The same stroke as samples: 1, 1 and 4 pixels per tick, pressure a
    // quarter, a quarter, then full.
    SourceValues expected;
    {
        BrushTrackingSession session(Scope::Global);
        ASSERT_TRUE(session.applySampleStroke(stroke({{1 << 16, 0x4000}, {1 << 16, 0x4000}, {4 << 16, 0x10000}})));
        expected = session.sources();
        session.cancel();
    }
    BrushTrackingDialogSources dialog(Scope::Global);
    // Moves before the pen touches down are no stroke.
    EXPECT_FALSE(pad_event(Phase::Drag, 3.0, 1.0, 90));
    EXPECT_FALSE(pad_event(Phase::Down, 0.0, 0.0, 100));
    const auto dab = pad_event(Phase::Drag, 1.0, 0.25, 101);
    ASSERT_TRUE(dab);
    EXPECT_DOUBLE_EQ(dab->h, 1.0);
    EXPECT_DOUBLE_EQ(dab->size, 1.25); // five times the pressure
    EXPECT_FALSE(pad_event(Phase::Drag, 1.0, 0.5, 101)) << "no movement, no sample";
    EXPECT_TRUE(pad_event(Phase::Drag, 2.0, 0.25, 102));
    EXPECT_TRUE(pad_event(Phase::Drag, 6.0, 1.0, 103));
    EXPECT_FALSE(pad_event(Phase::Up, 9.0, 0.0, 104)) << "lifting the pen is no sample";
    EXPECT_EQ(dialog.session().sources(), expected);
    EXPECT_FLOAT_EQ(float_source("brushtracking.vscale")->getValue(), expected.vscale);
    // A stroke that never moves changes nothing.
    pad_event(Phase::Down, 5.0, 1.0, 200);
    pad_event(Phase::Up, 5.0, 1.0, 260);
    EXPECT_EQ(dialog.session().sources(), expected);
    dialog.cancel();
    // Once answered, the dialog takes no more strokes.
    EXPECT_FALSE(pad_event(Phase::Down, 0.0, 1.0, 300));
}

} // namespace
