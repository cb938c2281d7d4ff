// Soften, Sharpen and Highpass through the effects framework: a run gives
// the processor's pixels in one undo step and records its line; previews do
// not accumulate, also where the soften reaches past a selection; a cancel
// takes the pass back with no step and no record; records out of range and
// the unavailable disc aperture change nothing; on a layer only the layer
// changes; script lines are held to their ranges, replayed through the
// manager and recorded again; tokens out of range are refused before work.
#include "effects_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "effects/focus/image_processing_effects.h"
#include "effects/focus/image_processor_script.h"
#include "imaging/disc_filter.h"
#include "imaging/pixel_database.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Checks three filter effects and their script lines against reference pixels, undo step counts
// and recorded text. Filters are reached by opening and executing an effect on the manager, by
// playing script text, and by handing raw token bytes to a handler; the recorders are also called
// directly. Pixel tests share one pattern: write noise, note pixels and step count, run, compare,
// then undo an applied run so that the next table row starts from the same canvas. Script values
// outside a range are pulled to its nearest end, whereas argument records and stored tokens with
// such values are refused, so the tables for lines and tokens expect different results.
class ImageProcessingEffectsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The three argument types are named here because their script lines are played, printed
        // and listed by tests below. A further effect with a line of its own needs its argument
        // type added to this list before its text can be tested the same way.
        AttachDeclaredLines<Fx::SoftenArguments, Fx::SharpenArguments, Fx::HighpassArguments>();
    }

    // The processor's pixels for `before` on a copy standing in for the canvas.
    static Image Processed(int16_t op, const Image& before, int w, int h, const Im::SharpenArguments& values,
                           const Rect& rect) {
        // The scratch store has the same size as the canvas under test, so a filter that reads
        // past the edge of its rectangle meets the same borders in both places.
        RIP::IPictureDatabase* db = tile_store::create(short(w), short(h), 0xFF000000u, RIP::tile_data_pixels, 0, 0);
        // Rows are packed without padding, so row y starts at element y * w. The product is formed
        // in size_t, which keeps it out of int arithmetic.
        for (int y = 0; y < h; ++y) EXPECT_TRUE(tile_store::put_row(db, y, 0, w, before.data() + size_t(y) * w));
        // The caller passes its own record by const reference, and size and target must be
        // overwritten, so the work is done on a copy. The caller can then use the same record for
        // a second comparison.
        Im::SharpenArguments a = values;
        a.width = short(w);
        a.height = short(h);
        a.main_canvas = true;
        a.target = db;
        Im::CPixelDatabase p;
        // A SharpenArguments is passed whatever the operation, as it derives from the base record
        // that holds aperture and amount. The check is an EXPECT because a fatal gtest assertion
        // can only stand in a function returning void.
        EXPECT_EQ(p.imageEffectProcessor(op, a, rect, false), Im::FilterStatus::done);
        Image out(before.size());
        // The pixels are copied out before the store is disposed, so the returned image owns its
        // data.
        for (int y = 0; y < h; ++y) EXPECT_TRUE(tile_store::get_row(db, y, 0, w, out.data() + size_t(y) * w));
        tile_store::dispose(db);
        return out;
    }

    // One run through the manager as a dialog's OK would make it.
    bool Run(const char* name, Fx::IEffectArguments* args, short code, std::string* recorded = nullptr) {
        // The channel is opened before the effect and read after deleteEffect, so text written at
        // any stage of the run is caught, including text from a run that should have recorded
        // nothing.
        orvella_test::RecordingChannel channel;
        bool applied = false;
        // A refused create skips both execution and recording, and the function returns false, so
        // a caller cannot tell from the result alone which of the two stages refused.
        if (manager->createEffect(name, args, false, code)) {
            applied = manager->executeEffect(args);
            // Recording follows only a successful execution. Its own result is dropped, so a test
            // that cares about the line must compare the recorded text.
            if (applied) (void)manager->recordEffect(args);
        }
        // This is reached after a refusal as well as after success, so one table row does not
        // leave its effect open for the next.
        manager->deleteEffect();
        if (recorded) *recorded = channel.text();
        return applied;
    }
};

TEST_F(ImageProcessingEffectsTest, ARunGivesTheProcessorsPixelsInOneStepAndRecordsItsLine) {
    // The canvas has 40 rows and 48 columns, while the noise and the reference take the width
    // first, as 48 and 40. With unequal sides, a mix-up of the two shows as a mismatch.
    Picture::canvas* c = Shown(40, 48);
    const Image before = Noise(48, 40, 3);
    Write(c, before);
    // The code goes to createEffect and has the number that the same effect's stored token carries
    // further down (21, 22, 20). The op goes straight to the processor for the reference pixels.
    // The two are separate numberings and must be paired correctly in each row.
    struct Case {
        const char* name;
        short code;
        int16_t op;
        // Values are printed in a field ten characters wide with five decimals after one
        // separating space. So 4 gives three padding spaces before 4.00000, and the comparison
        // with the recorded text is exact down to the spaces.
        const char* line;
    } cases[] = {
        {"Soften", 21, Im::kImageSoften, "soften aperture_type 1 amount    4.00000\n"},
        {"Highpass", 22, Im::kImageHighpass, "highpass aperture_type 1 amount    4.00000\n"},
        {"Sharpen", 20, Im::kImageSharpen,
         "sharpen aperture_type 1 amount    4.00000 highlight    0.75000 shadow    0.50000 red 1 green 0 blue 1\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fx::SoftenArguments soften;
        Fx::HighpassArguments highpass;
        Fx::SharpenArguments sharpen;
        // The pointer starts at the sharpen record and is moved only for the other two operations,
        // so the Sharpen row needs no test of its own.
        Fx::BaseImageProcessingArguments* args = &sharpen;
        if (k.op == Im::kImageSoften) args = &soften;
        if (k.op == Im::kImageHighpass) args = &highpass;
        // All three records get the same aperture and amount, not just the one being run. That is
        // why sharpen.image can serve below as the source of reference values for soften and
        // highpass too.
        for (Fx::BaseImageProcessingArguments* a : {static_cast<Fx::BaseImageProcessingArguments*>(&soften),
                                                    static_cast<Fx::BaseImageProcessingArguments*>(&highpass),
                                                    static_cast<Fx::BaseImageProcessingArguments*>(&sharpen)}) {
            a->values().aperture_type = 1;
            a->values().amount = 4.0f;
        }
        // Green is not set, and the expected line shows it as 0. The mix of 1, 0, 1 would reveal a
        // green channel swapped with a neighbour in the record.
        sharpen.image.highlight = 0.75f;
        sharpen.image.shadow = 0.5f;
        sharpen.image.red = 1;
        sharpen.image.blue = 1;
        const int steps = Steps(c);
        std::string recorded;
        ASSERT_TRUE(Run(k.name, args, k.code, &recorded));
        EXPECT_EQ(recorded, k.line);
        // The count is compared with the value taken just before the run, because the undo history
        // already holds whatever earlier rows and the set-up left there.
        EXPECT_EQ(Steps(c), steps + 1);
        // The rectangle is given as top, left, bottom, right, so 40 is the bottom and 48 the right
        // edge, covering the whole canvas.
        EXPECT_EQ(Read(c), Processed(k.op, before, 48, 40, sharpen.image, Rect{0, 0, 40, 48}));
        // The undo is both a check and a preparation: the replay below is compared with pixels
        // computed from the untouched noise, so the first pass has to be gone before the line is
        // played.
        Picture::undo(false);
        EXPECT_EQ(Read(c), before);

        // The recorded line played again gives the same pixels and records itself again.
        std::string again;
        ASSERT_TRUE(Play(recorded, &again));
        EXPECT_EQ(again, recorded);
        EXPECT_EQ(Read(c), Processed(k.op, before, 48, 40, sharpen.image, Rect{0, 0, 40, 48}));
        // Takes back the replayed pass so that the next row again starts from the noise in before.
        Picture::undo(false);
    }
}

TEST_F(ImageProcessingEffectsTest, PreviewsDoNotAccumulateAndACancelTakesThePassBack) {
    Picture::canvas* c = Shown(48, 48);
    const Image before = Noise(48, 48, 13);
    Write(c, before);
    // The selection spans 18 by 18 pixels and leaves at least 12 unselected pixels on each side,
    // so the soften has real neighbours to read outside it.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{12, 12, 30, 30}, false));
    // Pixels and step count are taken after the selection is made, so anything the selection
    // itself changes belongs to the baseline and is not blamed on the previews.
    const Image selected = Read(c);
    const int steps = Steps(c);
    Fx::SoftenArguments args;
    args.image.aperture_type = 1;
    args.image.amount = 9.0f;
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(manager->createEffect("Soften", &args, false, 21));
        ASSERT_TRUE(manager->executeEffect(&args));
        const Image once = Read(c);
        // Guards the later comparison: if the first preview had changed nothing, equal images
        // would prove nothing about accumulation.
        EXPECT_NE(once, selected);
        // The amounts run 9, 3, 9 within one open effect. If a pass worked on the result of the
        // one before, the third image would carry traces of the first two and differ from the
        // first.
        args.image.amount = 3.0f;
        ASSERT_TRUE(manager->executeEffect(&args));
        args.image.amount = 9.0f;
        ASSERT_TRUE(manager->executeEffect(&args));
        EXPECT_EQ(Read(c), once) << "each preview starts from the untouched pixels, the soften's margin too";
        // Cancel comes before delete, while the effect still exists to take its pass back. The
        // channel stays open past both calls, so a line written by either would make the text
        // non-empty.
        manager->cancelEffect();
        manager->deleteEffect();
        recorded = channel.text();
    }
    EXPECT_EQ(Read(c), selected);
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(recorded, "");
}

// The rows sit on and just beyond the limits: amounts 0 and 100 run while 100.5 and -0.1 do not,
// and apertures 0 and 3 are refused. Amount 0 still counts as an applied run with its own step and
// line. NaN has its own row because each ordered comparison with it is false, so a check written
// only as "below minimum or above maximum" would let it through.
TEST_F(ImageProcessingEffectsTest, RecordsOutOfRangeAndTheUnavailableDiscChangeNothing) {
    Picture::canvas* c = Shown(32, 32);
    const Image before = Noise(32, 32, 7);
    Write(c, before);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int16_t aperture;
        float amount, highlight, shadow;
        bool applied;
    } cases[] = {
        {"Soften", 1, 0.0f, 0, 0, true},      {"Soften", 1, 100.0f, 0, 0, true},
        {"Soften", 1, 100.5f, 0, 0, false},   {"Soften", 0, 3.0f, 0, 0, false},
        {"Soften", 3, 3.0f, 0, 0, false},     {"Soften", 1, nan, 0, 0, false},
        {"Highpass", 1, -0.1f, 0, 0, false},  {"Highpass", 3, 5.0f, 0, 0, false},
        {"Sharpen", 1, 2.0f, 1.0f, 0.0f, true}, {"Sharpen", 1, 2.0f, 1.1f, 0.5f, false},
        {"Sharpen", 1, 2.0f, 0.5f, -0.1f, false},
        // The disc aperture's filter is not in the program: refused, nothing changed.
        {"Soften", 2, 3.0f, 0, 0, false},     {"Sharpen", 2, 3.0f, 1, 1, false},
        {"Highpass", 2, 3.0f, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.name << " " << k.aperture << " " << k.amount);
        Fx::SoftenArguments soften;
        Fx::HighpassArguments highpass;
        Fx::SharpenArguments sharpen;
        Fx::BaseImageProcessingArguments* args = &sharpen;
        if (std::string(k.name) == "Soften") args = &soften;
        if (std::string(k.name) == "Highpass") args = &highpass;
        // Aperture and amount are set through the base pointer and reach whichever record was
        // chosen. The sharpen-only fields are set directly and have no effect on the other two
        // runs.
        args->values().aperture_type = k.aperture;
        args->values().amount = k.amount;
        sharpen.image.highlight = k.highlight;
        sharpen.image.shadow = k.shadow;
        sharpen.image.red = sharpen.image.green = sharpen.image.blue = 1;
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_EQ(Run(k.name, args, 21, &recorded), k.applied);
        EXPECT_EQ(Steps(c), steps + (k.applied ? 1 : 0));
        EXPECT_EQ(recorded.empty(), !k.applied);
        // Only an applied run has a step to take back. An undo after a refusal would remove an
        // earlier step and could spoil the comparison on the next line.
        if (k.applied) Picture::undo(false);
        EXPECT_EQ(Read(c), before);
    }
}

// An effect's own record writes nothing for values its run refuses, so a
// recorded line always replays.
TEST_F(ImageProcessingEffectsTest, EachRecordRefusesWhatItsRunRefuses) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Aperture 2 is expected to be recorded here although the run above refuses it with no disc
    // filter present. The record looks at the values alone, and 2 lies within their range; whether
    // a filter is available is decided only when the effect runs.
    const struct {
        const char* name;
        int16_t aperture;
        float amount, highlight, shadow;
        bool recorded;
    } cases[] = {
        {"Sharpen", 1, 2.0f, 1.0f, 0.0f, true},   {"Sharpen", 2, 100.0f, 0.0f, 1.0f, true},
        {"Sharpen", 1, 100.5f, 1.0f, 1.0f, false}, {"Sharpen", 3, 2.0f, 1.0f, 1.0f, false},
        {"Sharpen", 0, 2.0f, 1.0f, 1.0f, false},   {"Sharpen", 1, 2.0f, 1.5f, 1.0f, false},
        {"Sharpen", 1, 2.0f, 1.0f, nan, false},    {"Soften", 1, 100.5f, 0, 0, false},
        {"Soften", 2, 3.0f, 0, 0, true},           {"Highpass", 0, 3.0f, 0, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.name << " " << k.aperture << " " << k.amount << " " << k.highlight);
        Fx::SoftenArguments soften;
        Fx::HighpassArguments highpass;
        Fx::SharpenArguments sharpen;
        Fx::BaseImageProcessingArguments* args = &sharpen;
        if (std::string(k.name) == "Soften") args = &soften;
        if (std::string(k.name) == "Highpass") args = &highpass;
        args->values().aperture_type = k.aperture;
        args->values().amount = k.amount;
        sharpen.image.highlight = k.highlight;
        sharpen.image.shadow = k.shadow;
        orvella_test::RecordingChannel channel;
        // The effect is fetched by name and asked to record without being created or executed, so
        // the refusal has to come from record itself and not from an earlier stage of a run.
        EXPECT_EQ(manager->findEffect(k.name)->record(args), k.recorded);
        // The return value and the channel are checked separately: a refusal must leave no partial
        // line behind, and a success must really have written something.
        EXPECT_EQ(channel.text().empty(), !k.recorded) << channel.text();
    }
}

TEST_F(ImageProcessingEffectsTest, TheDiscApertureRunsTheRegisteredFilter) {
    Picture::canvas* c = Shown(32, 32);
    Write(c, Noise(32, 32, 9));
    struct Painting : Im::IDiscFilter {
        // Starts as soften, which differs from the highpass expected later, so that check passes
        // only if the call really delivered the kind.
        Im::DiscFilterKind kind = Im::DiscFilterKind::soften;
        int calls = 0;
        Im::FilterStatus apply_disc_filter(Im::DiscFilterKind k, const Im::BaseImageProcessingArguments& a,
                                           const Rect& rect, float, float, float, bool, bool) override {
            kind = k;
            ++calls;
            const uint32_t grey = 0x00808080u;
            // Paints just the top row of the rectangle, one pixel per call, into the store named
            // by the arguments. A failed write is reported as a status, which is how the processor
            // learns of it.
            for (int x = rect.left; x < rect.right; ++x)
                if (!tile_store::put_row(a.target, rect.top, x, 1, &grey)) return Im::FilterStatus::store_failed;
            return Im::FilterStatus::done;
        }
    } disc;
    // The registration is shared beyond this test, so the previous filter is kept in order to be
    // put back.
    Im::IDiscFilter* was = Im::DiscFilter::set(&disc);
    Fx::HighpassArguments args;
    args.image.aperture_type = 2;
    args.image.amount = 5.0f;
    std::string recorded;
    // An EXPECT is used so that a failure does not leave the function before the old filter is
    // restored.
    EXPECT_TRUE(Run("Highpass", &args, 22, &recorded));
    // Restored before the remaining checks, because disc is a local object and a registration that
    // outlived it would point at a dead one.
    Im::DiscFilter::set(was);
    EXPECT_EQ(disc.calls, 1);
    EXPECT_EQ(disc.kind, Im::DiscFilterKind::highpass);
    EXPECT_EQ(Read(c)[5], 0x00808080u);
    EXPECT_EQ(recorded, "highpass aperture_type 2 amount    5.00000\n");
}

TEST_F(ImageProcessingEffectsTest, OnALayerOnlyTheLayerChanges) {
    Picture::canvas* c = Shown(40, 40);
    const Image paper = Noise(40, 40, 1);
    Write(c, paper);
    Picture::layer* l = Layer(c, 0x00000000u);
    const Image drawn = Noise(40, 40, 2);
    Write(l, drawn);
    // Makes the layer the target of the line played next; without this the run would have no
    // reason to leave the canvas pixels alone.
    c->set_selected_cruiser(l);
    ASSERT_TRUE(Play("sharpen aperture_type 1 amount 3 highlight 1 shadow 1 red 1 green 1 blue 1\n"));
    EXPECT_EQ(Read(c), paper);
    // Shows that the pass did something, so the unchanged canvas above is not merely the result of
    // a line that was ignored.
    EXPECT_NE(Read(l), drawn);
    Picture::undo(false);
    EXPECT_EQ(Read(l), drawn);
    c->set_selected_cruiser(nullptr);
}

// Two kinds of bad input are told apart. A complete line with values out of range is kept and
// corrected: aperture 3 becomes 2, aperture 0 becomes 1, amount 250 becomes 100, amount 0 becomes
// 0.0999, red 7 becomes 1 and blue -1 becomes 0. A line with a missing or surplus word is dropped
// whole.
TEST_F(ImageProcessingEffectsTest, ScriptLinesAreHeldToTheirRangesAndBrokenOnesRefused) {
    struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        {"soften aperture_type 3 amount 0\n", "soften aperture_type 2 amount    0.09990\n"},
        {"highpass aperture_type 0 amount 250\n", "highpass aperture_type 1 amount  100.00000\n"},
        {"sharpen aperture_type 1 amount 2 highlight 5 shadow 0 red 7 green 0 blue -1\n",
         "sharpen aperture_type 1 amount    2.00000 highlight    1.00000 shadow    0.09990 red 1 green 0 blue 0\n"},
        {"soften aperture_type 1 amount 2 extra\n", ""},
        {"soften amount 2\n", ""},
        {"sharpen aperture_type 1 amount 2 highlight 1 shadow 1 red 1 green 1\n", ""},
        {"highpass aperture_type 1\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        // The line is turned into session bytes behind a two-line heading and then back into text,
        // so what is compared has passed through the token form and is not an echo of the input.
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string("is_orvella_3\nscript_version_number version 15\n") + k.line);
        const std::string text = orvella_test::session_to_text(bytes);
        // For a refused line the first six characters, such as "soften" or "sharpe", are searched
        // for. That catches the command in any form, including one with corrected values.
        if (*k.printed) EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else EXPECT_EQ(text.find(std::string(k.line).substr(0, 6)), std::string::npos) << text;
    }
}

TEST_F(ImageProcessingEffectsTest, TokensOutOfRangeAreRefusedBeforeAnyWork) {
    Picture::canvas* c = Shown(32, 32);
    const Image before = Noise(32, 32, 11);
    Write(c, before);
    // Appends the lowest n bytes of v, most significant first: the value 14 written with n = 4
    // gives 00 00 00 0E.
    const auto big = [](std::vector<unsigned char>& b, uint32_t v, int n) {
        for (int shift = 8 * (n - 1); shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
    };
    // Copies the bit pattern of the float instead of converting its value, so 3.0f becomes
    // 0x40400000 and not 3. memcpy does this without breaking the aliasing rules.
    const auto f = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    };
    // Token 21 or 22: aperture (16 bits), amount (float).
    const auto aperture = [&](uint16_t token, int16_t type, float amount) {
        std::vector<unsigned char> b;
        big(b, token, 2);
        big(b, 0, 2);
        // The length counts the eight header bytes as well: 2 for the token, 2 zero bytes and 4
        // for the length itself, plus 2 for the aperture and 4 for the amount, make 14.
        big(b, 14, 4);
        big(b, uint16_t(type), 2);
        big(b, f(amount), 4);
        return b;
    };
    struct Case {
        std::vector<unsigned char> token;
        script_handler handler;
        bool played;
    } cases[] = {
        {aperture(21, 1, 3.0f), Fx::proc_soften, true},
        {aperture(21, 3, 3.0f), Fx::proc_soften, false},
        {aperture(22, 1, 101.0f), Fx::proc_highpass, false},
        {aperture(22, 1, std::numeric_limits<float>::infinity()), Fx::proc_highpass, false},
    };
    for (const Case& k : cases) {
        const int steps = Steps(c);
        session_channel* channel = session_init(1, k.token.data(), k.token.size());
        token_header header{};
        // The header is read first and handed to the handler, which then finds the channel
        // standing at the first value. The same order has to be kept wherever a handler is called
        // directly.
        ASSERT_EQ(session_get_header(channel, &header), 0);
        const bool played = k.handler(kRequestReplay, channel, &header, nullptr, false);
        session_dispose(channel);
        EXPECT_EQ(played, k.played);
        EXPECT_EQ(Steps(c), steps + (k.played ? 1 : 0));
        // Whether the token was played or refused, the handler must leave no run open on the
        // manager, or the next effect would start on top of it.
        EXPECT_FALSE(manager->runOpen());
        if (k.played) Picture::undo(false);
        EXPECT_EQ(Read(c), before);
    }
    // A sharpen token cut short after its amount.
    std::vector<unsigned char> cut;
    // The length of 14 agrees with the bytes present, but a sharpen token needs 28: the eight
    // header bytes, aperture, three floats and three 16-bit channels. The token is thus short for
    // its kind, not inconsistent with itself.
    big(cut, 20, 2);
    big(cut, 0, 2);
    big(cut, 14, 4);
    big(cut, 1, 2);
    big(cut, f(2.0f), 4);
    session_channel* channel = session_init(1, cut.data(), cut.size());
    token_header header{};
    // Either the header reader or the handler may refuse the short token. Both are acceptable
    // here; what must hold in each case is the unchanged canvas checked at the end.
    if (session_get_header(channel, &header) == 0)
        EXPECT_FALSE(Fx::proc_sharpen(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);
    EXPECT_EQ(Read(c), before);
}

// Each effect takes only a record of its own kind: a sibling record, a bare
// header or a record of another effect is refused before any work, however
// valid its values.
TEST_F(ImageProcessingEffectsTest, EachEffectTakesOnlyItsOwnRecordKind) {
    Fx::SoftenArguments soften;
    Fx::HighpassArguments highpass;
    Fx::SharpenArguments sharpen;
    // All three records get valid values, so a refusal below can only come from the kind of
    // record. The cast is needed because a braced list in a range-for must have elements of one
    // type.
    for (Im::BaseImageProcessingArguments* v : {&soften.image, &highpass.image,
                                                 static_cast<Im::BaseImageProcessingArguments*>(&sharpen.image)}) {
        v->aperture_type = Im::kGaussianAperture;
        v->amount = 5.0f;
    }
    sharpen.image.highlight = sharpen.image.shadow = 0.5f;
    Fx::IEffectArguments bare;
    Fx::SoftenEffect softenEffect;
    Fx::HighpassEffect highpassEffect;
    Fx::SharpenEffect sharpenEffect;
    struct Case {
        Fx::Effect* effect;
        Fx::IEffectArguments* args;
        bool taken;
    } cases[] = {
        {&softenEffect, &soften, true},      {&softenEffect, &highpass, false},   {&softenEffect, &sharpen, false},
        {&highpassEffect, &highpass, true},  {&highpassEffect, &soften, false},   {&highpassEffect, &bare, false},
        {&sharpenEffect, &sharpen, true},    {&sharpenEffect, &soften, false},    {&sharpenEffect, nullptr, false},
    };
    // No recording channel is open here, yet record is expected to return true for a matching
    // kind. Its result therefore tells whether the record was accepted, not whether text was
    // written. A null pointer has to be refused like a wrong kind.
    for (const Case& c : cases) {
        EXPECT_EQ(c.effect->acceptsArguments(c.args), c.taken);
        EXPECT_EQ(c.effect->record(c.args), c.taken);
    }
    // A copy is a record of the same kind.
    Fx::SoftenArguments copy = soften;
    // The kind check hands back the same pointer on a match and null otherwise, and copying a
    // record must not lose its kind.
    EXPECT_EQ(Fx::SoftenArguments::of(&copy), &copy);
    EXPECT_EQ(Fx::SharpenArguments::of(&copy), nullptr);
}


// The line's token, its text and list, and stored tokens' text and list
// (well formed, at the ends of their ranges, past them, cut short).
TEST_F(ImageProcessingEffectsTest, ItsLineAndStoredTokensAreReadWrittenAndListedAsRecorded) {
    std::vector<std::string> shown;
    // Each row gives a line, the token and field list it must produce, and the text and list read
    // back from that token. The text shows the corrected values: aperture 3, amount 200, highlight
    // 0.01, shadow 2, red 5 and green -1 come back as 2, 100, 0.0999, 1, 1 and 0. A highpass
    // amount of 0.1 is kept, as it lies just above the lowest value of 0.0999. The last row lacks
    // its amount and is refused.
    const std::vector<orvella_test::LineRecordCase> lines = {
        {"sharpen aperture_type 2 amount 5 highlight 0.5 shadow 0.25 red 1 green 0 blue 1\n",
         {{true, "001400000000001C000240A000003F0000003E800000000100000001",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          {"sharpen aperture_type 2 amount    5.00000 highlight    0.50000 shadow    0.25000 red 1 green 0 blue 1\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"sharpen aperture_type 3 amount 200 highlight 0.01 shadow 2 red 5 green -1 blue 0\n",
         {{true, "001400000000001C000242C800003DCC985F3F800000000100000000",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          {"sharpen aperture_type 2 amount  100.00000 highlight    0.09990 shadow    1.00000 red 1 green 0 blue 0\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"sharpen aperture_type 1 amount 0.05 highlight 0.5 shadow 0.5 red 1 green 1 blue 1\n",
         {{true, "001400000000001C00013DCC985F3F0000003F000000000100010001",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          {"sharpen aperture_type 1 amount    0.09990 highlight    0.50000 shadow    0.50000 red 1 green 1 blue 1\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"soften aperture_type 1 amount 2.5\n",
         {{true, "001500000000000E000140200000",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          {"soften aperture_type 1 amount    2.50000\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          ""}},
        {"soften aperture_type 0 amount 1000\n",
         {{true, "001500000000000E000142C80000",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          {"soften aperture_type 1 amount  100.00000\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          ""}},
        {"highpass aperture_type 2 amount 0.1\n",
         {{true, "001600000000000E00023DCCCCCD",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          {"highpass aperture_type 2 amount    0.10000\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          ""}},
        {"highpass aperture_type 2\n",
         RefusedLine()},
    };
    // Stored tokens are not corrected as lines are. An amount of 0 prints as 0.00000 although a
    // line would raise it to 0.0999, and the channels keep full 16-bit values such as 32767 and
    // -32768. A token out of range prints no line and ends in #3 instead of #0; one cut short also
    // has "refused" at the end of its list.
    const std::vector<orvella_test::TokenRecordCase> tokens = {
        {"001400000000001C000240A000003F0000003E800000000100000001",
         {{"sharpen aperture_type 2 amount    5.00000 highlight    0.50000 shadow    0.25000 red 1 green 0 blue 1\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"001400000000001C000100000000000000003F8000007FFF80000005",
         {{"sharpen aperture_type 1 amount    0.00000 highlight    0.00000 shadow    1.00000 red 32767 green -32768 blue 5\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"001400000000001C000340A000003F0000003E800000000100000001",
         {{"#3",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"001400000000001C000240A000003F8000013E800000000100000001",
         {{"#3",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 459..3 649..6553600 0.0099..100 ;8@14+4 466..0 649..65536 0.0099..1 ;8@18+4 467..0 649..65536 0.0099..1 ;2@22+2 0..0 0..0 0..0 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"001500000000000E000140200000",
         {{"soften aperture_type 1 amount    2.50000\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          0}},
        {"001500000000000E000242C80001",
         {{"#3",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          0}},
        {"001600000000000E000242C80000",
         {{"highpass aperture_type 2 amount  100.00000\n#0",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;\n"},
          0}},
        {"001600000000000C000242C8",
         {{"#3",
           "7@8+2 472..0 65536..131072 0..0 ;8@10+4 183..3 65536..6553600 1..100 ;refused\n"},
          0}},
    };
    ExpectLineTable(lines, tokens, shown);
}


// The "image_processor" line, whose sharpen plays through the Sharpen effect.
class ImageProcessorLineTest : public ImageProcessingEffectsTest {
protected:
    void SetUp() override {
        ImageProcessingEffectsTest::SetUp();
        // Attached after the base set-up, so the Sharpen effect that this line plays through is
        // already in place.
        Fx::attach_image_processor_script();
    }
};

// The line's token, its text and list, and stored tokens' text and list
// (well formed, at the ends of their ranges, past them, cut short).
TEST_F(ImageProcessorLineTest, ItsLineAndStoredTokensAreReadWrittenAndListedAsRecorded) {
    std::vector<std::string> shown;
    // The limits differ from those of the single-effect lines: aperture runs from 0 to 1, so 2
    // becomes 1, and the lowest value for highlight is 0, so -1 becomes 0 and not 0.0999.
    // Operation 3 becomes 2. Numbers are printed in a field eight wide, so 5 gets one padding
    // space while 100.00000 already fills nine characters and gets none. The last row lacks
    // sharpen_blue and is refused.
    const std::vector<orvella_test::LineRecordCase> lines = {
        {"image_processor operation 1 aperture_type 1 amount 5 highlight 0.5 shadow 0.25 sharpen_red 1 sharpen_green 0 sharpen_blue 1\n",
         {{true, "013000000000001E0001000140A000003F0000003E800000000100000001",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          {"image_processor operation 1 aperture_type 1 amount  5.00000 highlight  0.50000 shadow  0.25000 sharpen_red 1 sharpen_green 0 sharpen_blue 1\n#0",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"image_processor operation 1 aperture_type 0 amount 100 highlight 1 shadow 0 sharpen_red 0 sharpen_green 1 sharpen_blue 0\n",
         {{true, "013000000000001E0001000042C800003F80000000000000000000010000",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          {"image_processor operation 1 aperture_type 0 amount 100.00000 highlight  1.00000 shadow  0.00000 sharpen_red 0 sharpen_green 1 sharpen_blue 0\n#0",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"image_processor operation 3 aperture_type 2 amount 200 highlight -1 shadow 2 sharpen_red 5 sharpen_green -1 sharpen_blue 7\n",
         {{true, "013000000000001E0002000142C80000000000003F800000000100000001",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          {"image_processor operation 2 aperture_type 1 amount 100.00000 highlight  0.00000 shadow  1.00000 sharpen_red 1 sharpen_green 0 sharpen_blue 1\n#0",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"image_processor operation 0 aperture_type 0 amount 1 highlight 0 shadow 0 sharpen_red 0 sharpen_green 0\n",
         RefusedLine()},
    };
    // As with the other stored tokens, a value out of range is refused with #3 and not corrected,
    // even where the same value in a line would be pulled to the limit. Aperture 0 is valid here
    // and prints unchanged.
    const std::vector<orvella_test::TokenRecordCase> tokens = {
        {"013000000000001E0001000140A000003F0000003E800000000100000001",
         {{"image_processor operation 1 aperture_type 1 amount  5.00000 highlight  0.50000 shadow  0.25000 sharpen_red 1 sharpen_green 0 sharpen_blue 1\n#0",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"013000000000001E0002000042C800003F80000000000000000000010000",
         {{"image_processor operation 2 aperture_type 0 amount 100.00000 highlight  1.00000 shadow  0.00000 sharpen_red 0 sharpen_green 1 sharpen_blue 0\n#0",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"013000000000001E0001000240A000003F0000003E800000000100000001",
         {{"#3",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"013000000000001E0001000142C800013F0000003E800000000100000001",
         {{"#3",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;\n"},
          0}},
        {"013000000000001C0001000140A000003F0000003E80000000010000",
         {{"#3",
           "7@8+2 460..0 0..131072 0..0 ;7@10+2 472..0 0..65536 0..0 ;8@12+4 459..1 0..6553600 0..100 ;8@16+4 466..2 0..65536 0..1 ;8@20+4 467..2 0..65536 0..1 ;2@24+2 0..0 0..0 0..0 ;2@26+2 0..0 0..0 0..0 ;2@28+2 0..0 0..0 0..0 ;refused\n"},
          0}},
    };
    ExpectLineTable(lines, tokens, shown);
}

// Each recorder writes its token's header, then each value in the order the
// replay reads it; with no recording running it writes nothing.
TEST(ImageProcessingRecorders, EachTokenCarriesItsValuesInOrderAndNothingWithoutARecording) {
    // The three fractions differ from each other, so values written in the wrong order change the
    // bytes. They are also exact in binary, which leaves no rounding to argue about in the
    // expected hex.
    Im::SharpenArguments sharpen;
    sharpen.aperture_type = 2;
    sharpen.amount = 0.5f;
    sharpen.highlight = 0.75f;
    sharpen.shadow = 0.125f;
    sharpen.red = 1;
    sharpen.green = 0;
    sharpen.blue = 1;
    Im::BaseImageProcessingArguments aperture;
    // Aperture 3 is outside the accepted range and is still expected in the output. The recorders
    // write what they are given; the range check belongs to the effect's record, so code calling a
    // recorder directly must check its values first.
    aperture.aperture_type = 3;
    aperture.amount = 0.5f;
    // The callbacks capture the two records by reference, which holds because both outlive the
    // loop that calls them.
    const struct {
        std::function<void()> record;
        const char* hex;
    } cases[] = {
        {[&] { Fx::rec_sharpen(sharpen); }, "001400000000001C00023F0000003F4000003E000000000100000001"},
        {[&] { Fx::rec_soften(aperture); }, "001500000000000E00033F000000"},
        {[&] { Fx::rec_highpass(aperture); }, "001600000000000E00033F000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        {
            // The inner scope closes this channel before the second call below, which is what
            // makes that call run with no recording in progress.
            orvella_test::RecordingChannel channel;
            c.record();
            EXPECT_EQ(orvella_test::session_hex(channel.bytes()), c.hex);
        }
        c.record();
        // Opened only after the call, so an empty result shows that the values were dropped and
        // not held back for the next recording.
        orvella_test::RecordingChannel opened;
        EXPECT_EQ(orvella_test::session_hex(opened.bytes()), "");
    }
}

} // namespace
} // namespace effects_test
