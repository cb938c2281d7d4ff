// Window > Dynamic Brush Properties in the window: the Brush Controls palette
// opens with the panels of the current variant, another variant brings its
// own panels, the palette's close button turns the switch off without
// touching the panels, and the item opens the same panels again.
#include "brushlib/current_variant.h"
#include "brushparams/property_panels.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"

#include "brush_menu_window_fixture.h"

#include <QDockWidget>
#include <QLabel>
#include <QPushButton>

#include <string>

namespace brush_panels_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using brush_menu_window_test::BrushMenuOnScreen;

constexpr const char* kToggle = "Palette|DynamicBrushProperties";

bool Switch(const std::string& name) {
    const auto* source = dynamic_cast<const Orvella::DataBinding::TypedDataSource<bool>*>(
        Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
    EXPECT_NE(source, nullptr) << name;
    return source != nullptr && source->getValue();
}
bool PanelShown(const char* name) { return Switch(std::string("BDPanel|") + name + " shown"); }

TEST_F(BrushMenuOnScreen, DynamicBrushPropertiesShowsTheVariantsPanelsAndFollowsTheCloseButton) {
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Basic Round", L"Round"));
    QDockWidget* dock = window().palette("BrushControls");
    ASSERT_NE(dock, nullptr);
    ASSERT_FALSE(Switch("toggle-brush-dynamic-properties"));
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(Checked(kToggle));

    window().runMenuItem(kToggle);
    EXPECT_TRUE(Switch("toggle-brush-dynamic-properties"));
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(Checked(kToggle));
    for (const char* always : {"Size", "Spacing", "DabPreview", "StrokePreview", "Opacity"})
        EXPECT_TRUE(PanelShown(always)) << always;
    for (const char* never : {"General", "BrushCalibration", "Mouse", "Damping", "Cloning", "Rake", "Liquid Ink"})
        EXPECT_FALSE(PanelShown(never)) << never;
    bool sizeLabel = false;
    for (QLabel* label : dock->findChildren<QLabel*>()) sizeLabel |= label->text() == "Size" && label->isVisible();
    EXPECT_TRUE(sizeLabel) << "the Size panel shows in the palette";

    // A rake brush brings the Rake panel; liquid ink drops Opacity for its own.
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Bristle Oils", L"Rake"));
    EXPECT_TRUE(PanelShown("Rake"));
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Liquid Ink", L"Smooth Ink"));
    EXPECT_FALSE(PanelShown("Rake"));
    EXPECT_TRUE(PanelShown("Liquid Ink"));
    EXPECT_FALSE(PanelShown("Opacity"));
    bool inkButton = false;
    for (QPushButton* button : dock->findChildren<QPushButton*>()) inkButton |= button->text() == "Liquid Ink" && button->isVisible();
    EXPECT_TRUE(inkButton) << "the liquid ink panel opens its palette from its button";

    // The close button turns the switch off and leaves the panels listed.
    dock->close();
    EXPECT_FALSE(Switch("toggle-brush-dynamic-properties"));
    EXPECT_FALSE(Checked(kToggle));
    EXPECT_TRUE(PanelShown("Liquid Ink"));
    window().runMenuItem(kToggle);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(PanelShown("Liquid Ink"));
    EXPECT_TRUE(Checked(kToggle));

    // Off again: the palette closes.
    window().runMenuItem(kToggle);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(Switch("toggle-brush-dynamic-properties"));
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Basic Round", L"Round"));
    // A brush change with the switch off hides the panels listed before.
    EXPECT_FALSE(PanelShown("Liquid Ink"));
    EXPECT_FALSE(PanelShown("Size"));
}

} // namespace
} // namespace brush_panels_window_test
