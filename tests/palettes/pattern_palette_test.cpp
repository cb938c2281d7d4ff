// The pattern panel: its sources before it is bound and after it went, the
// size setters and the rounding of a scaled size, the preview read from the
// clone source in the buffer's byte order, the settings' proxies re-rendering
// it, and the pick of an id installing that pattern and showing its name and
// size.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/typed_libraries.h"
#include "masks/clone_span.h"
#include "palettes/pattern_palette.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "support/test_support.h"
#include "support/tile_store_scratch.h"

#include "palette_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace pattern_palette_test {
namespace {

namespace C = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::Palettes::PatternPalette;
using Zantiq::Orvella::Palettes::PatternPixels;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;
using palette_test::Features;
using palette_test::Notices;
using palette_test::registered_source;

// Each byte becomes one wide character, with no decoding. That is right for ASCII paths; a
// multi-byte UTF-8 character would come out as several wrong ones.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

TEST(PatternPanelSize, AScaledSizeShowsInWholePixelsHalvesUp) {
    // The sizes are 16.16 fixed point. 200 * 65536 + 32768 is 200.5 and shows 201, while one unit
    // less shows 200. The value -65536 is -1.0 and must show 0, not the huge number a plain
    // conversion to unsigned would give.
    struct Case {
        int32_t fixed;
        unsigned shown;
    } cases[] = {{200 * 65536 + 32768, 201}, {200 * 65536 + 32767, 200}, {65536, 1}, {0, 0}, {-65536, 0}};
    for (const Case& c : cases) EXPECT_EQ(PatternPixels(c.fixed), c.shown) << c.fixed;
}

class PatternPanel : public ::testing::Test {
protected:
    // The panel is a singleton, so one left over from an earlier test would bring its values and
    // registered sources along. It is ended on both sides of a test.
    void SetUp() override { PatternPalette::Finalize(); }
    void TearDown() override { PatternPalette::Finalize(); }
    Features features;
};

TEST_F(PatternPanel, BeforeInitializeItHoldsItsFirstValuesAndFinalizeStartsItAfresh) {
    PatternPalette* panel = PatternPalette::Instance();
    EXPECT_EQ(PatternPalette::Instance(), panel);
    EXPECT_EQ(registered_source<std::wstring>("selected-pattern-id")->getValue(), L"");
    EXPECT_EQ(registered_source<std::wstring>("selected-pattern-name")->getValue(), L"");
    EXPECT_EQ(registered_source<unsigned>("selected-pattern-width")->getValue(), 0u);
    EXPECT_EQ(registered_source<unsigned>("selected-pattern-height")->getValue(), 0u);
    auto* preview = registered_source<Zantiq::Orvella::Platform::ImageBuffer*>("current-pattern-rendered");
    ASSERT_NE(preview, nullptr);
    // The source holds the address of the panel's own buffer even before that buffer has pixels. A
    // reader must therefore test the pixels, not just the pointer.
    EXPECT_EQ(preview->getValue(), &panel->mPreviewImage);
    EXPECT_EQ(panel->mPreviewImage.pixels, nullptr);
    // The pointer in the source stays the same from one render to the next, so the notice is what
    // tells a listener to look again. It is sent here although there are no pixels yet.
    Notices heard(preview);
    panel->updatePreview();
    EXPECT_EQ(heard.heard, 1);

    // The cases run in order on one panel, so each expected pair includes what earlier cases left:
    // the width of 300 stays while the height goes to 120 and then 0. Rows set the width and
    // columns the height, and -5 is held to 0.
    struct Case {
        bool rows;
        int value;
        unsigned width, height;
    } cases[] = {{true, 300, 300, 0}, {false, 120, 300, 120}, {false, -5, 300, 0}, {false, 0, 300, 0},
                 {true, 0, 0, 0}};
    for (const Case& c : cases) {
        if (c.rows)
            panel->setDisplayRows(c.value);
        else
            panel->setDisplayColumns(c.value);
        EXPECT_EQ(panel->mWidth.getValue(), c.width) << c.value;
        EXPECT_EQ(panel->mHeight.getValue(), c.height) << c.value;
    }
    panel->updateSelectors(nullptr);
    EXPECT_EQ(panel->mSelectedId.getValue(), L"");

    // A width other than the first value is needed here, or the 0 read from the new panel below
    // would not show that the old state went.
    panel->setDisplayRows(64);
    PatternPalette::Finalize();
    PatternPalette::Finalize();
    // This lookup has to come before the next Instance call, which makes a new panel and registers
    // the name again.
    EXPECT_EQ(registered_source<unsigned>("selected-pattern-width"), nullptr);
    EXPECT_EQ(PatternPalette::Instance()->mWidth.getValue(), 0u);
}

// The clone source a test lays: one wrapping picture of one colour.
class FixedClone : public Masks::ICloneSpanSource {
public:
    // The state is returned by value, so a test changes what the panel will see by editing the
    // member s before the next render.
    Masks::clone_span_state state() override { return s; }
    Masks::clone_span_state s;
};

class PatternPanelPreview : public PatternPanel {
protected:
    void SetUp() override {
        PatternPanel::SetUp();
        // The tile store runs before the picture is made and ends after the picture is disposed
        // of, so the picture's pixels have their store for as long as it exists.
        store.start();
        source = Picture::make_picture_scrap(16, 24, 0x7FA1B2C5u, false);
        // A failed assertion here skips the test body but TearDown still runs, which is why the
        // picture is checked for null there.
        ASSERT_NE(source, nullptr);
        source->is_pattern = true;
        source->pattern_type = 1;
        clone.s.source = source;
    }
    void TearDown() override {
        // The panel goes first, while the clone source it reads is still alive. The base class
        // finalizes again afterwards, which does nothing more.
        PatternPalette::Finalize();
        if (source) dispose_picture(source);
        store.end();
        PatternPanel::TearDown();
    }
    orvella_test::TileStoreScratch store;
    Picture::layer* source = nullptr;
    FixedClone clone;
    // Declared after the clone, the slot is destroyed before it, so the program's slot does not
    // keep a pointer to a dead object.
    ScopedSlot<Masks::CloneSpanSource> cloneSlot{&clone};
};

TEST_F(PatternPanelPreview, ThePreviewIsTheCloneSourceInTheBuffersByteOrder) {
    PatternPalette* panel = PatternPalette::Instance();
    panel->Initialize();
    const auto& image = panel->mPreviewImage;
    ASSERT_EQ(image.width, 128u);
    ASSERT_EQ(image.height, 128u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.pixels);
    // The source is 16 by 24 and the preview 128 by 128, so checking all 16384 pixels covers the
    // wrapping too. Colour 0x7FA1B2C5 must arrive as bytes A1, B2, C5, FF: the source's top byte
    // 7F is replaced by full opacity.
    for (unsigned long i = 0; i < 128 * 128; ++i) {
        ASSERT_EQ(bytes[4 * i], 0xA1) << i;
        ASSERT_EQ(bytes[4 * i + 1], 0xB2) << i;
        ASSERT_EQ(bytes[4 * i + 2], 0xC5) << i;
        ASSERT_EQ(bytes[4 * i + 3], 0xFF) << i;
    }
}

TEST_F(PatternPanelPreview, TheTypeOffsetAndScaleProxiesRenderThePreviewAgain) {
    PatternPalette* panel = PatternPalette::Instance();
    panel->Initialize();
    // Listening starts after Initialize, so the counts below leave out the notices of starting up.
    Notices preview(&panel->mPreview);
    // Each proxy resolves, and a control writing it renders the new look.
    auto* type = registered_source<short>(Zantiq::Orvella::Palettes::pattern_type_string);
    auto* offset = registered_source<int>(Zantiq::Orvella::Palettes::pattern_offset_string);
    auto* scale = registered_source<int>(Zantiq::Orvella::Palettes::pattern_scale_string);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(offset, nullptr);
    ASSERT_NE(scale, nullptr);
    // The clone source changes colour: the next render shows it.
    std::vector<uint32_t> row(24, 0x00102030u);
    // Writing straight to the pixel store tells the panel nothing. The new colour can reach the
    // preview only through a later render, which makes it proof that the proxy caused one.
    for (short y = 0; y < 16; ++y) ASSERT_EQ(source->pixel_db->pb_put(y, 0, 24, row.data()), RIP::PixelStatus::done);
    type->setValue(short(type->getValue() + 1), nullptr);
    EXPECT_EQ(preview.heard, 1);
    // The stored bytes are 10, 20, 30, FF, which a little-endian machine reads as 0xFF302010.
    EXPECT_EQ(panel->mPreviewImage.pixels[0], 0xFF302010u);
    offset->setValue(offset->getValue() + 32768, nullptr);
    scale->setValue(scale->getValue() + 65536, nullptr);
    EXPECT_EQ(preview.heard, 3);
}

// Installs nothing; notes which pattern it was asked to install and sets
// its scaled size as an install does.
class NotedInstaller : public C::IPatternInstaller {
public:
    void install(C::Pattern& pattern, bool) override {
        installed.push_back(pattern.GetKey());
        // These two sizes lie on either side of the rounding step: 200.5 must show as 201, and 99
        // plus just under a half as 99.
        pattern.scaledWidth = 200 * 65536 + 32768;
        pattern.scaledHeight = 99 * 65536 + 32767;
    }
    std::vector<std::wstring> installed;
};

class PatternLibraryPanel : public PatternPanel {
protected:
    void SetUp() override {
        PatternPanel::SetUp();
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.folder("data") + "/")},
                                     C::kResetNone),
                  0);
        const std::wstring folder = Wide(scratch.folder("app/Resources/Patterns/Shipped") + "/");
        C::PatternLibraryTraits::Item bricks(L"bricks"), dots(L"dots");
        // The files must be saved before OpenAll, under the folder whose last part is the library
        // name that is opened.
        for (auto* p : {&bricks, &dots}) p->Save(folder, L"Default.pattern");
        ASSERT_TRUE(C::PatternLibrary::OpenAll(L"Shipped"));
    }
    void TearDown() override {
        // The panel is ended before the library, whose items it shows and selects.
        PatternPanel::TearDown();
        C::PatternLibrary::Finalize();
    }
    C::LibraryItem* Item(const wchar_t* key) { return C::PatternLibrary::Current()->GetItem(key); }

    // Member order matters: the manager is destroyed after the loan that points to it, and the
    // scratch folder after both.
    ScratchFolder scratch{"orvella-pattern-panel-"};
    C::ContentsManager manager;
    orvella_test::ScopedLoan<C::ContentPart<C::ContentsManager>> managerSlot{
        C::ContentOfProgram().folders, &manager};
    NotedInstaller installer;
    ScopedSlot<C::PatternInstaller> installerSlot{&installer};
};

TEST_F(PatternLibraryPanel, APickedIdInstallsThatPatternAndShowsItsNameAndSize) {
    // The feature has to be on before Initialize, which is where the library's selection is taken
    // up. Without it the id stays empty, as the last test shows.
    features.on.insert(C::PatternLibraryTraits::kFeature);
    PatternPalette* panel = PatternPalette::Instance();
    panel->Initialize();
    // The library's selection is shown and selected again at once.
    C::LibraryItem* first = C::PatternLibrary::Current()->GetSelected(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(panel->mSelectedId.getValue(), first->GetUniqueId());
    EXPECT_EQ(panel->mSelectedName.getValue(), first->GetDisplayName());
    ASSERT_FALSE(installer.installed.empty());
    EXPECT_EQ(installer.installed.back(), first->GetKey());

    // Taking whichever pattern is not selected keeps the test independent of which one the library
    // selects by default.
    C::LibraryItem* other = Item(first->GetKey() == L"dots" ? L"bricks" : L"dots");
    ASSERT_NE(other, nullptr);
    Notices preview(&panel->mPreview);
    panel->mSelectedId.setValue(other->GetUniqueId(), nullptr);
    EXPECT_EQ(installer.installed.back(), other->GetKey());
    EXPECT_EQ(panel->mSelectedName.getValue(), other->GetDisplayName());
    EXPECT_EQ(panel->mWidth.getValue(), 201u);
    EXPECT_EQ(panel->mHeight.getValue(), 99u);
    EXPECT_EQ(preview.heard, 1);

    // An id that names no pattern installs nothing and keeps the name, yet
    // renders the preview again.
    const std::size_t installs = installer.installed.size();
    panel->mSelectedId.setValue(L"pattern-library-list|Nowhere|x", nullptr);
    EXPECT_EQ(panel->mSelectedName.getValue(), other->GetDisplayName());
    EXPECT_EQ(preview.heard, 2);
    panel->mSelectedId.setValue(L"weave-library-list|Shipped|dots", nullptr);
    EXPECT_EQ(installer.installed.size(), installs);
    EXPECT_EQ(preview.heard, 3);
}

TEST_F(PatternLibraryPanel, WithoutThePatternLibraryAWrittenIdStillSelectsThePattern) {
    PatternPalette* panel = PatternPalette::Instance();
    panel->Initialize();
    // Nothing was published at start-up, yet Initialize has still bound the id, so the write below
    // reaches the installer.
    EXPECT_EQ(panel->mSelectedId.getValue(), L"");
    C::LibraryItem* dots = Item(L"dots");
    ASSERT_NE(dots, nullptr);
    panel->mSelectedId.setValue(dots->GetUniqueId(), nullptr);
    ASSERT_FALSE(installer.installed.empty());
    EXPECT_EQ(installer.installed.back(), L"dots");
    EXPECT_EQ(panel->mSelectedName.getValue(), dots->GetDisplayName());
}

} // namespace
} // namespace pattern_palette_test
