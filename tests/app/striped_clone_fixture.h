// A started program whose document is painted in red and blue stripes 20
// pixels wide and quick-cloned into a white clone that a Straight Cloner
// paints, for the runs that stamp clone colours over a whole picture.
#pragma once

#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "resources/event_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace app_test {

// The user presses the mouse (or cancels) once the run has asked `presses` times.
struct CancelAfterAsks : IEventClock {
    bool user_cancelled() override { return ++asked >= presses; }
    int asked = 0, presses = 0;
};

class StripedCloneProgramTest : public DocumentProgramTest {
protected:
    static constexpr uint32_t kRed = 0x00C80A14u, kBlue = 0x001430B4u;

    void SetUp() override {
        DocumentProgramTest::SetUp();
        std::vector<uint32_t> row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = (x / 20) % 2 ? kBlue : kRed;
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        ASSERT_EQ(Play("clone.txt", "quick_clone clear_image 1 tracing_paper 0 switch_brush 1 clone_color 1\n"), "");
        clone = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(clone, doc);
        ASSERT_EQ(Play("white.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"
                                    "variant \"Orvella Brushes\" \"Cloners\" \"Straight Cloner\"\nclone_type 0\n"),
                  "");
        ASSERT_NE(::Zantiq::Orvella::Picture::clone_source, nullptr);
        white = Read(clone);
    }
    void TearDown() override {
        EventClock::set(nullptr);
        DocumentProgramTest::TearDown();
    }
    int Steps() { return countqueue(&clone->undo_queue); }
    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }

    Zantiq::Orvella::Picture::canvas* clone = nullptr;
    std::vector<uint32_t> white;
    CancelAfterAsks stopper;
};

} // namespace app_test
