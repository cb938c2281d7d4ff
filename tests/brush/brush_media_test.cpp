// The media the engine starts: the folders' tables are collected into the
// engine's list, starting them fills the tool registry, the stroke services
// and the named line procedures, each tool kind is claimed by one medium
// only, and a medium that cannot start stops the ones after it.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/engine/brush_media.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/media/bristle_services.h"
#include "brush/media/spatter_slots.h"
#include "picture/display_services.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// The implementation registered for an interface, null while the headless
// default answers.
template <class I>
I* registered_strokes() {
    I* current = Registered<I>::set(nullptr);
    Registered<I>::set(current);
    return current;
}

class BrushMediaTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        Registered<Picture::ICanvasDisplay>::set(nullptr);
    }
    // No factory, no service slot filled.
    static void Reset() {
        for (int k = 0; k < Brush::kBrushTypeCount; ++k)
            register_brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(k),
                                   nullptr);
        Brush::clear_stroke_services();
        Brush::BristleLines::set(nullptr);
        Brush::BristleInk::set(nullptr);
        Brush::SpatterMedia::set(nullptr);
    }
    static std::set<int> KindsWithFactories() {
        std::set<int> kinds;
        for (int k = 0; k < Brush::kBrushTypeCount; ++k)
            if (brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(k)))
                kinds.insert(k);
        return kinds;
    }
};

TEST_F(BrushMediaTest, StartingTheCollectedMediaFillsTheEngineRegistries) {
    const Brush::brush_media_registry media = Brush::collected_brush_media();
    ASSERT_FALSE(media.media().empty());
    std::set<std::string> names;
    for (const auto& m : media.media()) EXPECT_TRUE(names.insert(m.name).second) << m.name;

    ASSERT_TRUE(register_brush_media(Brush::ActiveBrushOwner::get().engine()));
    // Kinds 22 to 33 are the particle brushes; those not built yet serve none.
    // Of the particle kinds 22 to 33 the flow brush's are built.
    std::set<int> served;
    // Every brush type: the particle brushes (orbit, flow, spring) are 22 to 33.
    for (int k = 0; k <= 34; ++k) served.insert(k);
    EXPECT_EQ(KindsWithFactories(), served);
    EXPECT_NE(registered_strokes<Brush::IRakeStrokes>(), nullptr);
    EXPECT_NE(registered_strokes<Brush::IWetStrokes>(), nullptr);
    EXPECT_NE(registered_strokes<Brush::IBristleLines>(), nullptr);
    EXPECT_NE(registered_strokes<Brush::IBristleInk>(), nullptr);
    EXPECT_NE(registered_strokes<Brush::ISpatterMedia>(), nullptr);
    for (const char* line : {"WCGrainyWetBuildup", "WCGrainyWetAbrasive", "WCRealWetBuildup", "WCRealWetCover"})
        EXPECT_NE(find_line_proc(Brush::ActiveBrushOwner::get().engine(), line), nullptr) << line;
}

TEST_F(BrushMediaTest, EachToolKindIsClaimedByOneMediumWhateverTheOrder) {
    std::set<int> claimed;
    for (const auto& m : Brush::collected_brush_media().media()) {
        SCOPED_TRACE(m.name);
        Reset();
        ASSERT_TRUE(m.run(Brush::ActiveBrushOwner::get().engine()));
        for (int kind : KindsWithFactories()) EXPECT_TRUE(claimed.insert(kind).second) << kind;
    }
}

std::vector<std::string>& Started() {
    static std::vector<std::string> started;
    return started;
}

TEST_F(BrushMediaTest, AMediumThatCannotStartStopsTheOnesAfterIt) {
    Brush::brush_media_registry media;
    media.add("first", [](Brush::brush_engine&) {
        Started().push_back("first");
        return true;
    });
    media.add("without memory", [](Brush::brush_engine&) {
        Started().push_back("without memory");
        return false;
    });
    media.add("last", [](Brush::brush_engine&) {
        Started().push_back("last");
        return true;
    });
    media.add(nullptr, [](Brush::brush_engine&) { return true; }); // not a medium: ignored
    media.add("no start", Brush::brush_media_registry::start_function{});
    media.add("no install", Brush::brush_media_registry::install_function{});
    EXPECT_EQ(media.media().size(), 3u);
    Started().clear();
    EXPECT_FALSE(start_brush_media(Brush::ActiveBrushOwner::get().engine(), media));
    EXPECT_EQ(Started(), (std::vector<std::string>{"first", "without memory"}));
}

} // namespace
