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

namespace RIP = Zantiq::Orvella::RIP;

namespace {

class MemoryInfoTest : public PictureTest {
protected:
    // The shipped string tables, loaded afresh.
    void SetUp() override {
        PictureTest::SetUp();
        SaveEnv("ORVELLA_RESOURCES", orvella_test::resources_dir());
        SaveEnv("LANG", "en_US.UTF-8");
        Zantiq::Orvella::Utility::String::Table::finalize();
    }
    void TearDown() override {
        Zantiq::Orvella::Utility::String::Table::finalize();
        PictureTest::TearDown();
    }
};

TEST_F(MemoryInfoTest, CacheLevelsSetTheCachedZoomFactor) {
    const float saved = sCacheLevels.getValue();
    struct Case {
        float levels;
        int factor;
    };
    for (const Case& c : {Case{1, 16}, Case{2, 8}, Case{3, 4}, Case{4, 2}, Case{5, 1},
                          Case{5.5f, 0}}) {
        sCacheLevels.setValue(c.levels, nullptr);
        EXPECT_EQ(sZoomFactorCached, c.factor) << c.levels;
    }
    sCacheLevels.setValue(saved, nullptr);
}

// Counts the edit areas redrawn.
struct CountingWindows : RecordingWindows {
    Zantiq::Orvella::Document::EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow*) override {
        return reinterpret_cast<Zantiq::Orvella::Document::EditArea*>(this);
    }
    void draw_picture(Zantiq::Orvella::Document::EditArea*) override { ++redraws; }
    int redraws = 0;
};

TEST_F(MemoryInfoTest, HighQualityChangeRedrawsTheCurrentDocumentOnly) {
    CountingWindows counting;
    Registered<IDocumentWindows>::set(&counting);
    const bool saved = sHighQualityDisplay.getValue();
    sHighQualityDisplay.setValue(!saved, nullptr); // no document: nothing
    EXPECT_EQ(counting.redraws, 0);
    canvas* doc = make_picture(10, 10, "", 0, false, false);
    canvas::SetCanvasMainBuffer(doc);
    sHighQualityDisplay.setValue(saved, nullptr); // no window: nothing
    EXPECT_EQ(counting.redraws, 0);
    int window = 0;
    doc->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&window);
    sHighQualityDisplay.setValue(!saved, nullptr);
    EXPECT_EQ(counting.redraws, 1);
    sHighQualityDisplay.setValue(saved, nullptr);
    doc->window = nullptr;
    dispose_picture(doc);
    Registered<IDocumentWindows>::set(&windows);
}

TEST_F(MemoryInfoTest, ReportShowsTheTileBudgetInKilobytes) {
    const memory_report report = make_memory_report();
    // The budget in tiles of 230504 bytes, in kilobytes rounded down.
    const unsigned long long budget = RIP::IRIP::GetTotalMemForApp();
    ASSERT_EQ(budget % 230504, 0u);
    EXPECT_EQ(report.free_heap, L"Tile memory: " + std::to_wstring(budget / 1024) + L" KB");
    const RIP::RIPInfo info = RIP::IRIP::GetRIPInfo();
    EXPECT_EQ(report.total_tiles, L"Tiles: " + std::to_wstring(info.n_tiles));
    EXPECT_EQ(report.locked_tiles, L"Locked tiles: " + std::to_wstring(info.locked_tiles));
    EXPECT_EQ(report.free_tiles, L"Free tiles: " + std::to_wstring(info.free_tiles));
}

TEST_F(MemoryInfoTest, DialogRunsOnlyWhenTheFrameworkHasIt) {
    EXPECT_FALSE(memory_info());
    struct Dialogs : IUserInterface {
        bool run_dialog(const std::string& name) override {
            names.push_back(name);
            return true;
        }
        std::vector<std::string> names;
    } dialogs;
    Registered<IUserInterface>::set(&dialogs);
    EXPECT_TRUE(memory_info());
    EXPECT_EQ(dialogs.names, std::vector<std::string>{"Memory Info"});
    Registered<IUserInterface>::set(nullptr);
}

void SamplerA(const void*) {}
void SamplerB(const void*) {}
void SamplerC(const void*) {}
void SamplerD(const void*) {}

TEST_F(MemoryInfoTest, DisplayOptionsPickThePlainOrSimdSamplers) {
    set_display_samplers({SamplerA, SamplerB, SamplerC, SamplerD});
    SelectDisplayOptions(true);
    EXPECT_TRUE(g_useSSE);
    EXPECT_EQ(bilinearproc, &SamplerC);
    EXPECT_EQ(bilinearalphaproc, &SamplerD);
    SelectDisplayOptions(false);
    EXPECT_FALSE(g_useSSE);
    EXPECT_EQ(bilinearproc, &SamplerA);
    EXPECT_EQ(bilinearalphaproc, &SamplerB);
    set_display_samplers({nullptr, nullptr, nullptr, nullptr});
}

TEST_F(MemoryInfoTest, SpanArraysExistFromTheStart) {
    EXPECT_EQ(g_alloc_span_size, 2048);
    for (const void* array : {static_cast<const void*>(g_aWx), static_cast<const void*>(g_aWy),
                              static_cast<const void*>(g_anLMalpha), static_cast<const void*>(g_aP1),
                              static_cast<const void*>(g_aP2), static_cast<const void*>(g_aP3),
                              static_cast<const void*>(g_aP4)})
        EXPECT_NE(array, nullptr);
    g_aP4[g_alloc_span_size - 1] = 1; // every entry is usable (ASan checks)
    g_aWy[g_alloc_span_size - 1] = 1;
    EXPECT_EQ(sHighQualityDisplay.getName(), "high-quality-display");
    EXPECT_EQ(sCacheLevels.getName(), "cache-levels");
}

TEST_F(MemoryInfoTest, ResumingMemoryKeepsTheStoreUsable) {
    resume_mem_with_mainbuf();
    layer* l = make_picture_scrap(10, 10, 0, false);
    EXPECT_TRUE(l->pixel_db.valid());
    dispose_picture(l);
}

} // namespace
