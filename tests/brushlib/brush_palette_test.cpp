// The brush selector palette's program side: the switches, the preview
// pictures of the variant under the pointer, the online button; and what a
// variant switch and a save hand on: the pressure response, the search
// metadata and the previews.
#include "brushlib/brush_palette.h"
#include "brushlib/brush_services.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/category_data.h"
#include "brushlib/variant_header.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib_fixture.h"
#include "databinding/item_preview_event.h"
#include "platform/services/app_services.h"
#include "script/spooler.h"

#include "support/current_brush.h"
#include <filesystem>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushlib_test {

using Zantiq::Orvella::DataBinding::LibraryItemPreviewEventArgs;

// Counts the changes of a boolean source.
class ChangeCounter : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++changes; }
    int changes = 0;
};

class PaletteLibrary : public BrushLibraryTest {
protected:
    void SetUp() override {
        BrushLibraryTest::SetUp();
        StartContents();
        AppFile("Lib/Alpha.jpg", "alpha icon");
        AppFile("Lib/Alpha/One.xml", VariantText(5));
        AppFile("Lib/Alpha/One.stk", "app stroke");
        AppFile("Lib/Alpha/One.nib", "app dab");
        AppFile("Lib/Alpha/Two.xml", VariantText(7));
        AppFile("Lib/Alpha/Two.stk", "app stroke two");
        ASSERT_TRUE(open_brush_library(L"Lib", false));
    }
    // Fires the palette's hover event as the palette does, by its name.
    void Hover(const std::wstring& id) {
        Zantiq::Orvella::DataBinding::IEventResponder* responder = _AppServices()->findEvent("onBrushPreviewVariant");
        ASSERT_NE(responder, nullptr);
        const LibraryItemPreviewEventArgs arguments(id);
        responder->onEvent(nullptr, nullptr, &arguments);
    }
    std::wstring VariantId(const std::wstring& key) {
        BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
        LibraryItem* item = variants ? variants->GetItem(key) : nullptr;
        return item ? item->GetUniqueId() : std::wstring();
    }
    BrushPaletteController& palette() { return *state.palette; }
};

TEST_F(PaletteLibrary, HoveringAVariantShowsItsPreviewFiles) {
    const std::string app = appResources + "/Brushes/Lib/Alpha/";
    Hover(VariantId(L"One"));
    EXPECT_EQ(U(palette().hoverStrokePreview.getValue()), app + "One.stk");
    EXPECT_EQ(U(palette().hoverDabPreview.getValue()), app + "One.nib");
    // Without a dab preview the last one stays.
    Hover(VariantId(L"Two"));
    EXPECT_EQ(U(palette().hoverStrokePreview.getValue()), app + "Two.stk");
    EXPECT_EQ(U(palette().hoverDabPreview.getValue()), app + "One.nib");
    // The user's files come first.
    UserFile("Lib/Alpha/One.stk", "user stroke");
    UserFile("Lib/Alpha/One.nib", "user dab");
    Hover(VariantId(L"One"));
    EXPECT_EQ(U(palette().hoverStrokePreview.getValue()), userBrushes + "Lib/Alpha/One.stk");
    EXPECT_EQ(U(palette().hoverDabPreview.getValue()), userBrushes + "Lib/Alpha/One.nib");
    // A category, an unknown id and other arguments change nothing.
    const std::wstring stroke = palette().hoverStrokePreview.getValue();
    LibraryItem* category = state.categories.GetCurrent()->GetItem(L"Alpha");
    ASSERT_NE(category, nullptr);
    Hover(category->GetUniqueId());
    Hover(L"brush-variants|Lib|Alpha|Nothing");
    Hover(L"");
    const Zantiq::Orvella::DataBinding::PropertyChangedEventArgs other("selection");
    palette().onHoverPreview(nullptr, &other);
    EXPECT_EQ(palette().hoverStrokePreview.getValue(), stroke);

    // With another variant chosen, an unknown id still leaves the pictures
    // of the variant last under the pointer: not the chosen one's.
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
    ASSERT_NE(variants, nullptr);
    ASSERT_NE(variants->Select(variants->GetItem(L"Two"), true), nullptr);
    Hover(VariantId(L"One"));
    const std::wstring one = palette().hoverStrokePreview.getValue();
    Hover(L"brush-variants|Lib|Alpha|Nothing");
    EXPECT_EQ(palette().hoverStrokePreview.getValue(), one);
}

TEST_F(PaletteLibrary, SwitchesNotifyEveryListenerAndTheButtonOpensTheWelcomeTab) {
    ChangeCounter counter;
    palette().showBrushPreview.registerForChangeNotifications(&counter, false);
    EXPECT_TRUE(IsBrushVariantPreviewVisible());
    ToggleBrushVariantPreview();
    EXPECT_FALSE(IsBrushVariantPreviewVisible());
    ToggleBrushVariantPreview();
    EXPECT_TRUE(IsBrushVariantPreviewVisible());
    EXPECT_EQ(counter.changes, 2);
    palette().showBrushPreview.unregisterForChangeNotifications(&counter);
    EXPECT_TRUE(IsFindBrushesOnlineVisible());
    ToggleFindBrushesOnline();
    EXPECT_FALSE(IsFindBrushesOnlineVisible());
    EXPECT_FALSE(ShowFindBrushesOnlineIfInternetAccess());
    SetShowFindBrushesOnlineIfInternetAccess(true);
    EXPECT_TRUE(ShowFindBrushesOnlineIfInternetAccess());
    Zantiq::Orvella::DataBinding::IEventResponder* online = _AppServices()->findEvent("on-find-brushes-online");
    ASSERT_NE(online, nullptr);
    online->onEvent(nullptr, nullptr, nullptr);
    EXPECT_EQ(host.welcomeTabs, std::vector<int>{1});
}

TEST(BrushPressure, AVariantWithBrushTrackingBringsItsOwnResponse) {
    BrushDef::BrushDefinition b;
    int32_t scale = 0, power = 0;
    b.use_brush_tracking = 0;
    pressure_response(b, scale, power);
    EXPECT_EQ(scale, Zantiq::Orvella::Script::SpoolerHost().PressureScale());
    EXPECT_EQ(power, Zantiq::Orvella::Script::SpoolerHost().PressurePower());
    b.use_brush_tracking = 1;
    b.brush_tracking_pscale = 1.25f;
    b.brush_tracking_ppower = 2.0f;
    pressure_response(b, scale, power);
    EXPECT_EQ(scale, 81920);
    EXPECT_EQ(power, 131072);
    // Values from a file that do not fit are held to the range.
    b.brush_tracking_pscale = 1e30f;
    b.brush_tracking_ppower = -1e30f;
    pressure_response(b, scale, power);
    EXPECT_EQ(scale, INT32_MAX);
    EXPECT_EQ(power, INT32_MIN);
}

// Keeps what the search index and the preview writer were asked.
class RecordingIndex : public IBrushSearchIndex {
public:
    bool writeVariantMetadata(const std::wstring& file, const std::wstring& output) override {
        files.push_back(U(file) + "|" + U(output));
        return succeed;
    }
    void writeInstalledLibraryMetadata() override { ++libraries; }
    std::vector<std::string> files;
    int libraries = 0;
    bool succeed = true;
};

TEST_F(PaletteLibrary, SavesWriteTheSearchMetadataOfWhatTheyWrote) {
    RecordingIndex index;
    orvella_test::ScopedSlot<Registered<IBrushSearchIndex>> slot{&index};
    UserFile("Lib/Alpha/Mine.txt", "old metadata");
    UserFile("Lib/Alpha/c_Mine.txt", "old cached metadata");
    ASSERT_TRUE(save_variant(L"Alpha", L"Mine", false, false, false));
    ASSERT_FALSE(index.files.empty());
    EXPECT_EQ(index.files.front(), userBrushes + "Lib/Alpha/Mine.xml|");
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Lib/Alpha/c_Mine.txt"));
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Lib/Alpha/Mine.txt"));
    // Metadata that cannot be written fails the save; the variant stays written.
    index.succeed = false;
    EXPECT_FALSE(save_variant(L"Alpha", L"Other", false, false, false));
    EXPECT_TRUE(std::filesystem::exists(userBrushes + "Lib/Alpha/Other.xml"));
    // The cached copy of an edited variant gets its own metadata.
    index.succeed = true;
    index.files.clear();
    active_brush().bdef.opacity = 0.25f;
    update_brush_cache(false);
    ASSERT_EQ(index.files.size(), 1u);
    EXPECT_NE(index.files.front().find("/c_"), std::string::npos) << index.files.front();
}

TEST_F(BrushLibraryTest, AFirstOpenedLibraryEntersTheSearchOnce) {
    StartContents();
    AppFile("Lib/Alpha.jpg", "alpha icon");
    AppFile("Lib/Alpha/One.xml", VariantText(5));
    RecordingIndex index;
    orvella_test::ScopedSlot<Registered<IBrushSearchIndex>> slot{&index};
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    EXPECT_EQ(index.libraries, 1);
}

} // namespace brushlib_test

namespace brushlib_test {

// Keeps the variants whose cached metadata was written again.
class CachedMetadataIndex : public IBrushSearchIndex {
public:
    bool writeCachedVariantMetadata(const std::wstring& category, const std::wstring& variant) override {
        written.push_back(U(category) + "/" + U(variant));
        return true;
    }
    std::vector<std::string> written;
};

TEST_F(PaletteLibrary, RestoringACategoryRewritesTheMetadataOfRenamedVariantsOnly) {
    CachedMetadataIndex index;
    orvella_test::ScopedSlot<Registered<IBrushSearchIndex>> slot{&index};
    for (const char* file : {"c_One.xml", "c_One.txt", "c_Two.xml", "c_Two.txt"}) UserFile(std::string("Lib/Alpha/") + file, "x");
    BrushVariantHeader header;
    header.nameOverride = L"First";
    header.hasNameOverride = true;
    ASSERT_TRUE(header.Save(W(userBrushes + "Lib/Alpha/"), L"One"));
    restore_category(W(userBrushes + "Lib/Alpha"));
    EXPECT_EQ(index.written, std::vector<std::string>{"Alpha/One"});
    for (const char* file : {"c_One.xml", "c_One.txt", "c_Two.xml", "c_Two.txt"})
        EXPECT_FALSE(std::filesystem::exists(userBrushes + "Lib/Alpha/" + file)) << file;
    EXPECT_TRUE(std::filesystem::exists(appResources + "/Brushes/Lib/Alpha/One.xml"));
    // In a category with a name of its own every variant is named by it.
    CategoryData data;
    data.currentVariant = L"One";
    data.nameOverride = L"Firsts";
    ASSERT_TRUE(save_category_data(W(userBrushes + "Lib/Alpha/Category.data"), data));
    UserFile("Lib/Alpha/c_Two.txt", "x");
    index.written.clear();
    restore_category(W(userBrushes + "Lib/Alpha"));
    EXPECT_EQ(index.written, std::vector<std::string>{"Alpha/Two"});
}

} // namespace brushlib_test
