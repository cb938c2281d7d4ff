// Sketch and Distress in the started program: Effects > Surface Control's
// items (their dialogs answered with OK) and the "sketch" and "distress"
// lines each change the document in one undo step, the same every run; a
// line with a value missing changes nothing.
#include "answering_dialogs.h"
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_line_art_test {

using Pixels = std::vector<uint32_t>;

class ProgramLineArt : public app_test::DocumentProgramTest {
protected:
    // Dark on the left, a light grey on the right.
    void Halves() {
        Pixels row(size_t(doc->width), 0x00C8C8C8u);
        for (int x = 0; x < doc->width / 2; ++x) row[size_t(x)] = 0x00202020u;
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    uint32_t At(const Pixels& p, int x, int y) const { return p[size_t(y) * size_t(doc->width) + size_t(x)]; }
    void Undo() { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); }
};

TEST_F(ProgramLineArt, TheMenuItemsAndLinesChangeTheDocumentInOneStepEachTheSameEveryRun) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Sketch"), nullptr) << "registered by the started program";
    ASSERT_NE(manager->findEffect("Distress"), nullptr);
    app_test::AnsweringDialogHost dialogs;
    dialogs.install();
    dialogs.work = [] { return 1; };
    Halves();
    const Pixels before = Read(doc);
    const int y = doc->height / 2;
    struct Case {
        const char* name;
        const char* item;
        const char* line;
        uint32_t left, right; // the grey far from the edge on each side
    } cases[] = {
        // A sketch is white away from the edge on both sides.
        {"sketch", "MenuSurfaceControl|Sketch",
         "sketch sensitivity 2 smoothing 1.5 grain 0 threshold_high 0.4 threshold_low 0.1\n", 0xFF, 0xFF},
        // Distress cuts the dark half to black and the light one (0.78 over
        // a cut at 0.8 less its highpass lift) to white.
        {"distress", "MenuSurfaceControl|Distress",
         "distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using 1\n", 0x00, 0xFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int steps = Steps();
        ASSERT_EQ(shell->handle({"command", k.item}), "");
        const Pixels menu = Read(doc);
        EXPECT_NE(menu, before);
        EXPECT_EQ(Steps(), steps + 1);
        Undo();
        EXPECT_EQ(Read(doc), before);

        steps = Steps();
        ASSERT_EQ(Play(std::string(k.name) + ".txt", k.line), "");
        const Pixels first = Read(doc);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(At(first, 2, y) & 0xFF, k.left);
        EXPECT_EQ(At(first, doc->width - 3, y) & 0xFF, k.right);
        uint32_t edge = 0xFF;
        for (int x = doc->width / 2 - 3; x <= doc->width / 2 + 3; ++x) edge = std::min(edge, At(first, x, y) & 0xFF);
        EXPECT_LT(edge, 0x80u) << "dark at the edge";
        Undo();
        EXPECT_EQ(Read(doc), before);
        ASSERT_EQ(Play(std::string(k.name) + ".txt", k.line), "");
        EXPECT_EQ(Read(doc), first) << "the same pixels every run";
        Undo();

        // A value missing: the line does not read and nothing changes.
        steps = Steps();
        std::string shorter = k.line;
        shorter.erase(shorter.rfind(' ', shorter.rfind(' ') - 1));
        (void)Play("short.txt", shorter + "\n");
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(Steps(), steps);
    }
    EXPECT_EQ(dialogs.asked.size(), 2u) << "each item opens its dialog";
}

} // namespace program_line_art_test
