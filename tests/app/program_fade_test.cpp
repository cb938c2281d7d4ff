// Edit > Fade and the "fade" line in the started program: each moves the
// pixels of the last step back towards what they were as an undo step of its
// own, the line by its percentage, the menu item's dialog by its amount
// (previewed, cancelled, applied and recorded); a line outside 0 to 100 is
// refused; on a layer the mask byte fades too, and the dialog makes that layer
// current while it shows; a fade the user stops is taken back whole.
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/tonal/fade_command.h"
#include "effects/semi_modal_dialog.h"
#include "platform/services/user_experience_facets.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "answering_dialogs.h"
#include "program_fixture.h"
#include "resources/event_clock.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_fade_test {

namespace Orvella = Zantiq::Orvella;
using Pixels = std::vector<uint32_t>;

// Each test starts the program anew: a running program would keep
// the amount the dialog keeps from the test before.
class ProgramFade : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        host.install();
    }
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    static Orvella::DataBinding::TypedDataSource<float>* Amount() {
        return dynamic_cast<Orvella::DataBinding::TypedDataSource<float>*>(
            Orvella::DataBinding::DataSourceRegistry::instance()->find(std::string("Fade-Dialog-Amount"), false));
    }
    // A grey ramp across the document, then Apply Screen over it as the step to fade.
    void RampAndScreen() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        ramp = Read(doc);
        // Its dialog answered with OK.
        const std::function<int()> kept = host.work;
        host.work = [] { return 1; };
        ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Screen"}), "");
        host.work = kept;
        host.asked.clear();
        screened = Read(doc);
        ASSERT_NE(screened, ramp);
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // Each colour byte of `now` moved towards `before` by `percent`, the mask
    // byte kept, or moved as well when `mask`.
    static Pixels Faded(const Pixels& now, const Pixels& before, int percent, bool mask = false) {
        const int s = int(percent / 100.0 * 65535 + 0.5) / 2;
        Pixels out(now.size());
        for (size_t i = 0; i < now.size(); ++i) {
            uint32_t p = mask ? 0u : now[i] & 0xFF000000u;
            for (int shift = 0; shift <= (mask ? 24 : 16); shift += 8) {
                const int a = int(now[i] >> shift & 0xFF), b = int(before[i] >> shift & 0xFF);
                p |= uint32_t(a + (((b - a) * s + 16383) >> 15)) << shift;
            }
            // On a layer (its mask byte its opacity) each colour counts by
            // its coverage: an empty word's colour takes no part.
            if (mask) {
                const int64_t an = now[i] >> 24, ab = before[i] >> 24, cover = an * (32768 - s) + ab * s;
                if (cover > 0) {
                    p &= 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const int64_t c = ((now[i] >> shift & 0xFF) * an * (32768 - s) +
                                           (before[i] >> shift & 0xFF) * ab * s + cover / 2) / cover;
                        p |= uint32_t(c) << shift;
                    }
                }
            }
            out[i] = p;
        }
        return out;
    }
    Pixels ramp, screened;
    app_test::AnsweringDialogHost host;
};

TEST_F(ProgramFade, TheLineFadesTheLastStepAsAStepOfItsOwn) {
    RampAndScreen();
    const int steps = Steps();
    const struct {
        const char* line;
        int percent;
    } lines[] = {{"fade 50\n", 50}, {"fade 100\n", 100}, {"fade 0\n", 0}, {"fade 25\n", 25}};
    for (const auto& l : lines) {
        ASSERT_EQ(Play(l.line), "") << l.line;
        EXPECT_EQ(Read(doc), Faded(screened, ramp, l.percent)) << l.line;
        EXPECT_EQ(Steps(), steps + 1) << l.line;
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        ASSERT_EQ(Read(doc), screened) << "undo takes the fade back alone";
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The dialog answered as a user would: the amount moved and Cancel; OK at a
// quarter, recorded as a line that plays back to the same pixels; the amount
// comes back at the next opening and the preview shows it at once.
TEST_F(ProgramFade, TheMenuItemsDialogPreviewsCancelsAndAppliesTheAmountItKeeps) {
    RampAndScreen();
    const int steps = Steps();
    Pixels opening, half;
    host.work = [&] {
        auto* amount = Amount();
        EXPECT_NE(amount, nullptr) << "the dialog's amount is registered while it shows";
        if (!amount) return 0;
        EXPECT_EQ(amount->getValue(), 0.0f);
        opening = Read(doc);
        amount->setValue(0.5f, nullptr);
        half = Read(doc);
        return 0;
    };
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Fade"}), "");
        recorded = channel.text();
    }
    ASSERT_EQ(host.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX Fade Dialog");
    EXPECT_EQ(opening, screened) << "an amount of 0 keeps the last step";
    EXPECT_EQ(half, Faded(screened, ramp, 50));
    EXPECT_EQ(Read(doc), screened) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded.find("fade"), std::string::npos) << recorded;

    host.work = [&] {
        auto* amount = Amount();
        if (!amount) return 0;
        EXPECT_EQ(amount->getValue(), 0.5f) << "the last amount comes back";
        EXPECT_EQ(Read(doc), half) << "and the preview shows it at once";
        amount->setValue(0.2501f, nullptr);
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Fade"}), "");
        recorded = channel.text();
    }
    const Pixels quarter = Read(doc);
    EXPECT_EQ(quarter, Faded(screened, ramp, 25)) << "in whole hundredths";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("fade 25\n"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), screened) << "undo restores exactly";
    ASSERT_EQ(Play("fade 25\n"), "");
    EXPECT_EQ(Read(doc), quarter) << "the recorded line gives the dialog's pixels";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramFade, WithNothingToFadeTheDialogDoesNotOpen) {
    bool ran = false;
    host.work = [&] {
        ran = true;
        return 1;
    };
    const Pixels blank = Read(doc);
    const int steps = Steps();
    (void)shell->handle({"command", "MenuEdit|Fade"});
    EXPECT_FALSE(ran);
    EXPECT_EQ(Read(doc), blank);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramFade, LinesTakeOnlyAPercentageAndTheTokenItsForm) {
    const struct {
        const char* line;
        bool read;
    } cases[] = {{"fade 50\n", true}, {"fade 0\n", true},     {"fade 100\n", true}, {"fade 150\n", false},
                 {"fade -1\n", false}, {"fade\n", false},       {"fade 5 5\n", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string("is_orvella_3\nscript_version_number version 15\n") + k.line, &read);
        EXPECT_EQ(read, k.read);
        const std::string text = orvella_test::session_to_text(bytes);
        if (k.read) EXPECT_NE(text.find(k.line), std::string::npos) << text;
        else EXPECT_EQ(text.find("fade"), std::string::npos) << text;
    }
    // Token 36, ten bytes, the percentage last.
    orvella_test::RecordingChannel channel;
    Zantiq::Orvella::Effects::rec_fade(50);
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char token[] = {0, 36, 0, 0, 0, 0, 0, 10, 0, 50};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(token), std::end(token)), bytes.end());

    // A refused line changes nothing, not even the remembered percentage.
    RampAndScreen();
    const int steps = Steps();
    EXPECT_NE(Play("fade 150\n"), "");
    EXPECT_EQ(Read(doc), screened);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramFade, OnALayerTheMaskByteFadesToo) {
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    Picture::picture* l = dynamic_cast<Picture::picture*>(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(static_cast<Picture::canvas*>(l), doc);
    const Pixels empty = Read(l);
    // A painted step: opaque colours over part of the layer.
    Rect area{0, 0, l->height, int16_t(l->width / 2)};
    ASSERT_TRUE(save_floating_for_undo(doc, doc->selected_cruiser, &area, 7));
    Pixels row(size_t(area.right), 0xFF204080u);
    for (int y = area.top; y < area.bottom; ++y)
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, area.right, row.data()));
    Picture::done_with_undo();
    const Pixels painted = Read(l);
    ASSERT_NE(painted, empty);
    ASSERT_EQ(Play("fade 50\n"), "");
    EXPECT_EQ(Read(l), Faded(painted, empty, 50, true));
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(l), painted);

    // With the canvas current, the dialog makes the painted layer current
    // while it shows and puts the canvas back when it closes.
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, true);
    ASSERT_EQ(doc->selected_cruiser, nullptr);
    Picture::cruiser* during = nullptr;
    host.work = [&] {
        during = doc->selected_cruiser;
        if (auto* amount = Amount()) amount->setValue(0.5f, nullptr);
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Fade"}), "");
    EXPECT_EQ(during, static_cast<Picture::cruiser*>(dynamic_cast<Picture::layer*>(l)));
    EXPECT_EQ(doc->selected_cruiser, nullptr);
    // The effect works over the part of the layer over the document.
    const Pixels faded = Read(l), expected = Faded(painted, empty, 50, true);
    const auto* item = dynamic_cast<Picture::layer*>(l);
    ASSERT_NE(item, nullptr);
    int inside = 0;
    for (int y = 0; y < l->height; ++y)
        for (int x = 0; x < l->width; ++x) {
            const size_t i = size_t(y) * size_t(l->width) + size_t(x);
            const int dy = y + item->v, dx = x + item->h;
            const bool over = dy >= 0 && dy < doc->height && dx >= 0 && dx < doc->width;
            inside += over ? 1 : 0;
            ASSERT_EQ(faded[i], over ? expected[i] : painted[i]) << x << "," << y;
        }
    EXPECT_GT(inside, 0);
}

TEST_F(ProgramFade, AFadeTheUserStopsIsTakenBackWhole) {
    RampAndScreen();
    const int steps = Steps();
    struct Cancelling : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    EventClock::set(&cancelling);
    (void)Play("fade 100\n");
    EventClock::set(nullptr);
    EXPECT_EQ(Read(doc), screened) << "the stopped fade changed nothing";
    EXPECT_EQ(Steps(), steps) << "and left no step";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), ramp) << "the step before them is whole";
}

} // namespace program_fade_test
