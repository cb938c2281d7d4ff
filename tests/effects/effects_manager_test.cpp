// The effects manager: effects found by name, previews taken back, one undo
// entry for an applied run and none for a cancelled or refused one, runs
// refused while one is open, the saved area grown on a layer, the target of a
// scripted run, the record header, a parallel effect giving the same pixels
// at any thread count, and a target that cannot take its pixels back telling
// the user and keeping its undo entry.
#include "effects_fixture.h"

#include <omp.h>

#include <functional>
#include <memory>

#include "brush/engine/chosen_brush.h"
#include "effects/effect_utils.h"
#include "resources/alerts.h"
#include "selection/rect_selection.h"
#include "support/alert_recorder.h"
#include "support/held_tiles.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

// A test effect: adds `amount` to every colour byte of the rectangle (rows in
// parallel when asked), refuses amounts outside 0..100.
struct AddArguments : Fx::IEffectArguments {
    int amount = 0;
};

struct AddEffect : Fx::Effect {
    bool create(Fx::IEffectArguments*) override { ++created; return true; }
    void finalize() override { ++finalized; }
    bool acceptsArguments(const Fx::IEffectArguments* a) override {
        const auto* add = dynamic_cast<const AddArguments*>(a);
        return add != nullptr && add->amount >= 0 && add->amount <= 100;
    }
    bool execute(Fx::IEffectArguments* a, Rect* rect, bool, bool, bool) override {
        ++executed;
        brushSeen = a->brush;
        auto* add = dynamic_cast<AddArguments*>(a);
        const int w = rect->right - rect->left;
        bool ok = true;
#pragma omp parallel for schedule(static) if (parallel) reduction(&& : ok)
        for (int y = rect->top; y < rect->bottom; ++y) {
            std::vector<uint32_t> row(static_cast<size_t>(w));
            if (!tile_store::get_row(add->database, y, rect->left, w, row.data())) { ok = false; continue; }
            for (uint32_t& v : row) {
                uint32_t out = v & 0xFF000000u;
                for (int s = 0; s < 24; s += 8) out |= uint32_t(std::min<int>(((v >> s) & 0xFF) + add->amount, 255)) << s;
                v = out;
            }
            if (!tile_store::put_row(add->database, y, rect->left, w, row.data())) ok = false;
        }
        if (afterRows && !afterRows()) ok = false;
        return ok;
    }
    bool record(Fx::IEffectArguments* a) override { return acceptsArguments(a) && ++recorded > 0; }
    bool isOpenMPEnabled() override { return parallel; }
    int maxGrowLayerWithSelection() override { return grow; }

    bool parallel = false;
    int grow = 0;
    // Run once every row is written; false fails the pass.
    std::function<bool()> afterRows;
    int created = 0, finalized = 0, executed = 0, recorded = 0;
    Zantiq::Orvella::Brush::IChosenBrush* brushSeen = nullptr;
};

class EffectsManagerTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        auto made = std::make_unique<AddEffect>();
        effect = made.get();
        ASSERT_TRUE(manager->registerEffect("Add", std::move(made)));
    }
    static AddArguments Args(int amount) {
        AddArguments a;
        a.amount = amount;
        return a;
    }
    AddEffect* effect = nullptr;
};

Image Plus(Image image, int amount) {
    for (uint32_t& v : image) {
        uint32_t out = v & 0xFF000000u;
        for (int s = 0; s < 24; s += 8) out |= uint32_t(std::min<int>(((v >> s) & 0xFF) + amount, 255)) << s;
        v = out;
    }
    return image;
}

TEST_F(EffectsManagerTest, EffectsAreFoundByNameAndUnknownNamesOpenNothing) {
    EXPECT_NE(manager->findEffect("SuperSoften"), nullptr) << "registered at start";
    EXPECT_EQ(manager->findEffect("Add"), effect);
    EXPECT_FALSE(manager->registerEffect("", std::make_unique<AddEffect>()));
    EXPECT_FALSE(manager->registerEffect("Null", nullptr));
    Picture::canvas* c = Shown(8, 8);
    const int steps = Steps(c);
    AddArguments a = Args(5);
    EXPECT_FALSE(manager->createEffect("NoSuchEffect", &a, false, 23));
    EXPECT_FALSE(manager->runOpen());
    EXPECT_FALSE(manager->scriptEffect("NoSuchEffect", &a, 23));
    EXPECT_FALSE(manager->executeEffect(&a)) << "no run open";
    EXPECT_FALSE(manager->recordEffect(&a));
    manager->deleteEffect();
    EXPECT_EQ(Steps(c), steps);
}

TEST_F(EffectsManagerTest, PreviewsNeverAccumulateAndCancelLeavesNoStep) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 3);
    Write(c, before);
    const int steps = Steps(c);
    AddArguments a = Args(10);
    ASSERT_TRUE(manager->createEffect("Add", &a, false, 23));
    EXPECT_EQ(effect->created, 1);
    EXPECT_FALSE(manager->createEffect("Add", &a, false, 24)) << "one run at a time";
    EXPECT_EQ(manager->currentName(), "Add") << "the open run is left as it was";
    ASSERT_TRUE(manager->executeEffect(&a));
    a.amount = 20;
    ASSERT_TRUE(manager->executeEffect(&a));
    EXPECT_EQ(Read(c), Plus(before, 20)) << "each pass starts from the untouched pixels";
    manager->cancelPreview();
    EXPECT_EQ(Read(c), before);
    ASSERT_TRUE(manager->executeEffect(&a));
    manager->cancelEffect();
    manager->deleteEffect();
    EXPECT_EQ(effect->finalized, 1);
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps) << "a cancelled run keeps no step";
    EXPECT_FALSE(manager->runOpen());
}

// A pass paints with the brush its caller handed the run's arguments, and
// with none when it was handed none: the manager has no brush of its own.
TEST_F(EffectsManagerTest, EachPassPaintsWithTheBrushItsArgumentsWereHanded) {
    ASSERT_NE(Shown(8, 8), nullptr);
    Zantiq::Orvella::Brush::IChosenBrush painting;
    AddArguments a = Args(1);
    a.brush = &painting;
    ASSERT_TRUE(manager->createEffect("Add", &a, false, 23));
    ASSERT_TRUE(manager->executeEffect(&a));
    EXPECT_EQ(effect->brushSeen, &painting);
    EXPECT_EQ(a.brush, &painting) << "the arguments keep the brush for the next pass";
    a.brush = nullptr;
    ASSERT_TRUE(manager->executeEffect(&a));
    EXPECT_EQ(effect->brushSeen, nullptr) << "a run handed no brush paints with none";
    manager->cancelEffect();
    manager->deleteEffect();
}

TEST_F(EffectsManagerTest, AnAppliedRunIsOneStepWithTheLastArguments) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 4);
    Write(c, before);
    const int steps = Steps(c);
    AddArguments a = Args(5);
    ASSERT_TRUE(manager->createEffect("Add", &a, false, 23));
    ASSERT_TRUE(manager->executeEffect(&a));
    a.amount = 30;
    ASSERT_TRUE(manager->executeEffect(&a));
    EXPECT_TRUE(manager->recordEffect(&a));
    manager->deleteEffect();
    EXPECT_EQ(effect->recorded, 1);
    EXPECT_EQ(Read(c), Plus(before, 30));
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_TRUE(c->changes);
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
}

TEST_F(EffectsManagerTest, RefusedArgumentsLeaveNoStep) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 5);
    Write(c, before);
    const int steps = Steps(c);
    // Through a dialog: a pass with arguments out of range changes nothing
    // and, closed, the run keeps no step that would change nothing.
    AddArguments good = Args(5), bad = Args(500);
    ASSERT_TRUE(manager->createEffect("Add", &good, false, 23));
    ASSERT_TRUE(manager->executeEffect(&good));
    EXPECT_FALSE(manager->executeEffect(&bad));
    EXPECT_EQ(Read(c), before) << "the refused pass leaves the untouched pixels";
    EXPECT_TRUE(manager->recordEffect(&bad)) << "the run is open";
    EXPECT_EQ(effect->recorded, 0) << "nothing recorded for refused arguments";
    manager->deleteEffect();
    EXPECT_EQ(Steps(c), steps);
    // From a script: refused before any work.
    const int executedBefore = effect->executed;
    EXPECT_FALSE(manager->scriptEffect("Add", &bad, 23));
    EXPECT_EQ(effect->executed, executedBefore);
    EXPECT_EQ(effect->created, 1);
    EXPECT_EQ(Steps(c), steps);
    EXPECT_FALSE(manager->runOpen());
    // And a good scripted run is one step.
    EXPECT_TRUE(manager->scriptEffect("Add", &good, 23));
    EXPECT_EQ(Read(c), Plus(before, 5));
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_FALSE(manager->runOpen());
}

// Memory runs out once a pass has made the picture one colour, whose tile
// then holds no words of its own: putting the untouched pixels back (for the
// next preview, after a failed pass, or at a cancel) needs a tile it cannot
// have. The user is told, and the run keeps its undo step, which takes the
// picture back once memory allows.
TEST_F(EffectsManagerTest, APictureThatCannotTakeItsPixelsBackShowsTheMemoryAlertAndKeepsItsStep) {
    orvella_test::ShippedStrings strings;
    orvella_test::HeldTiles held;
    const struct {
        const char* name;
        std::function<void(Fx::EffectsManager&, AddEffect&)> run;
    } cases[] = {
        {"the next preview",
         [&](Fx::EffectsManager& m, AddEffect&) {
             AddArguments a = Args(100);
             ASSERT_TRUE(m.executeEffect(&a));
             held.HoldAll();
             a.amount = 50;
             EXPECT_FALSE(m.executeEffect(&a));
         }},
        {"a failed pass",
         [&](Fx::EffectsManager& m, AddEffect& e) {
             e.afterRows = [&] {
                 held.HoldAll();
                 return false;
             };
             AddArguments a = Args(100);
             EXPECT_FALSE(m.executeEffect(&a));
             e.afterRows = nullptr;
         }},
        {"a cancel",
         [&](Fx::EffectsManager& m, AddEffect&) {
             AddArguments a = Args(100);
             ASSERT_TRUE(m.executeEffect(&a));
             held.HoldAll();
             m.cancelEffect();
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // One tile; every colour byte at least 155, so that adding 100 gives
        // white throughout.
        Picture::canvas* c = Shown(240, 240);
        Image before = Noise(240, 240, 6);
        for (uint32_t& v : before) v |= 0x009B9B9Bu;
        Write(c, before);
        c->changes.setSilently(false);
        const int steps = Steps(c);
        orvella_test::InstalledAlertPresenter alerts;
        AddArguments a = Args(100);
        ASSERT_TRUE(manager->createEffect("Add", &a, false, 23));
        k.run(*manager, *effect);
        manager->deleteEffect();
        held.ReleaseAll();
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
        EXPECT_EQ(Read(c), Image(before.size(), 0x00FFFFFFu)) << "the pass stays";
        EXPECT_EQ(Steps(c), steps + 1) << "with the step that takes it back";
        EXPECT_TRUE(c->changes);
        Picture::undo(false);
        EXPECT_EQ(Read(c), before);
    }
}

TEST_F(EffectsManagerTest, OnALayerTheSavedAreaGrowsOnlyWithoutASelection) {
    Picture::canvas* c = Shown(40, 40);
    Picture::layer* l = Layer(c, 0x00000000u);
    c->set_selected_cruiser(l);
    l->h = 10;
    l->v = 10;
    effect->grow = 5;
    AddArguments a = Args(1);
    ASSERT_TRUE(manager->createEffect("Add", &a, false, 23));
    EXPECT_TRUE(manager->targetsLayer());
    EXPECT_EQ(manager->currentTarget(), l);
    const Rect e = manager->effectArea(), w = manager->workArea();
    // The canvas in the layer's coordinates, inside the layer.
    EXPECT_EQ(e.top, 0);
    EXPECT_EQ(e.bottom, 30);
    EXPECT_EQ(e.right, 30);
    EXPECT_EQ(w.bottom, 35) << "grown by 5";
    EXPECT_EQ(w.right, 35);
    EXPECT_EQ(w.top, 0) << "clipped to the layer";
    manager->deleteEffect();

    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{12, 12, 20, 20}, false));
    ASSERT_TRUE(manager->createEffect("Add", &a, false, 23));
    EXPECT_EQ(manager->effectArea().top, 2) << "the selection in the layer's coordinates";
    EXPECT_EQ(manager->workArea().bottom, manager->effectArea().bottom) << "not grown with a selection";
    ASSERT_TRUE(manager->executeEffect(&a));
    manager->deleteEffect();
    c->set_selected_cruiser(nullptr);
}

TEST_F(EffectsManagerTest, TheRecordHeaderDescribesTheTarget) {
    Picture::canvas* c = Shown(12, 20);
    Picture::layer* l = Layer(c, 0x00000000u);
    l->h = 3;
    l->v = 4;
    l->mask_protect = true;
    Fx::IEffectArguments a;
    a.init(static_cast<Picture::picture*>(nullptr));
    EXPECT_EQ(a.database, nullptr);
    a.init(c);
    EXPECT_TRUE(a.isCanvas);
    EXPECT_EQ(a.width, 20);
    EXPECT_EQ(a.height, 12);
    EXPECT_EQ(a.database, c->pixel_db.get());
    a.init(l);
    EXPECT_FALSE(a.isCanvas);
    EXPECT_EQ(a.originH, 3);
    EXPECT_EQ(a.originV, 4);
    EXPECT_TRUE(a.itemProtect);
    Fx::IEffectArguments copy = a;
    EXPECT_EQ(copy.database, a.database) << "pointers are shared";
}

TEST_F(EffectsManagerTest, AParallelEffectGivesTheSamePixelsAtAnyThreadCount) {
    Picture::canvas* c = Shown(300, 260);
    const Image before = Noise(260, 300, 8);
    Write(c, before);
    effect->parallel = true;
    const int was = omp_get_max_threads();
    std::vector<Image> results;
    for (int threads : {1, 2, 4}) {
        omp_set_num_threads(threads);
        AddArguments a = Args(7);
        ASSERT_TRUE(manager->scriptEffect("Add", &a, 23));
        results.push_back(Read(c));
        Picture::undo(false);
        ASSERT_EQ(Read(c), before);
    }
    omp_set_num_threads(was);
    EXPECT_EQ(results[0], Plus(before, 7));
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
}

} // namespace
} // namespace effects_test
