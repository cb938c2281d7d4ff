// The auto-painting engine's clone behaviour in the started program, made as
// the presets feature asks: the palette's "use open image" makes the document
// its own embedded clone source under its painting name, and Play paints over
// it from the underpainted copy, with the paper colour and the tool put back
// (also after a source copy) and the same pixels from the same seed.
#include "autopaint/autopainting.h"
#include "autopaint/autopainting_clone.h"
#include "autopaint/underpainting_behavior.h"
#include "databinding/events.h"
#include "platform/binding/data_binding_events.h"
#include "document/document_host.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "program_fixture.h"
#include "tools/tool_selector.h"
#include "utility/random.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_autopainting_clone_test {

namespace AP = Zantiq::Orvella::AutoPaint;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Doc = Zantiq::Orvella::Document;
using Pixels = std::vector<uint32_t>;

constexpr uint32_t kRed = 0x00C80A14u, kBlue = 0x001430B4u;

// Answers the presets feature while the engine is made.
struct PresetsOn final : Doc::IDocumentHost {
    bool featureEnabled(const char* name) override { return std::string(name) == "AutoPaintingPresets"; }
};

class ProgramAutopaintingClone : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = (x / 20) % 2 ? kBlue : kRed;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        doc->setFileName(TKvoStringUTF8(std::string("Harbour.rif")));
        saved = AP::AutoPainting::instance()->settings();
        // The behaviour is chosen once, when the engine is made.
        AP::AutoPainting::finalize();
        PresetsOn presets;
        Doc::IDocumentHost* host = Doc::DocumentHost::set(&presets);
        clone = dynamic_cast<AP::AutoPaintingCloneBehavior*>(AP::AutoPainting::instance());
        Doc::DocumentHost::set(host);
    }
    void TearDown() override {
        AP::AutoPainting::finalize();
        AP::AutoPainting::instance()->settings() = saved;
        (void)Zantiq::Orvella::Tools::set_tool(1);
        DocumentProgramTest::TearDown();
    }
    void UseOpenImage() {
        DB::IEventResponder* use = DB::EventResponderRegistry::instance()->find("photopainting-use-open-image");
        ASSERT_NE(use, nullptr);
        DB::EventClick click;
        use->onEvent(&click, nullptr, nullptr);
    }
    void PlayRun() {
        Utility::seed = 7;
        Utility::random_going = true;
        EXPECT_EQ(shell->handle({"command", "AP Play Script"}), "");
    }
    AP::AutoPaintingCloneBehavior* clone = nullptr;
    AP::AutoPaintingSettings saved;
};

TEST_F(ProgramAutopaintingClone, UseOpenImageEmbedsTheDocumentAndPlayPaintsOverItTheSameEveryRun) {
    ASSERT_NE(clone, nullptr);
    const Pixels photo = Read(doc);
    UseOpenImage();
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
    EXPECT_EQ(std::string(doc->file_name), "Harbour Painting");
    ASSERT_FALSE(doc->clone_images.empty());
    EXPECT_TRUE(AP::AutoPainting::currently_photopainting()) << "the embedded picture is the clone source";
    // A second use keeps the one suffix.
    UseOpenImage();
    EXPECT_EQ(std::string(doc->file_name), "Harbour Painting");
    EXPECT_EQ(doc->clone_images.size(), 1u);

    doc->paper_color = 0x00336699u;
    PlayRun();
    const Pixels first = Read(doc);
    EXPECT_NE(first, photo) << "strokes were painted";
    EXPECT_EQ(doc->paper_color, 0x00336699u) << "the paper colour comes back after the run";
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue());
    EXPECT_TRUE(AP::AutopaintingDone().getValue());
    EXPECT_EQ(Zantiq::Orvella::Tools::g_Tool().number(), 1);

    // Undo takes the run back; the same seed paints the same pixels again,
    // on another thread count.
    ASSERT_EQ(Play("undo.txt", "undo\n"), "");
    const int threads = omp_get_max_threads();
    omp_set_num_threads(threads == 1 ? 4 : 1);
    PlayRun();
    omp_set_num_threads(threads);
    EXPECT_EQ(Read(doc), first);
}

TEST_F(ProgramAutopaintingClone, ASourceCopyRunAlsoPutsThePaperColourBack) {
    ASSERT_NE(clone, nullptr);
    AP::AutoPaintingStyleState& state = AP::StyleState();
    int copy = 0;
    for (int i = 0; i < state.styles.count && copy == 0; ++i)
        if (state.styles.entries[i].name == L"Source Copy") copy = i + 1;
    ASSERT_NE(copy, 0) << "the shipped styles hold Source Copy";
    const int before = state.currentStyle;
    state.currentStyle = copy;
    UseOpenImage();
    doc->paper_color = 0x00336699u;
    PlayRun();
    state.currentStyle = before;
    EXPECT_EQ(doc->paper_color, 0x00336699u) << "the paper is white only while the run prepares and paints";
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue());
}

} // namespace program_autopainting_clone_test
