// The perspective guides in the program on screen: their data sources, by the
// names the property bar binds, set the shown document's guides up and write
// them; the document saves them, switched off or not, and opens with them
// again; a point beyond what the guides hold is refused with an alert; the
// guides' colour selectors keep their own colours. The perspective grid's
// bar shows with its tool, and its box switches the grid in the view.
#include "window_fixture.h"

#include "content/types/color_set_library.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "document/grid.h"
#include "tools/tool_selector.h"
#include "picture/guide_settings.h"
#include "resources/alerts.h"
#include "support/alert_recorder.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace perspective_guides_window_test {
namespace {

using window_test::WindowTest;

template <class T> Zantiq::Orvella::DataBinding::TypedDataSource<T>* GuideSource(const std::string& name) {
    return dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<T>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
}

class PerspectiveGuidesWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        NewDocumentInView(400, 300);
    }
};

TEST_F(PerspectiveGuidesWindow, PerspectiveGridBarSwitchesTheGridInTheView) {
    ASSERT_FALSE(get_perspective_grid_on());
    Zantiq::Orvella::Tools::set_tool(kPerspectiveGridTool);
    QDockWidget* bar = window().palette("PerspectiveGrid");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible()) << "the bar shows with its tool";
    auto* on = bar->findChild<QCheckBox*>(QStringLiteral("perspective-grid-on"));
    ASSERT_NE(on, nullptr);
    on->click();
    EXPECT_TRUE(get_perspective_grid_on());
    // The points placed as the grid comes on show on the bar.
    auto* shownVanish = GuideSource<Zantiq::Orvella::DataBinding::GoodPoint>("perspective-grid-vanish");
    ASSERT_NE(shownVanish, nullptr);
    EXPECT_EQ(shownVanish->getValue(), (Zantiq::Orvella::DataBinding::GoodPoint{double(get_grid_vanish().h),
                                                                            double(get_grid_vanish().v)}));
    EXPECT_EQ(Zantiq::Orvella::Tools::g_Tool().number(), kPerspectiveGridTool);
    on->click();
    EXPECT_FALSE(get_perspective_grid_on());
    EXPECT_FALSE(on->isChecked());
    // The vanishing point typed in: whole pixels, beyond 16 bits held to the range.
    const QList<QLineEdit*> vanish = bar->findChildren<QLineEdit*>(QStringLiteral("perspective-grid-vanish"));
    ASSERT_EQ(vanish.size(), 2) << "x and y";
    vanish[0]->setText(QStringLiteral("70000"));
    emit vanish[0]->editingFinished();
    vanish[1]->setText(QStringLiteral("-12.75"));
    emit vanish[1]->editingFinished();
    EXPECT_EQ(get_grid_vanish().h, 32767);
    EXPECT_EQ(get_grid_vanish().v, -12);
    EXPECT_EQ(vanish[0]->text(), QStringLiteral("32767"));
    EXPECT_EQ(vanish[1]->text(), QStringLiteral("-12"));
    vanish[1]->setText(QStringLiteral("far"));
    emit vanish[1]->editingFinished();
    EXPECT_EQ(vanish[1]->text(), QStringLiteral("-12")) << "no number: the point shown again";
    // The grid switched elsewhere shows in the box.
    set_perspective_grid_on(true);
    EXPECT_TRUE(on->isChecked());
    toggle_grid();
    EXPECT_FALSE(get_perspective_grid_on());
    EXPECT_FALSE(on->isChecked());
    Zantiq::Orvella::Tools::set_tool(1);
}

TEST_F(PerspectiveGuidesWindow, SourcesSetTheShownDocumentUpAndItsFileKeepsThem) {
    auto* enabled = GuideSource<bool>("perspectiveguides-enabled");
    auto* points = GuideSource<int>("PropertyBar-PerspectiveGuides-NumPoints");
    auto* on = GuideSource<bool>("PropertyBar-PerspectiveGuides-VP1_Enable");
    auto* x = GuideSource<float>("PropertyBar-PerspectiveGuides-VP1_X");
    auto* y = GuideSource<float>("PropertyBar-PerspectiveGuides-VP1_Y");
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(points, nullptr);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    ASSERT_FALSE(document->perspective_guides.in_use);

    enabled->setValue(true, nullptr);
    points->setValue(1, nullptr);
    on->setValue(true, nullptr);
    x->setValue(0.25f, nullptr);
    y->setValue(0.5f, nullptr);
    const Picture::PerspectiveGuidesData& p = document->perspective_guides;
    EXPECT_TRUE(p.in_use);
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.num_points, 1);
    EXPECT_TRUE(p.points[0].enable);
    EXPECT_EQ(p.points[0].position.x, 100 * 0x10000);
    EXPECT_EQ(p.points[0].position.y, 150 * 0x10000);

    // 1e6 widths lie beyond the 16.16 range: refused, said, and the point stays.
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* before = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    x->setValue(1e6f, nullptr);
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(before);
    EXPECT_EQ(p.points[0].position.x, 100 * 0x10000);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("beyond what the guides can hold"), std::string::npos) << alerts.shown[0];

    // Switched off, the set-up guides are saved all the same, and open again.
    enabled->setValue(false, nullptr);
    EXPECT_FALSE(p.enabled);
    const std::string saved = scratch.path() + "/guides.rif";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    ASSERT_EQ(shell->handle({"open", saved}), "");
    const Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, document);
    EXPECT_TRUE(opened->perspective_guides.in_use);
    EXPECT_FALSE(opened->perspective_guides.enabled);
    EXPECT_EQ(opened->perspective_guides.num_points, 1);
    EXPECT_EQ(opened->perspective_guides.points[0].position.x, 100 * 0x10000);
    EXPECT_EQ(opened->perspective_guides.points[0].position.y, 150 * 0x10000);
}

TEST_F(PerspectiveGuidesWindow, ColourSelectorsKeepTheirStartingColours) {
    auto* id = GuideSource<std::wstring>("perspective-grid-primary-color-id");
    auto* primary = GuideSource<unsigned int>("PropertyBar-PerspectiveGuides-PrimaryLineColor");
    auto* horizon = GuideSource<unsigned int>("PropertyBar-PerspectiveGuides-HorizonLineColor");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(horizon, nullptr);
    // The id names the colour set's selected swatch when a set is current.
    const Zantiq::Orvella::Content::ColorSetLibrary* set = Zantiq::Orvella::Content::ColorSetLibrary::Current();
    EXPECT_EQ(id->getValue().empty(), set == nullptr);
    EXPECT_EQ(primary->getValue(), 0x00FF00u);
    EXPECT_EQ(horizon->getValue(), 0xC02020u);
}

} // namespace
} // namespace perspective_guides_window_test
