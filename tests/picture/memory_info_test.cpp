// Display settings published as data sources, the memory report and the
// sampler choice of the display.
#include "support/test_support.h"
#include "picture/document_windows_neighbour.h"
#include "picture/memory_info.h"
#include "picture/picture_create.h"
#include "picture/ui_neighbour.h"
#include "picture_fixture.h"
#include "platform/strings/string_table.h"
#include "rip/orvella_rip.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Checks the display settings, the tile memory report and the sampler choice, which all work
// through globals and registered interfaces that outlive a single test. The fixture reloads the
// string tables under an English locale, so the report's text can be compared literally. A test
// that changes a data source or registers its own interface puts the earlier state back before it
// ends, because later tests read the same globals.
class MemoryInfoTest : public PictureTest {
protected:
    // The shipped string tables, loaded afresh.
    void SetUp() override {
        PictureTest::SetUp();
        SaveEnv("ORVELLA_RESOURCES", orvella_test::resources_dir());
        SaveEnv("LANG", "en_US.UTF-8");
        // Finalizing comes after both variables are set, so that the next load uses this resource
        // directory and locale; tables kept from an earlier test could carry other text.
        Zantiq::Orvella::Platform::String::Table::finalize();
    }
    void TearDown() override {
        // Tables loaded under this fixture's locale must not carry over into the next test.
        Zantiq::Orvella::Platform::String::Table::finalize();
        PictureTest::TearDown();
    }
};

TEST_F(MemoryInfoTest, CacheLevelsSetTheCachedZoomFactor) {
    const float saved = Picture::sCacheLevels.getValue();
    struct Case {
        float levels;
        int factor;
    };
    // The factors follow 2 to the power (5 - levels), cut to an integer: 2 levels give 8, 5 give
    // 1, and 5.5 gives about 0.7, hence 0.
    for (const Case& c : {Case{1, 16}, Case{2, 8}, Case{3, 4}, Case{4, 2}, Case{5, 1},
                          Case{5.5f, 0}}) {
        Picture::sCacheLevels.setValue(c.levels, nullptr);
        // The factor is read straight after setValue, so the setting has to update it within that
        // call.
        EXPECT_EQ(Picture::sZoomFactorCached, c.factor) << c.levels;
    }
    Picture::sCacheLevels.setValue(saved, nullptr);
}

// Counts the edit areas redrawn.
struct CountingWindows : RecordingWindows {
    Zantiq::Orvella::Document::EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow*) override {
        // The object's own address serves as a non-null edit area. draw_picture ignores its
        // argument, so nothing here reads through the cast pointer.
        return reinterpret_cast<Zantiq::Orvella::Document::EditArea*>(this);
    }
    void draw_picture(Zantiq::Orvella::Document::EditArea*) override { ++redraws; }
    int redraws = 0;
};

TEST_F(MemoryInfoTest, HighQualityChangeRedrawsTheCurrentDocumentOnly) {
    CountingWindows counting;
    Registered<Picture::IDocumentWindows>::set(&counting);
    const bool saved = Picture::sHighQualityDisplay.getValue();
    // Each setValue in this test flips the current value, so a missing redraw can't be put down to
    // an unchanged setting.
    Picture::sHighQualityDisplay.setValue(!saved, nullptr); // no document: nothing
    EXPECT_EQ(counting.redraws, 0);
    Picture::canvas* doc = Picture::make_picture(10, 10, "", 0, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::sHighQualityDisplay.setValue(saved, nullptr); // no window: nothing
    EXPECT_EQ(counting.redraws, 0);
    int window = 0;
    // Only a non-null window matters here: the address belongs to a plain int and must not be read
    // as a DocWindow.
    doc->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&window);
    Picture::sHighQualityDisplay.setValue(!saved, nullptr);
    EXPECT_EQ(counting.redraws, 1);
    Picture::sHighQualityDisplay.setValue(saved, nullptr);
    // The fake window is cleared before disposal, so that dispose_picture doesn't meet a pointer
    // to an int.
    doc->window = nullptr;
    Picture::dispose_picture(doc);
    // The fixture's windows go back in before counting leaves scope; otherwise the registry would
    // keep a dangling pointer.
    Registered<Picture::IDocumentWindows>::set(&windows);
}

TEST_F(MemoryInfoTest, ReportShowsTheTileBudgetInKilobytes) {
    const Picture::memory_report report = Picture::make_memory_report();
    // The budget in tiles of 230504 bytes, in kilobytes rounded down.
    const unsigned long long budget = RIP::IRIP::GetTotalMemForApp();
    // The division to kilobytes comes last, on the whole budget: two tiles are 461008 bytes and
    // show as 450 KB.
    ASSERT_EQ(budget % 230504, 0u);
    EXPECT_EQ(report.free_heap, L"Tile memory: " + std::to_wstring(budget / 1024) + L" KB");
    // These counts are taken after the report, so they match only while no tile is allocated or
    // locked in between.
    const RIP::RIPInfo info = RIP::IRIP::GetRIPInfo();
    EXPECT_EQ(report.total_tiles, L"Tiles: " + std::to_wstring(info.n_tiles));
    EXPECT_EQ(report.locked_tiles, L"Locked tiles: " + std::to_wstring(info.locked_tiles));
    EXPECT_EQ(report.free_tiles, L"Free tiles: " + std::to_wstring(info.free_tiles));
}

TEST_F(MemoryInfoTest, DialogRunsOnlyWhenTheFrameworkHasIt) {
    EXPECT_FALSE(Picture::memory_info());
    struct Dialogs : Picture::IUserInterface {
        bool run_dialog(const std::string& name) override {
            names.push_back(name);
            return true;
        }
        std::vector<std::string> names;
    } dialogs;
    Registered<Picture::IUserInterface>::set(&dialogs);
    EXPECT_TRUE(Picture::memory_info());
    EXPECT_EQ(dialogs.names, std::vector<std::string>{"Memory Info"});
    // The registry goes back to null, the state in which the first call returned false, before the
    // local dialogs object is destroyed.
    Registered<Picture::IUserInterface>::set(nullptr);
}

void SamplerA(const void*) {}
void SamplerB(const void*) {}
void SamplerC(const void*) {}
void SamplerD(const void*) {}

TEST_F(MemoryInfoTest, DisplayOptionsPickThePlainOrSimdSamplers) {
    // The order matters: the plain pair comes first, then the SIMD pair, so true selects the third
    // and fourth entries.
    Picture::set_display_samplers({SamplerA, SamplerB, SamplerC, SamplerD});
    Picture::SelectDisplayOptions(true);
    EXPECT_TRUE(Picture::g_useSSE);
    EXPECT_EQ(Picture::bilinearproc, &SamplerC);
    EXPECT_EQ(Picture::bilinearalphaproc, &SamplerD);
    Picture::SelectDisplayOptions(false);
    EXPECT_FALSE(Picture::g_useSSE);
    EXPECT_EQ(Picture::bilinearproc, &SamplerA);
    EXPECT_EQ(Picture::bilinearalphaproc, &SamplerB);
    Picture::set_display_samplers({nullptr, nullptr, nullptr, nullptr});
}

TEST_F(MemoryInfoTest, SpanArraysExistFromTheStart) {
    EXPECT_EQ(Picture::g_alloc_span_size, 2048);
    for (const void* array : {static_cast<const void*>(Picture::g_aWx), static_cast<const void*>(Picture::g_aWy),
                              static_cast<const void*>(Picture::g_anLMalpha), static_cast<const void*>(Picture::g_aP1),
                              static_cast<const void*>(Picture::g_aP2), static_cast<const void*>(Picture::g_aP3),
                              static_cast<const void*>(Picture::g_aP4)})
        EXPECT_NE(array, nullptr);
    // Writing index 2047 touches the last entry, which a non-null pointer alone would not prove to
    // be allocated.
    Picture::g_aP4[Picture::g_alloc_span_size - 1] = 1; // every entry is usable (ASan checks)
    Picture::g_aWy[Picture::g_alloc_span_size - 1] = 1;
    EXPECT_EQ(Picture::sHighQualityDisplay.getName(), "high-quality-display");
    EXPECT_EQ(Picture::sCacheLevels.getName(), "cache-levels");
}

TEST_F(MemoryInfoTest, ResumingMemoryKeepsTheStoreUsable) {
    // No canvas has been made in this test, so resuming must also cope without one; the scrap
    // layer then shows that tiles can still be allocated.
    Picture::resume_mem_with_mainbuf();
    Picture::layer* l = Picture::make_picture_scrap(10, 10, 0, false);
    EXPECT_TRUE(l->pixel_db.valid());
    dispose_picture(l);
}

} // namespace
