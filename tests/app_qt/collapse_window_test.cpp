// Layers > Collapse in the window on the selected layers: two impasto layers
// become one named after the top one, whose relief stands as the two stood
// (raised, not engraved), one Undo gives both back and Redo the collapsed
// layer with its name; with a liquid-ink layer among them the commit
// question is asked and OK collapses them too.
#include "window_fixture.h"

#include "brushlib/current_variant.h"
#include "color/current_color.h"
#include "layers/layer_tree.h"
#include "picture/layers_neighbour.h"

#include <QDialog>

#include <cstdlib>
#include <string>
#include <vector>

namespace collapse_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
namespace Picture = Zantiq::Orvella::Picture;
using window_test::WindowTest;

class CollapseWindow : public WindowTest {
protected:
    std::vector<uint32_t> Composite() {
        std::vector<uint32_t> out(size_t(document->width) * size_t(document->height));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(Registered<Picture::ILayersModel>::get().pb_get_composited(
                document, y, 0, document->width, out.data() + size_t(y) * document->width));
        return out;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        Orvella::Layers::for_all_floaters_in_group(
            document, [&](Picture::cruiser* item) { names.push_back(item->name.GetUTF8()); });
        return names;
    }
    std::string PanelNames() {
        std::string shown;
        for (int i = 0; i < panel->topLevelItemCount(); ++i)
            shown += panel->topLevelItem(i)->text(Orvella::UI::LayersPanel::kName).toStdString() + ";";
        return shown;
    }
};

TEST_F(CollapseWindow, TwoImpastoLayersBecomeOneNamedAfterTheTopOneWithTheirReliefRaised) {
    NewDocumentInView(240, 160);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Impasto", L"Thick Impasto"));
    Orvella::Color::CurrentColor::instance().set_color_rgb(0x2A63B5u, true);
    MakeTwoLayers();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(document->impasto_enabled);
    const std::vector<uint32_t> before = Composite();
    const int steps = Steps();

    Menu("MenuLayers|Select_All_Layers");
    Menu("MenuLayers|Collapse");
    ASSERT_EQ(Names(), std::vector<std::string>{"Sky"}) << "the top selected layer's name";
    EXPECT_EQ(PanelNames(), "Sky;Canvas;");
    // The merged relief lights as the two layers' did.
    const std::vector<uint32_t> after = Composite();
    int differing = 0, painted = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if ((before[i] & 0xFFFFFFu) != 0xFFFFFFu) ++painted;
        const int d = std::abs(int(before[i] & 0xFF) - int(after[i] & 0xFF)) +
                      std::abs(int(before[i] >> 8 & 0xFF) - int(after[i] >> 8 & 0xFF));
        if (d > 24) ++differing;
    }
    ASSERT_GT(painted, 500);
    EXPECT_LT(differing, painted / 50) << "of " << painted << " painted pixels";
    EXPECT_EQ(Mismatch(), "");

    // One step back gives both layers; the step again the collapsed one.
    EXPECT_EQ(Steps(), steps + 1);
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ground", "Sky"}));
    EXPECT_EQ(Composite(), before);
    Menu("MenuEdit|Redo");
    EXPECT_EQ(Names(), std::vector<std::string>{"Sky"});
    EXPECT_EQ(PanelNames(), "Sky;Canvas;");
    EXPECT_EQ(Composite(), after);
    Menu("MenuEdit|Undo");
}

TEST_F(CollapseWindow, ALiquidInkLayerAmongTheSelectedIsCommittedWhenThePainterSaysSo) {
    NewDocumentInView(240, 160);
    ASSERT_FALSE(HasFatalFailure());
    Button(QStringLiteral("New Layer"));
    Stroke({-60, -10}, {60, -10});
    Menu("MenuLayers|New_Liquid_Ink_Layer");
    ASSERT_EQ(document->selected_cruiser->kind, Picture::kCruiserLiquidInk);
    const int layers = int(Names().size());
    ASSERT_EQ(layers, 2);
    const int steps = Steps();

    Menu("MenuLayers|Select_All_Layers");
    // No: nothing changes and no step is made.
    int asked = 0;
    WhenDialogShows([&](QDialog& dialog) {
        ++asked;
        ClickButton(QStringLiteral("No"))(dialog);
    });
    Menu("MenuLayers|Collapse");
    EXPECT_EQ(asked, 1) << "the commit question";
    EXPECT_EQ(int(Names().size()), layers);
    EXPECT_EQ(Steps(), steps);

    WhenDialogShows([&](QDialog& dialog) {
        ++asked;
        ClickButton(QStringLiteral("Yes"))(dialog);
    });
    Menu("MenuLayers|Collapse");
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(int(Names().size()), 1);
    EXPECT_EQ(document->selected_cruiser->kind, Picture::kCruiserImage);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(int(Names().size()), layers);
}

} // namespace
} // namespace collapse_window_test
