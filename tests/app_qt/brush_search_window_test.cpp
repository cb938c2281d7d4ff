// The brush search and the dynamic speckle presets in the started program:
// Window > Brush Search shows the search, words typed in its field list the
// variants whose metadata holds them, choosing one makes it the brush;
// Window > Dynamic Stamp shows the speckle settings, and choosing a preset
// sets them.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushlib/brush_library_state.h"
#include "support/session_text.h"

#include "support/current_brush.h"
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>

namespace {

using WellWindow = window_test::WindowTest;

TEST_F(WellWindow, TheBrushSearchFindsAndChoosesAVariant) {
    // Offered in the Window menu, beside the brush selector, and shown by it.
    QDockWidget* dock = window().palette("Search");
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(window().action("MenuWindow|Search"), nullptr);
    EXPECT_TRUE(enabled("MenuWindow|Search"));
    if (!dock->isHidden()) Menu("MenuWindow|Search");
    ASSERT_TRUE(dock->isHidden());
    Menu("MenuWindow|Search");
    ASSERT_FALSE(dock->isHidden());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Brush Search"));
    auto* field = dock->findChild<QLineEdit*>(QStringLiteral("searchcontroller.querystring"));
    auto* results = dock->findChild<QListWidget*>(QStringLiteral("searchcontroller.searchresults"));
    ASSERT_TRUE(field && results);

    field->setText(QStringLiteral("PENCIL"));
    QStringList shown;
    for (int row = 0; row < results->count(); ++row) shown << results->item(row)->text();
    ASSERT_EQ(shown, (QStringList{QStringLiteral("Grainy Pencil (Pencils)"), QStringLiteral("Soft Pencil (Pencils)"),
                                  QStringLiteral("Pencil (Sketch Pad)")}));
    EXPECT_FALSE(results->item(0)->icon().isNull()) << "the category's icon";
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        results->setCurrentRow(1);
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("Soft Pencil"), std::string::npos) << "the switch is recorded:\n" << recorded;
    EXPECT_EQ(Zantiq::Orvella::BrushLib::State().installed_category, L"Pencils");
    EXPECT_EQ(Zantiq::Orvella::BrushLib::State().installed_variant, L"Soft Pencil");

    // Accents and case do not count; words that no brush holds list nothing.
    field->setText(QStringLiteral("Sôft?PÉNCIL cover"));
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), QStringLiteral("Soft Pencil (Pencils)"));
    field->setText(QStringLiteral("no-brush-says-this"));
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), QStringLiteral("No brushes found"));
}

TEST_F(WellWindow, ADynamicSpecklePresetSetsTheSpeckles) {
    QDockWidget* dock = window().palette("DynamicStamp");
    ASSERT_NE(dock, nullptr);
    if (dock->isHidden()) Menu("Panel|DynamicStamp");
    ASSERT_FALSE(dock->isHidden());
    auto* presets = dock->findChild<QComboBox*>(QStringLiteral("dynamic-speckle-settings-preset"));
    ASSERT_NE(presets, nullptr);
    ASSERT_GE(presets->count(), 2);
    EXPECT_EQ(presets->itemText(1), QStringLiteral("Soft Clumps"));
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        presets->setCurrentIndex(1);
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("ds_speckle_thickness"), std::string::npos) << recorded;
    EXPECT_FLOAT_EQ(active_brush().bdef.dynamic_stamp_speckle_thickness, 0.6f);
    EXPECT_FLOAT_EQ(active_brush().bdef.dynamic_stamp_speckle_thickness_clumpiness, 0.8f);
    EXPECT_EQ(active_brush().bdef.dynamic_stamp_speckle_hard_edge, 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.scale_size, 1.0f);
}

} // namespace
