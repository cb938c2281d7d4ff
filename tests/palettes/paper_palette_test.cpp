// The paper panel: its sources before a paper is linked, the start-up that
// publishes and renders the current library's paper, a pick made in the
// library reaching the panel (one preview per pick, the parameters following
// the new paper), a palette change going into the paper, the ids that name
// nothing usable, and its lifetime.
#include "panel_fixture.h"

#include "palettes/palette_startup.h"

#include <cstring>

namespace Palettes = Zantiq::Orvella::Palettes;

namespace paper_palette_test {
namespace {

using namespace panel_test;
using Orvella::Palettes::PaperPalette;

class PaperPanel : public PanelTest {
protected:
    void TearDown() override {
        Orvella::Palettes::FinalizePalettes();
        PanelTest::TearDown();
    }
    // Opens "Main" with a dark 4 x 4 paper (selected by default) and a light
    // 8 x 4 one, then starts the panels as the program does.
    void OpenAndStart() {
        WritePapers("Main", {{L"dark", 10}});
        WriteGrain<Content::Paper>(ProgramFolder("Papers", "Main"), L"light", 200, 8, 4);
        ASSERT_TRUE(Content::PaperLibrary::OpenAll(L"Main"));
        library = Content::PaperLibrary::Current();
        ASSERT_NE(library, nullptr);
        dark = dynamic_cast<Content::Paper*>(library->GetItem(L"dark"));
        light = dynamic_cast<Content::Paper*>(library->GetItem(L"light"));
        ASSERT_TRUE(dark && light);
        Orvella::Palettes::InitializePaletteDataSources();
        panel = Palettes::PaperPalette::Instance();
    }
    // The preview the paper draws itself at the panel's size.
    static std::vector<unsigned int> PreviewOf(Content::Paper& paper) {
        Orvella::Platform::ImageBuffer image;
        image.makeBlankPicture(128, 128);
        EXPECT_TRUE(paper.CreatePreviewPicture(image));
        return std::vector<unsigned int>(image.pixels, image.pixels + 128 * 128);
    }
    std::vector<unsigned int> Shown() const {
        const Orvella::Platform::ImageBuffer& image = panel->preview();
        if (!image.pixels) return {};
        return std::vector<unsigned int>(image.pixels, image.pixels + image.width * image.height);
    }

    Content::PaperLibrary* library = nullptr;
    Content::Paper* dark = nullptr;
    Content::Paper* light = nullptr;
    Palettes::PaperPalette* panel = nullptr;
};

TEST_F(PaperPanel, BeforeAPaperIsLinkedTheSourcesHoldTheirOwnValues) {
    Palettes::PaperPalette* made = Palettes::PaperPalette::Instance();
    const struct {
        const char* name;
        float value;
    } numbers[] = {{"paper-rows", 0.0f},  {"paper-columns", 0.0f},  {"paper-rotation", 0.0f},
                   {"paper-scale", 1.0f}, {"paper-contrast", 1.0f}, {"paper-brightness", 1.0f}};
    for (const auto& row : numbers) {
        DB::TypedDataSource<float>* source = Named<float>(row.name);
        ASSERT_NE(source, nullptr) << row.name;
        EXPECT_EQ(source->getValue(), row.value) << row.name;
    }
    for (const char* name : {"toggle-paper-direction", "toggle-paper-invert"}) {
        ASSERT_NE(Named<bool>(name), nullptr) << name;
        EXPECT_FALSE(Named<bool>(name)->getValue()) << name;
    }
    EXPECT_EQ(Named<std::wstring>("selected-paper-id")->getValue(), L"");
    EXPECT_EQ(Named<std::wstring>("selected-paper-name")->getValue(), L"<no name>");
    EXPECT_EQ(Named<Orvella::Platform::ImageBuffer*>("current-paper-rendered")->getValue(), nullptr);
    EXPECT_EQ(made->preview().pixels, nullptr);

    // Without a paper library start-up still makes the blank preview and
    // binds; the values stay; an unlinked parameter tells only of changes.
    Orvella::Palettes::InitializePaletteDataSources();
    ASSERT_EQ(made->preview().width, 128u);
    ASSERT_EQ(made->preview().height, 128u);
    ASSERT_NE(made->preview().pixels, nullptr);
    EXPECT_EQ(made->preview().pixels[128 * 128 - 1], 0xFFFFFFFFu);
    EXPECT_EQ(Named<std::wstring>("selected-paper-name")->getValue(), L"<no name>");
    Heard scale("paper-scale");
    auto* source = dynamic_cast<DB::RefDataSource<float>*>(Named<float>("paper-scale"));
    ASSERT_NE(source, nullptr);
    source->setValue(1.0f);
    EXPECT_EQ(scale.times, 0);
    source->setValue(2.0f);
    EXPECT_EQ(scale.times, 1);
    EXPECT_EQ(source->getValue(), 2.0f);
}

TEST_F(PaperPanel, StartUpPublishesAndRendersTheSelectedPaper) {
    OpenAndStart();
    Content::LibraryItem* selected = library->GetSelected(true);
    ASSERT_EQ(selected, dark);
    EXPECT_EQ(panel->selectedId().getValue(), dark->GetUniqueId());
    EXPECT_EQ(panel->selectedName().getValue(), dark->GetDisplayName());
    EXPECT_EQ(panel->rendered().getValue(), &panel->preview());
    EXPECT_EQ(Shown(), PreviewOf(*dark));
    EXPECT_EQ(Named<float>("paper-brightness")->getValue(), dark->mBrightness.value());
    EXPECT_EQ(Named<float>("paper-rows")->getValue(), 4.0f);
}

TEST_F(PaperPanel, APickInTheLibraryRelinksTheParametersAndRendersOnce) {
    OpenAndStart();
    light->mRotation.set(30.0f);
    Heard preview("current-paper-rendered");
    Heard rotation("paper-rotation");
    ASSERT_EQ(library->Select(light, false), light);
    EXPECT_EQ(panel->selectedId().getValue(), light->GetUniqueId());
    EXPECT_EQ(panel->selectedName().getValue(), L"light");
    EXPECT_EQ(preview.times, 1) << "one preview after all the links";
    EXPECT_GE(rotation.times, 1) << "the palette hears the new paper's value";
    EXPECT_EQ(Named<float>("paper-rotation")->getValue(), 30.0f);
    EXPECT_EQ(Shown(), PreviewOf(*light));
    // The grain is built at installation: a row is 8 pixels long, a column 4.
    EXPECT_EQ(Named<float>("paper-rows")->getValue(), 8.0f);
    EXPECT_EQ(Named<float>("paper-columns")->getValue(), 4.0f);

    // The palette's change goes into the paper unchanged, is recorded by the
    // paper, rebuilds its grain (whose new size the panel shows) and redraws
    // the preview.
    recorded.values.clear();
    auto* scale = dynamic_cast<DB::RefDataSource<float>*>(Named<float>("paper-scale"));
    ASSERT_NE(scale, nullptr);
    scale->setValue(2.5f);
    EXPECT_EQ(light->mScale.value(), 2.5f);
    EXPECT_EQ(dark->mScale.value(), 1.0f);
    EXPECT_EQ(scale->getValue(), 2.5f);
    EXPECT_EQ(Named<float>("paper-rows")->getValue(), 20.0f);
    EXPECT_EQ(Named<float>("paper-columns")->getValue(), 10.0f);
    EXPECT_GT(preview.times, 1);
    EXPECT_EQ(Shown(), PreviewOf(*light));
    ASSERT_FALSE(recorded.values.empty());
    EXPECT_EQ(recorded.values.back(), (std::pair<int, int32_t>{Content::kParamPaperScale, 0x28000}));
    auto* invert = dynamic_cast<DB::RefDataSource<bool>*>(Named<bool>("toggle-paper-invert"));
    ASSERT_NE(invert, nullptr);
    invert->setValue(true);
    EXPECT_TRUE(light->mInvert.value());

    // Back to the dark paper: the parameters read its values.
    ASSERT_EQ(library->Select(dark, false), dark);
    EXPECT_EQ(scale->getValue(), 1.0f);
    EXPECT_FALSE(invert->getValue());
}

TEST_F(PaperPanel, IdsThatNameNoUsablePaperLeaveOrFallBack) {
    OpenAndStart();
    const std::wstring darkId = dark->GetUniqueId();
    std::wstring missing = darkId.substr(0, darkId.rfind(L'|')) + L"|99";
    const struct {
        const char* what;
        std::wstring id;
        int previews;  // notices of the preview
        bool keepsId;  // the id source holds what was written
    } cases[] = {
        {"the id shown", darkId, 0, true},
        {"an empty id", L"", 0, true},
        {"a paper that is gone: the selected one is shown", missing, 1, true},
    };
    for (const auto& c : cases) {
        Heard preview("current-paper-rendered");
        panel->selectedId().setValue(c.id, nullptr);
        EXPECT_EQ(preview.times, c.previews) << c.what;
        EXPECT_EQ(panel->selectedId().getValue(), c.id) << c.what;
        EXPECT_EQ(panel->selectedName().getValue(), L"dark") << c.what;
        EXPECT_EQ(library->GetSelected(true), dark) << c.what;
        EXPECT_EQ(Shown(), PreviewOf(*dark)) << c.what;
    }
    Heard preview("current-paper-rendered");
    panel->updateSelectors(nullptr);
    EXPECT_EQ(preview.times, 0);
}

TEST_F(PaperPanel, FinalizeEndsThePanelOnceAndInstanceMakesAFreshOne) {
    Palettes::PaperPalette::Finalize();
    Palettes::PaperPalette::Finalize();
    Palettes::PaperPalette* first = Palettes::PaperPalette::Instance();
    EXPECT_EQ(Palettes::PaperPalette::Instance(), first);
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find(std::string("selected-paper-id"), false),
              static_cast<DB::IDataSource*>(&first->selectedId()));
    Palettes::PaperPalette::Finalize();
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find(std::string("selected-paper-id"), false), nullptr);
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find(std::string("paper-scale"), false), nullptr);
    Palettes::PaperPalette* second = Palettes::PaperPalette::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->selectedName().getValue(), L"<no name>");
    // The shell finalises the library panel shell too, made or not.
    Orvella::Palettes::PaperLibraryPalette::Finalize();
    ASSERT_NE(Orvella::Palettes::PaperLibraryPalette::Instance(), nullptr);
    Orvella::Palettes::PaperLibraryPalette::Finalize();
}

} // namespace
} // namespace paper_palette_test
