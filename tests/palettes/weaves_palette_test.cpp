// The weaves panel: its sources before it is bound, the repeat size and
// fibre switch setters (the switch showing the current weaving's fibres), the pick of an id, the fibre switch reaching the
// current weaving, the library's selection taken at start, the panel left
// unbound without the weave library, and the weave code's calls reaching it
// through the forwarders the palettes register.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/paper.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "palettes/weaves_palette.h"
#include "support/test_support.h"

#include "palette_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace weaves_palette_test {
namespace {

using namespace Zantiq::Orvella::Content;
using Zantiq::Orvella::Palettes::WeavesPalette;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;
using palette_test::Features;
using palette_test::Notices;
using palette_test::registered_source;

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

void MakeWeave(Weave& item, const char* threading, const char* warp, const char* treadling, const char* weft,
               int16_t renderType) {
    weaving w;
    w.set_texts(threading, warp, treadling, weft);
    w.render_type = renderType;
    w.warp_thickness = w.weft_thickness = 2;
    w.warp_spacing = w.weft_spacing = 1;
    w.expand_texts();
    ASSERT_TRUE(item.FromWeaving(&w));
}

// The panel made afresh for each test and gone after it.
class WeavesPanel : public ::testing::Test {
protected:
    void SetUp() override { WeavesPalette::Discard(); }
    void TearDown() override { WeavesPalette::Discard(); }
    static WeavesPalette& Panel() { return *WeavesPalette::instance(); }
};

TEST_F(WeavesPanel, BeforeInitializeItHoldsItsFirstValuesAndStillAnnouncesThePreview) {
    WeavesPalette& panel = Panel();
    EXPECT_EQ(registered_source<std::wstring>("selected-weave-id")->getValue(), L"");
    EXPECT_EQ(registered_source<std::wstring>("selected-weave-name")->getValue(), L"");
    EXPECT_EQ(registered_source<short>("weaving-fiber-type")->getValue(), 0);
    EXPECT_EQ(registered_source<unsigned>("selected-weave-width")->getValue(), 0u);
    EXPECT_EQ(registered_source<unsigned>("selected-weave-height")->getValue(), 0u);
    auto* preview = registered_source<Zantiq::Orvella::Platform::ImageBuffer*>("selected-weave-preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getValue(), &panel.mPreviewImage);
    EXPECT_EQ(panel.mPreviewImage.pixels, nullptr);
    Notices heard(preview);
    panel.needUpdatePreview();
    EXPECT_EQ(heard.heard, 1);
    panel.updateSelectors(nullptr);
    EXPECT_EQ(panel.mSelectedId.getValue(), L"");
}

TEST_F(WeavesPanel, TheRepeatSizeIsStoredAsItsAbsoluteValueAndAnnouncedOnlyWhenItChanges) {
    WeavesPalette& panel = Panel();
    Notices width(&panel.mDisplayWidth), height(&panel.mDisplayHeight);
    struct Case {
        bool isWidth;
        int value;
        unsigned stored;
        int widthHeard, heightHeard;
    } cases[] = {
        {true, -96, 96, 1, 0},
        {true, 96, 96, 1, 0},
        {false, 0, 0, 1, 0},
        {false, 40, 40, 1, 1},
        {false, -40, 40, 1, 1},
    };
    for (const Case& c : cases) {
        if (c.isWidth)
            panel.setDisplayWidth(c.value);
        else
            panel.setDisplayHeight(c.value);
        EXPECT_EQ(c.isWidth ? panel.mDisplayWidth.getValue() : panel.mDisplayHeight.getValue(), c.stored) << c.value;
        EXPECT_EQ(width.heard, c.widthHeard) << c.value;
        EXPECT_EQ(height.heard, c.heightHeard) << c.value;
    }
}

// A program folder with one weave library: a flat plain weave, a shaded
// twill, and a paper library item id that is not a weave.
class WeaveLibraryPanel : public WeavesPanel {
protected:
    void SetUp() override {
        WeavesPanel::SetUp();
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.folder("data") + "/")},
                                     kResetNone),
                  0);
        const std::wstring folder = Wide(scratch.folder("app/Resources/Weaves/Shipped") + "/");
        Weave plain(L"plain"), twill(L"twill");
        MakeWeave(plain, "12->40", "K->40", "12->40", "W->40", kWeaveFlat);
        MakeWeave(twill, "1-4->40", "R->40", "1-4->40", "Y->40", kWeaveShaded);
        for (Weave* w : {&plain, &twill}) w->Save(folder, L"Default.weave");
        ASSERT_TRUE(WeaveLibrary::OpenAll(L"Shipped"));
        features.on.insert(WeaveLibraryTraits::kFeature);
    }
    void TearDown() override {
        WeavesPanel::TearDown();
        WeaveLibrary::Finalize();
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
    }
    Weave* Item(const wchar_t* key) { return dynamic_cast<Weave*>(WeaveLibrary::Current()->GetItem(key)); }
    static bool AllWhite(const Zantiq::Orvella::Platform::ImageBuffer& image) {
        for (unsigned long i = 0; i < image.width * image.height; ++i)
            if (image.pixels[i] != 0xFFFFFFFFu) return false;
        return true;
    }

    ScratchFolder scratch{"orvella-weave-panel-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    Features features;
};

TEST_F(WeaveLibraryPanel, InitializeShowsTheSelectedWeaveItsRepeatAndItsPicture) {
    WeavesPalette& panel = Panel();
    panel.Initialize();
    LibraryItem* selected = WeaveLibrary::Current()->GetSelected(true);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(panel.mSelectedId.getValue(), selected->GetUniqueId());
    EXPECT_EQ(panel.mSelectedName.getValue(), selected->GetDisplayName());
    ASSERT_NE(weaving::instance(), nullptr);
    const WeaveGlobals& g = WeaveGlobals::instance();
    EXPECT_EQ(panel.mDisplayWidth.getValue(), unsigned(g.cell_width * weaving::instance()->threading_length));
    EXPECT_EQ(panel.mDisplayHeight.getValue(), unsigned(g.cell_height * weaving::instance()->treadling_length));
    EXPECT_GT(panel.mDisplayWidth.getValue(), 0u);
    ASSERT_EQ(panel.mPreviewImage.width, 128u);
    ASSERT_EQ(panel.mPreviewImage.height, 128u);
    EXPECT_FALSE(AllWhite(panel.mPreviewImage));
    // Every pixel is opaque in the buffer's byte order.
    for (unsigned long i = 0; i < 128 * 128; ++i) ASSERT_EQ(panel.mPreviewImage.pixels[i] >> 24, 0xFFu) << i;
}

TEST_F(WeaveLibraryPanel, AnIdWrittenIntoThePanelInstallsThatWeaveAndOthersChangeNothing) {
    WeavesPalette& panel = Panel();
    panel.Initialize();
    Weave* twill = Item(L"twill");
    ASSERT_NE(twill, nullptr);
    panel.mSelectedId.setValue(twill->GetUniqueId(), nullptr);
    EXPECT_EQ(WeaveGlobals::instance().installed_item_id, twill->GetUniqueId());
    EXPECT_EQ(std::string(weaving::instance()->name), "twill");
    EXPECT_EQ(panel.mSelectedName.getValue(), twill->GetDisplayName());
    // An id no library knows, and the id of another type's item, leave the
    // weave and its name.
    for (const std::wstring& id : {std::wstring(L"weave-library-list|Nowhere|nothing"),
                                   std::wstring(L"paper-library-list|Shipped|plain")}) {
        panel.mSelectedId.setValue(id, nullptr);
        EXPECT_EQ(WeaveGlobals::instance().installed_item_id, twill->GetUniqueId());
        EXPECT_EQ(panel.mSelectedName.getValue(), twill->GetDisplayName());
    }
}

TEST_F(WeaveLibraryPanel, TheFibreSwitchSetsTheWeavingsFibreTypeAndEveryCallRendersThePreview) {
    // A shaded weave current before the panel is bound stays shaded, and the
    // switch shows it.
    Weave* twill = Item(L"twill");
    WeaveLibrary::Current()->Select(twill, false);
    ASSERT_EQ(weaving::instance()->render_type, kWeaveShaded);
    WeavesPalette& panel = Panel();
    panel.Initialize();
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
    EXPECT_EQ(panel.mFiberType.getValue(), 1);
    // A flat weave picked in the panel shows flat.
    panel.mSelectedId.setValue(Item(L"plain")->GetUniqueId(), nullptr);
    EXPECT_EQ(panel.mFiberType.getValue(), 0);
    ASSERT_EQ(weaving::instance()->render_type, kWeaveFlat);
    // The palette writing any nonzero value shades the fibres.
    panel.mFiberType.setValue(5, nullptr);
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
    panel.mFiberType.setValue(0, nullptr);
    EXPECT_EQ(weaving::instance()->render_type, kWeaveFlat);
    Notices switched(&panel.mFiberType), preview(&panel.mPreview);
    // Every call renders: a changed type may render once more through the
    // weave code's own refresh of the panel.
    panel.setFiberType(1);
    const int afterChange = preview.heard;
    EXPECT_GE(afterChange, 1);
    panel.setFiberType(1);
    EXPECT_EQ(switched.heard, 1);
    EXPECT_EQ(preview.heard, afterChange + 1);
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
}

TEST_F(WeaveLibraryPanel, WithoutTheWeaveLibraryThePanelStaysWhiteAndUnbound) {
    features.on.clear();
    WeavesPalette& panel = Panel();
    panel.Initialize();
    ASSERT_EQ(panel.mPreviewImage.width, 128u);
    EXPECT_TRUE(AllWhite(panel.mPreviewImage));
    EXPECT_EQ(panel.mSelectedId.getValue(), L"");
    Weave* twill = Item(L"twill");
    panel.mSelectedId.setValue(twill->GetUniqueId(), nullptr);
    EXPECT_EQ(panel.mSelectedName.getValue(), L"");
    EXPECT_NE(WeaveGlobals::instance().installed_item_id, twill->GetUniqueId());
}

// The weave code's calls as the controls registered before the panel hear them.
struct EarlierControls : IWeaveControls, IWeaveEditorHost {
    void previewChanged() override { lines.push_back("preview"); }
    void setDisplaySize(int32_t width, int32_t height) override {
        lines.push_back("size " + std::to_string(width) + " " + std::to_string(height));
    }
    void setPanelFiberType(int type) override { lines.push_back("fibre " + std::to_string(type)); }
    void markSelectedWeave() override { lines.push_back("mark"); }
    std::vector<std::string> lines;
};

TEST_F(WeaveLibraryPanel, TheWeaveCodeReachesThePanelAndTheControlsRegisteredBefore) {
    EarlierControls earlier;
    ScopedSlot<Registered<IWeaveControls>> controlsSlot{&earlier};
    ScopedSlot<Registered<IWeaveEditorHost>> hostSlot{&earlier};
    ScopedSlot<Registered<IContentPanels>> panelsSlot{nullptr};
    Zantiq::Orvella::Palettes::ConnectWeavesPalette();
    WeavesPalette& panel = Panel();
    panel.Initialize();
    Notices preview(&panel.mPreview);
    earlier.lines.clear();

    // Installing a weave from its library: preview, size and selected id.
    Weave* twill = Item(L"twill");
    WeaveLibrary::Current()->Select(twill, false);
    EXPECT_EQ(panel.mSelectedId.getValue(), twill->GetUniqueId());
    EXPECT_EQ(panel.mSelectedName.getValue(), twill->GetDisplayName());
    EXPECT_GE(preview.heard, 1);
    const std::string size = "size " + std::to_string(panel.mDisplayWidth.getValue()) + " " +
                             std::to_string(panel.mDisplayHeight.getValue());
    EXPECT_NE(std::find(earlier.lines.begin(), earlier.lines.end(), size), earlier.lines.end());
    EXPECT_NE(std::find(earlier.lines.begin(), earlier.lines.end(), "preview"), earlier.lines.end());

    // The fibre-type command sets the switch, which shades the weaving.
    fiber_type_changeproc(true);
    EXPECT_EQ(panel.mFiberType.getValue(), 1);
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
    EXPECT_NE(std::find(earlier.lines.begin(), earlier.lines.end(), "fibre 1"), earlier.lines.end());

    // After a save the library's selection becomes the selected id.
    Weave* plain = Item(L"plain");
    WeaveLibrary::Current()->Select(plain, false);
    panel.mSelectedId.setValue(L"", nullptr);
    WeaveEditorHost().markSelectedWeave();
    EXPECT_EQ(panel.mSelectedId.getValue(), plain->GetUniqueId());
    EXPECT_EQ(earlier.lines.back(), "mark");
}

} // namespace
} // namespace weaves_palette_test
