// Create Drop Shadow in the started program: Effects > Objects > Create Drop
// Shadow opens its dialog; Cancel changes nothing and records nothing; OK
// puts the shadow under the current layer in a new group as one undo step
// and records the "create_drop_shadow" line, which plays back to the same
// shadow; a line without a current layer changes nothing and the script
// goes on.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "layerops/drop_shadow.h"
#include "layerops/drop_shadow_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "app/headless_documents.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_drop_shadow_test {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Ops = Zantiq::Orvella::LayerOps;

// The dialog answered by the test's work; other requests go to the program's host.
class AnsweringShadowHost : public Ops::IDropShadowHost {
public:
    int run_dialog(const std::wstring& layout) override {
        asked.push_back(layout);
        return work();
    }
    bool confirm_commit(Picture::cruiser* item) override { return program->confirm_commit(item); }
    bool confirm_group_commit(Picture::cruiser* group) override { return program->confirm_group_commit(group); }
    std::function<int()> work = [] { return 0; };
    std::vector<std::wstring> asked;
    Ops::IDropShadowHost* program = nullptr;
};

class ProgramDropShadow : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        before = Ops::DropShadowHost::set(&host);
        host.program = before;
        Ops::drop_shadow_dialog().onResetDropShadowEffect(nullptr, nullptr);
    }
    void TearDown() override {
        Ops::drop_shadow_dialog().onResetDropShadowEffect(nullptr, nullptr);
        Ops::DropShadowHost::set(before);
        ShellProgramTest::TearDown();
    }
    std::string Menu(const std::string& key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
    static DB::TypedDataSource<float>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<float>*>(DB::DataSourceRegistry::instance()->find(name, false));
    }
    // A layer of the document's own pixels: a dark square on white, copied
    // and pasted in place.
    Picture::layer* PaintedLayer() {
        std::vector<uint32_t> row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = (x > 20 && x < 60 && y > 20 && y < 60) ? 0x00202020u : 0x00FFFFFFu;
            EXPECT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        for (const char* command : {"MenuSelect|All", "MenuEdit|Copy", "MenuEdit|Paste_In_Place"})
            EXPECT_EQ(Menu(command), "") << command;
        return dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    }
    // The shadow group's members from the bottom up, or nothing.
    std::vector<Picture::cruiser*> ShadowGroup() {
        Picture::cruiser* top = doc->selected_cruiser;
        if (top == nullptr || top->kind != Picture::kCruiserGroup) return {};
        std::vector<Picture::cruiser*> members;
        auto* g = static_cast<Picture::cruiser_group*>(top);
        for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
            members.push_back(Picture::cruiser::FromLink(q));
        return members;
    }
    std::string Open() {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(Menu(Ops::kDropShadowItem), "");
        return channel.text();
    }
    AnsweringShadowHost host;
    Ops::IDropShadowHost* before = nullptr;
};

TEST_F(ProgramDropShadow, TheMenuItemsDialogCancelsOrMakesOneUndoStepThatPlaysBack) {
    Picture::layer* l = PaintedLayer();
    ASSERT_NE(l, nullptr);
    const int layers = countqueue(&doc->children);
    const int steps = Steps();
    EXPECT_EQ(Open(), "") << "Cancel records nothing";
    ASSERT_EQ(host.asked.size(), 1u) << "the menu item opens the dialog";
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX DropShadow Dialog");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(doc->selected_cruiser, l);

    host.work = [] {
        auto* radius = Source("DropShadow-Dialog-Radius");
        auto* x = Source("DropShadow-Dialog-XOffset");
        EXPECT_TRUE(radius && x) << "the dialog's values are registered";
        if (!radius || !x) return 0;
        radius->setValue(4.0f, nullptr);
        x->setValue(-3.7f, nullptr);
        return 1;
    };
    const std::string recorded = Open();
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    EXPECT_EQ(countqueue(&doc->children), layers);
    std::vector<Picture::cruiser*> members = ShadowGroup();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1], l) << "the layer above its shadow";
    auto* shadow = static_cast<Picture::layer*>(members[0]);
    EXPECT_EQ(shadow->opacity, 40960);
    Ops::ShadowKernel k;
    ASSERT_TRUE(Ops::build_shadow_kernel(4.0f, 2.0f, 0.45f, k));
    EXPECT_EQ(shadow->bounds.left, l->bounds.left + k.bounds.left - 3) << "moved 3 pixels left";
    EXPECT_EQ(shadow->bounds.top, l->bounds.top + k.bounds.top + 7);
    const std::vector<uint32_t> made = Read(shadow);
    EXPECT_NE(recorded.find("create_drop_shadow dx -3 dy 7 collapse 0 opacity 0.625 radius  4.000 angle    2.00 "
                            "thinness 0.450\n"),
              std::string::npos)
        << recorded;

    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(doc->selected_cruiser, l) << "Undo gives the layer back";
    EXPECT_TRUE(ShadowGroup().empty());
    EXPECT_EQ(Steps(), steps);

    // The dialog's values stay for the next time and its Reset puts back the
    // first ones; the recorded line plays back to the same shadow.
    ASSERT_NE(Source("DropShadow-Dialog-Radius"), nullptr);
    EXPECT_FLOAT_EQ(Source("DropShadow-Dialog-Radius")->getValue(), 4.0f);
    EXPECT_EQ(Ops::DropShadowSettings::current().x_offset, -3) << "truncated towards zero";
    auto* reset = DB::EventResponderRegistry::instance()->find("onResetDropShadowEffect");
    ASSERT_NE(reset, nullptr) << "the layout's Reset reaches the dialog";
    reset->onEvent(nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Source("DropShadow-Dialog-Radius")->getValue(), 10.0f);
    EXPECT_EQ(Ops::DropShadowSettings::current().radius, 10.0f);
    ASSERT_EQ(Play("recorded.txt", recorded), "");
    members = ShadowGroup();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(Read(members[0] == l ? static_cast<Picture::picture*>(members[1]) : static_cast<Picture::picture*>(members[0])), made);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A shape becomes an image layer before it gets its shadow, as the current
// layer or inside a group (with nobody to ask, unasked), from the menu item
// and from a played line; the commit and the shadows are one undo step, and
// Undo brings the shape back.
TEST_F(ProgramDropShadow, AShapeIsCommittedToPixelsInTheShadowsOneUndoStep) {
    host.work = [] { return 1; };
    struct Case {
        bool grouped, line;
    } const cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& k : cases) {
        const bool grouped = k.grouped;
        SCOPED_TRACE(testing::Message() << (grouped ? "in a group" : "the current layer") << (k.line ? ", played" : ""));
        ASSERT_NE(Zantiq::Orvella::App::NewHeadlessDocument(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        alerts.texts.clear();
        Picture::layer* paint = grouped ? PaintedLayer() : nullptr;
        ASSERT_EQ(Play("shape.txt", "make_shape type 101 top 30 left 20 bottom 70 right 90 flags -1\n"), "");
        Picture::cruiser* box = doc->selected_cruiser;
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->kind, Picture::kCruiserShape);
        if (grouped) {
            paint->selected = box->selected = true;
            ASSERT_EQ(Menu("MenuLayers|Group"), "");
        }
        Picture::cruiser* target = doc->selected_cruiser;
        const int steps = Steps();
        std::string recorded;
        if (k.line) {
            orvella_test::RecordingChannel channel;
            ASSERT_EQ(Play("shadow.txt", "create_drop_shadow dx 5 dy 7 collapse 0 opacity 0.5 radius 4 angle 2 "
                                         "thinness 0.45\n"),
                      "");
            recorded = channel.text();
        } else {
            recorded = Open();
        }
        EXPECT_EQ(Steps(), steps + 1) << "one undo step";
        EXPECT_TRUE(alerts.texts.empty()) << "nobody to ask: the command goes on";
        EXPECT_NE(recorded.find("create_drop_shadow"), std::string::npos);
        // Every layer that now stands where the shape and the paint stood is
        // a group of a shadow and an image layer.
        Picture::cruiser_group* holder = grouped ? static_cast<Picture::cruiser_group*>(target) : doc;
        int groups = 0;
        for (Utility::queue* q = holder->children.next; q != &holder->children; q = q->next) {
            auto* g = dynamic_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(q));
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(countqueue(&g->children), 2);
            for (Utility::queue* m = g->children.next; m != &g->children; m = m->next)
                EXPECT_EQ(Picture::cruiser::FromLink(m)->kind, Picture::kCruiserImage);
            ++groups;
        }
        EXPECT_EQ(groups, grouped ? 2 : 1);
        ASSERT_EQ(Menu("MenuEdit|Undo"), "");
        EXPECT_EQ(Steps(), steps);
        bool shapeBack = false;
        for (Utility::queue* q = holder->children.next; q != &holder->children; q = q->next)
            shapeBack = shapeBack || Picture::cruiser::FromLink(q) == box;
        EXPECT_TRUE(shapeBack) << "Undo brings the shape back";
    }
}

TEST_F(ProgramDropShadow, ALineWithoutACurrentLayerChangesNothing) {
    ASSERT_EQ(doc->selected_cruiser, nullptr);
    const int steps = Steps();
    EXPECT_EQ(Play("shadow.txt",
                   "create_drop_shadow dx 5 dy 7 collapse 0 opacity 0.5 radius 10 angle 2 thinness 0.45\n"),
              "");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(countqueue(&doc->children), 0);
    EXPECT_TRUE(host.asked.empty()) << "a played line asks nothing";
}

} // namespace program_drop_shadow_test
