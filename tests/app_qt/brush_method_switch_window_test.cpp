// The method of a brush in the window as a painter changes it (Window >
// General, Method and Subcategory) and then picks other variants: each
// variant shows and paints with its own method, the brush bar follows it,
// the variant the method was changed on keeps it, a variant that takes no
// method has its method popups off, and a variant that cannot be made live
// leaves the Brush Selector on the variant that paints.
#include "window_fixture.h"

#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/current_variant.h"
#include "color/current_color.h"
#include "palettes/brush_context_bar.h"

#include <QComboBox>
#include <QDockWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/current_brush.h"

namespace brush_method_switch_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using window_test::WindowTest;

class BrushMethodSwitch : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        QDockWidget* dock = window().palette("DabTypes");
        ASSERT_NE(dock, nullptr);
        if (dock->isHidden()) Menu("Panel|General");
        methods = dock->findChild<QComboBox*>(QStringLiteral("brush-methods"));
        subMethods = dock->findChild<QComboBox*>(QStringLiteral("brush-submethods"));
        ASSERT_TRUE(methods && subMethods);
    }
    void Pick(QComboBox* box, const char* text) {
        const int row = box->findText(QString::fromLatin1(text));
        ASSERT_GE(row, 0) << text;
        box->setCurrentIndex(row);
        Q_EMIT box->activated(row);
        screen_check::Settle();
    }
    void Go(const wchar_t* category, const wchar_t* variant) {
        (void)Orvella::BrushLib::goto_brush_by_key(category, variant);
        screen_check::Settle();
    }
    std::string Shown() { return (methods->currentText() + " / " + subMethods->currentText()).toStdString(); }
    QComboBox* methods = nullptr;
    QComboBox* subMethods = nullptr;
};

TEST_F(BrushMethodSwitch, EachVariantShowsAndPaintsWithItsOwnMethod) {
    NewDocumentInView(200, 120);
    ASSERT_FALSE(HasFatalFailure());
    Go(L"Basic Round", L"Round");
    ASSERT_EQ(Shown(), "Cover / Soft Cover");
    Pick(methods, "Plug-in");
    Pick(subMethods, "Hue Brush");
    ASSERT_EQ(Shown(), "Plug-in / Hue Brush");
    ASSERT_GE(active_brush().bdef.pen_type, 100);
    EXPECT_EQ(Orvella::Palettes::BrushBarSectionLayout("cs_brush_dynamic"), "PropertyBars/Brushes/jitter.xml");

    // The next variant: its own method in the popups, in the bar and on paper.
    Go(L"Basic Round", L"Large Round");
    EXPECT_EQ(Shown(), "Cover / Soft Cover") << "the method of the variant before";
    EXPECT_EQ(active_brush().bdef.pen_type, 2);
    EXPECT_EQ(Orvella::Palettes::BrushBarSectionLayout("cs_brush_dynamic"),
              "PropertyBars/Brushes/resat_bleed_jitter.xml");
    Orvella::Color::CurrentColor::instance().set_color_rgb(0x000000FFu, true);
    ViewAtActualPixelsInFocus();
    Stroke({-60, 0}, {60, 0});
    screen_check::Settle();
    const uint32_t middle = DocumentPixel(100, 60);
    EXPECT_EQ(middle & 0xFFu, 0xFFu) << std::hex << middle;
    EXPECT_LT(middle >> 16 & 0xFFu, 0x40u) << std::hex << middle << ": blue paint, not a change of hue";
    EXPECT_LT(middle >> 8 & 0xFFu, 0x40u) << std::hex << middle;

    // The variant the method was changed on keeps it.
    Go(L"Basic Round", L"Round");
    EXPECT_EQ(Shown(), "Plug-in / Hue Brush");
    EXPECT_GE(active_brush().bdef.pen_type, 100);
    Pick(methods, "Cover");
    Pick(subMethods, "Soft Cover");
    Go(L"Basic Round", L"Large Round");
}

TEST_F(BrushMethodSwitch, AVariantThatTakesNoMethodHasItsMethodPopupsOff) {
    Go(L"Blenders", L"Flat Blender");
    EXPECT_FALSE(active_brush().bdef.uses_methods());
    EXPECT_FALSE(methods->isEnabled());
    EXPECT_FALSE(subMethods->isEnabled());
    Go(L"Basic Round", L"Round");
    EXPECT_TRUE(methods->isEnabled());
    EXPECT_TRUE(subMethods->isEnabled());
}

TEST_F(BrushMethodSwitch, AVariantThatCannotBeMadeLiveLeavesTheSelectorOnTheBrushThatPaints) {
    namespace BL = Orvella::BrushLib;
    Go(L"Basic Round", L"Round");
    // A changed copy of Large Round whose plug-in method names no plug-in,
    // as an older program wrote them.
    std::wstring shipped, cached;
    ASSERT_TRUE(BL::compute_library_variant_file_path(BL::GetCurrentBrushLibraryName(), L"Basic Round", L"Large Round",
                                                      L"", L".xml", shipped, BL::kApplicationDomain));
    ASSERT_TRUE(BL::compute_library_variant_file_path(BL::GetCurrentBrushLibraryName(), L"Basic Round", L"Large Round",
                                                      L"c_", L".xml", cached, BL::kUserDomain));
    std::stringstream text;
    text << std::ifstream(std::filesystem::path(shipped)).rdbuf();
    std::string xml = text.str();
    const std::string method = "pen-type=\"Opacity\"";
    ASSERT_NE(xml.find(method), std::string::npos);
    xml.replace(xml.find(method), method.size(), "pen-type=\"Plugin-3\"");
    std::filesystem::create_directories(std::filesystem::path(cached).parent_path());
    std::ofstream(std::filesystem::path(cached)) << xml;

    Go(L"Basic Round", L"Large Round");
    EXPECT_EQ(BL::get_selected_variant_key(), L"Round") << "the selector shows the brush that paints";
    EXPECT_EQ(BL::CurrentBrushSelection::getCategoryKey(), L"Basic Round");
    EXPECT_EQ(active_brush().bdef.pen_type, 2);
    std::filesystem::remove(std::filesystem::path(cached));
}

} // namespace
} // namespace brush_method_switch_window_test
