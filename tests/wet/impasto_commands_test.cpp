// Impasto depth and its commands: the depth plane and lighting made once,
// clearing depth with and without undo, and the three script commands read,
// written, played and refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture/clone_sources.h"
#include "picture/document_windows_neighbour.h"
#include "picture/media_neighbour.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "wet/impasto_commands.h"
#include "wet/impasto_lighting.h"
#include "wet/wet_services.h"
#include "wet_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Wet = Zantiq::Orvella::Wet;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// The text is spaced and padded exactly as the writer prints it, because the tests compare it
// character by character after a round trip. The -0.000 is deliberate: the sign of a zero has to
// survive too.
const char* const kTwoLights =
    "impasto_lighting amount 120 picture 2048 shine 3000 refl 0 exposure  1.250 nlights 2\n"
    "light brightness  1.200 conc 4 dir_x -0.500 dir_y  0.500 dir_z  0.707 red  1.000 green  0.500 blue  0.250\n"
    "light brightness  0.800 conc 30 dir_x  0.600 dir_y -0.000 dir_z  0.800 red  0.000 green  1.000 blue  1.000\n"
    "end_impasto_lighting\n";

// Brings up the script sessions and the impasto commands on top of the wet fixture, so that script
// lines can be turned into tokens and played.
class ImpastoCommandsTest : public WetTest {
protected:
    void SetUp() override {
        WetTest::SetUp();
        reset_session_channels();
        script_sessions().session_storage_type = 0;
        ASSERT_TRUE(initialize_scripts());
        Wet::impasto_init();
        // Puts the wet media services in place, through which the picture model can also ask for
        // impasto.
        Wet::install_wet_media_state();
    }
    // Reads the text into tokens and plays each through its command.
    static bool Play(const std::string& text) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(text, &ok);
        EXPECT_TRUE(ok) << text;
        session_channel* in = session_init(1, script.data(), script.size());
        token_header h{};
        bool played = true, any = false;
        // The loop ends when no further header can be read or when a command refuses its token. A
        // command must read its own body to the end, since nothing here skips what it leaves.
        while (played && session_get_header(in, &h) == 0) {
            switch (h.token) {
            case Wet::kImpastoLightingToken: played = Wet::proc_impasto_lighting(kRequestReplay, in, &h, nullptr, false); break;
            case Wet::kImpastoToggleToken: played = Wet::proc_impasto_toggle(kRequestReplay, in, &h, nullptr, false); break;
            case Wet::kClearImpastoToken: played = Wet::proc_impasto_clear(kRequestReplay, in, &h, nullptr, false); break;
            // Other tokens are passed over, and the continue goes to the next header without
            // counting them as played.
            default: (void)skip_token(in, &h); continue;
            }
            any = true;
        }
        session_dispose(in);
        // A script without a single impasto command counts as a failure, so a line that turned
        // into nothing cannot pass for a played one.
        return played && any;
    }
    static std::vector<uint32_t> Depth(Picture::picture* p) { return Plane(p->depth_db.get(), p->height, p->width); }
};

} // namespace

// A second call must find the plane and the lighting in place. Matching pointers show that neither
// was replaced, and the amount of 77 shows that the lighting was not reset to its defaults.
TEST_F(ImpastoCommandsTest, DepthPlaneAndLightingAreMadeOnce) {
    Picture::canvas* c = Document(40, 300);
    EXPECT_EQ(Wet::impasto_lighting_of(c), nullptr);
    ASSERT_TRUE(Wet::create_impasto(c));
    emap_impasto* e = Wet::impasto_lighting_of(c);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(c->depth_db.valid());
    // The assertion stops at the first wrong word, where an expectation could report thousands.
    for (uint32_t v : Depth(c)) ASSERT_EQ(v, Wet::kImpastoFlat);
    RIP::IPictureDatabase* db = c->depth_db.get();
    e->amount = 77;
    ASSERT_TRUE(Wet::create_impasto(c));
    EXPECT_EQ(Wet::impasto_lighting_of(c), e);
    EXPECT_EQ(c->depth_db.get(), db);
    EXPECT_EQ(e->amount, 77);
    // The picture model's media services reach the same maker.
    EXPECT_TRUE(Registered<Picture::IMediaState>::get().create_impasto(c));
}

// A depth plane the store cannot make is reported, not taken as made.
TEST_F(ImpastoCommandsTest, ADepthPlaneThatCannotBeMadeIsReported) {
    Picture::canvas* c = Document(40, 30);
    // The real width is kept because the document is used again below.
    const short width = c->width;
    c->width = -5; // no store makes a plane of this shape
    EXPECT_FALSE(Wet::create_impasto(c));
    EXPECT_FALSE(c->depth_db.valid());
    // With the width restored the same call succeeds, so the failed attempt left nothing behind
    // that blocks a later one.
    c->width = width;
    EXPECT_TRUE(Wet::create_impasto(c));
    EXPECT_TRUE(c->depth_db.valid());
}

// The document is 300 rows of 260 pixels. Rows 10 to 269 are raised to 0x9100 and the rest stay
// flat, so undo has to bring back a mixed plane and not one even level.
TEST_F(ImpastoCommandsTest, ClearingDepthReturnsItToFlatAndUndoBringsItBack) {
    Picture::canvas* c = Document(300, 260);
    ASSERT_TRUE(Wet::create_impasto(c));
    std::vector<uint32_t> raised(260, 0x9100);
    for (int y = 10; y < 270; ++y) ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, 260, raised.data()));
    const std::vector<uint32_t> before = Depth(c);
    // The recording has to be open before the clear, or the command's script line would be missed.
    orvella_test::RecordingChannel recording;
    ASSERT_TRUE(Wet::clear_impasto(c, true));
    for (uint32_t v : Depth(c)) ASSERT_EQ(v, Wet::kImpastoFlat);
    EXPECT_NE(recording.text().find("clear_impasto"), std::string::npos);
    Picture::undo(false);
    EXPECT_EQ(Depth(c), before);
    // Without depth, or on a layer that is not an image layer, nothing is cleared.
    DisposeDocument();
    // This document has had no depth plane made, so there is nothing to clear and the command
    // returns false.
    Picture::canvas* plain = Document(20, 20);
    EXPECT_FALSE(Wet::clear_impasto(plain, true));
    EXPECT_FALSE(Wet::clear_impasto(nullptr, true));
}

// The same text is taken through tokens and back, then played into the lighting, then recorded
// from it. Equal text at the end shows that no field is lost or swapped on either path.
TEST_F(ImpastoCommandsTest, LightingLinesReadWriteAndPlay) {
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(kTwoLights, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(orvella_test::session_to_text(bytes), kTwoLights);
    Picture::canvas* c = Document(30, 30);
    // The document has no lighting yet, so playing the command has to create it.
    ASSERT_TRUE(Play(kTwoLights));
    emap_impasto* e = Wet::impasto_lighting_of(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->amount, 120);
    EXPECT_EQ(e->picture, 2048); // each word names its own field
    EXPECT_EQ(e->shine, 3000);
    EXPECT_EQ(e->num_illuminants, 2);
    EXPECT_EQ(e->illuminants[1].concentration, 30);
    // Blue is the third colour, and its value of 0.25 differs from the red and green of the same
    // light, so a mixed-up order would show.
    EXPECT_FLOAT_EQ(e->illuminants[0].color[2], 0.25f);
    // Recording the lighting gives the same lines back.
    orvella_test::RecordingChannel recording;
    e->rec();
    EXPECT_EQ(recording.text(), kTwoLights);
    // The toggle and the clear command.
    for (const char* line : {"impasto_toggle visible 1\n", "impasto_toggle visible 0\n", "clear_impasto\n"}) {
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)), line);
        EXPECT_TRUE(ok);
    }
    // The number on the line names the state to reach: 1 shows the impasto and 0 hides it.
    ASSERT_TRUE(Play("impasto_toggle visible 1\n"));
    EXPECT_TRUE(c->impasto_enabled);
    ASSERT_TRUE(Play("impasto_toggle visible 0\n"));
    EXPECT_FALSE(c->impasto_enabled);
}

// The lighting token: its head, the count, then each light's record in
// turn; the script list shows the head's sliders and each light's.
TEST_F(ImpastoCommandsTest, TheLightingTokenHoldsEachLightAfterTheCount) {
    // A listed entry gives an offset and a size after the @ sign. The head ends at byte 22: 8 for
    // the header, four shorts, a float and the count make 8 + 8 + 4 + 2. Each light takes 30
    // bytes, so the first brightness is at 22 and the second at 22 + 30 = 52.
    const struct {
        std::string text;
        const char* hex;
        const char* listed;
    } cases[] = {
        {"impasto_lighting amount 100 picture 1 shine 2 refl 3 exposure 0.5 nlights 1\n"
         "light brightness 1.5 conc 7 dir_x -1 dir_y 0.25 dir_z 1 red 0.125 green 1 blue 0\nend_impasto_lighting\n",
         "012900000000003400640002000100033F00000000013FC000000007BF8000003E8000003F8000003E0000003F80000000000000",
         "7@8+2 303..1 65536..13107200 0..0 ;7@10+2 304..1 0..268435456 0..0 ;"
         "7@12+2 305..1 0..268435456 0..0 ;7@14+2 317..1 0..268435456 0..0 ;8@22+4 308..0 0..131072 0..2 ;"
         "7@26+2 309..1 0..16711680 0..0 ;8@28+4 310..0 -65535..65536 -1..1 ;"
         "8@32+4 311..0 -65535..65536 -1..1 ;8@36+4 312..0 -65535..65536 -1..1 ;8@40+4 313..0 0..65536 0..1 ;"
         "8@44+4 314..0 0..65536 0..1 ;8@48+4 315..0 0..65536 0..1 ;\n"},
        {kTwoLights,
         "012900000000005200780BB8080000003FA0000000023F99999A0004BF0000003F0000003F34FDF43F8000003F0000003E8000003F4CCCCD"
         "001E3F19999A800000003F4CCCCD000000003F8000003F800000",
         "7@8+2 303..1 65536..13107200 0..0 ;7@10+2 304..1 0..268435456 0..0 ;"
         "7@12+2 305..1 0..268435456 0..0 ;7@14+2 317..1 0..268435456 0..0 ;8@22+4 308..0 0..131072 0..2 ;"
         "7@26+2 309..1 0..16711680 0..0 ;8@28+4 310..0 -65535..65536 -1..1 ;"
         "8@32+4 311..0 -65535..65536 -1..1 ;8@36+4 312..0 -65535..65536 -1..1 ;8@40+4 313..0 0..65536 0..1 ;"
         "8@44+4 314..0 0..65536 0..1 ;8@48+4 315..0 0..65536 0..1 ;8@52+4 308..0 0..131072 0..2 ;"
         "7@56+2 309..1 0..16711680 0..0 ;8@58+4 310..0 -65535..65536 -1..1 ;"
         "8@62+4 311..0 -65535..65536 -1..1 ;8@66+4 312..0 -65535..65536 -1..1 ;8@70+4 313..0 0..65536 0..1 ;"
         "8@74+4 314..0 0..65536 0..1 ;8@78+4 315..0 0..65536 0..1 ;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvella_test::session_line_forms(c.text), (orvella_test::LineForms{true, c.hex, c.listed})) << c.text;
}

// Lines that break the form are refused, while numbers outside their range are accepted and
// limited. The two tables keep these outcomes apart.
TEST_F(ImpastoCommandsTest, BadLightingTextIsRefused) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"two lights announced, one given",
         "impasto_lighting amount 100 picture 100 shine 100 refl 0 exposure 1.0 nlights 2\n"
         "light brightness 1.0 conc 4 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1\nend_impasto_lighting\n"},
        {"no lights line", "impasto_lighting amount 100 picture 1 shine 1 refl 0 exposure 1.0 nlights 1\nend_impasto_lighting\n"},
        {"a word missing", "impasto_lighting amount 100 picture 1 refl 0 exposure 1.0 nlights 1\n"},
        {"not a number",
         "impasto_lighting amount 100 picture 1 shine 1 refl 0 exposure 1.0 nlights 1\n"
         "light brightness high conc 4 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1\nend_impasto_lighting\n"},
        {"more after the light",
         "impasto_lighting amount 100 picture 1 shine 1 refl 0 exposure 1.0 nlights 1\n"
         "light brightness 1.0 conc 4 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1 alpha 1\nend_impasto_lighting\n"},
        {"no end line",
         "impasto_lighting amount 100 picture 1 shine 1 refl 0 exposure 1.0 nlights 1\n"
         "light brightness 1.0 conc 4 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1\n"},
        {"visible missing", "impasto_toggle\n"},
        {"clear with an argument", "clear_impasto now\n"},
    };
    for (const auto& c : cases) {
        // The flag starts as true so that the reader itself has to report the failure.
        bool ok = true;
        (void)orvella_test::session_from_text(c.text, &ok);
        EXPECT_FALSE(ok) << c.name;
    }
    // Numbers beyond their ranges are held at the nearest end, as every script line holds them.
    const struct {
        // An amount of 250 becomes 200, an exposure of 3 becomes 2 and a concentration of 300
        // becomes 255. The picture value of 9000 is within its range and passes unchanged.
        std::string text, written;
    } held[] = {
        {"impasto_lighting amount 250 picture 9000 shine 1 refl 0 exposure 3.0 nlights 1\n"
         "light brightness 1.0 conc 300 dir_x 0 dir_y 0 dir_z 1 red 1 green 1 blue 1\nend_impasto_lighting\n",
         "impasto_lighting amount 200 picture 9000 shine 1 refl 0 exposure  2.000 nlights 1\n"
         "light brightness  1.000 conc 255 dir_x  0.000 dir_y  0.000 dir_z  1.000 red  1.000 green  1.000 blue  "
         "1.000\nend_impasto_lighting\n"},
        {"impasto_toggle visible 2\n", "impasto_toggle visible 1\n"},
    };
    for (const auto& h : held) {
        bool ok = false;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(h.text, &ok)), h.written);
        EXPECT_TRUE(ok);
    }
}

// A token that runs short, or counts no lights or more than the slots, plays
// nothing: the lighting keeps every value it had.
TEST_F(ImpastoCommandsTest, ShortOrBadTokensLeaveTheLightingAsItWas) {
    Picture::canvas* c = Document(30, 30);
    // The lighting has to exist first, so that there are values to compare and its creation is not
    // mistaken for a change.
    ASSERT_TRUE(Wet::create_impasto(c));
    emap_impasto* e = Wet::impasto_lighting_of(c);
    Picture::packed_emap_impasto before;
    // The packed form gathers the lighting into one block of bytes, which lets a single comparison
    // cover all that it holds.
    e->pack_emap_impasto(&before);
    const struct {
        const char* name;
        int16_t count;
        int lights; // lights whose data follows
        int cut;    // bytes dropped from the end
    } cases[] = {
        {"count 0", 0, 0, 0}, {"count -1", -1, 0, 0}, {"count 21", 21, 21, 0},
        {"two lights, one given", 2, 1, 0}, {"cut inside a light", 1, 1, 6},
    };
    // These tokens are built by hand with the low-level calls, since the text reader refuses a
    // light count that does not match its lines.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        session_channel* out = token_start(1, 2);
        // The length is true to the bytes that follow, so it is the count that disagrees with the
        // data. Two lights announced with one given makes 22 + 30 = 52, and the cut light makes 22
        // + 30 - 6 = 46. For a count of 21 all 652 bytes are present, so the refusal has to come
        // from the count itself.
        const uint32_t length = uint32_t(22 + 30 * k.lights - k.cut);
        token_put_header(out, Wet::kImpastoLightingToken, length);
        const int16_t shorts[4] = {150, 100, 100, 0};
        for (int16_t v : shorts) token_put_inner(out, reinterpret_cast<const char*>(&v), 2, 1);
        const float exposure = 1.5f;
        token_put_inner(out, reinterpret_cast<const char*>(&exposure), 4, 4);
        token_put_inner(out, reinterpret_cast<const char*>(&k.count), 2, 1);
        std::vector<char> light(30, 0);
        for (int i = 0; i < k.lights; ++i) {
            // The last light alone is shortened, from 30 bytes to 24 in the cut case.
            const int size = i == k.lights - 1 ? 30 - k.cut : 30;
            const float b = 0.5f;
            // The record's first four bytes are the brightness, and the rest stay zero.
            std::memcpy(light.data(), &b, 4);
            token_put_inner(out, light.data(), short(size), 0);
        }
        token_end(out);
        // The bytes are copied out before the channel that holds them is disposed of.
        const std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*out->buffer),
                                               reinterpret_cast<unsigned char*>(*out->buffer) + out->capacity);
        session_dispose(out);
        session_channel* in = session_init(1, bytes.data(), bytes.size());
        token_header read{};
        // The header must read well, so that the refusal below comes from the body of the token.
        ASSERT_EQ(session_get_header(in, &read), 0);
        EXPECT_FALSE(Wet::proc_impasto_lighting(kRequestReplay, in, &read, nullptr, false));
        session_dispose(in);
        Picture::packed_emap_impasto after;
        e->pack_emap_impasto(&after);
        EXPECT_EQ(std::memcmp(before.bytes, after.bytes, Picture::packed_emap_impasto::kSize), 0);
    }
}

// The clone source is a global that other tests share, so its old value is kept and put back at
// the end.
TEST_F(ImpastoCommandsTest, CloneColourNeedsACloneSource) {
    emap_impasto e;
    short out[3] = {-1, -1, -1};
    Picture::picture* saved = Picture::clone_source;
    Picture::clone_source = nullptr;
    EXPECT_FALSE(e.get_clone_color(4096, 4096, out));
    // A refused call leaves the output alone: the -1 is still there.
    EXPECT_EQ(out[0], -1);
    Picture::canvas* c = Document(10, 10);
    // All pixels have the same colour, so the result does not depend on which one the position
    // 4096, 4096 picks.
    std::vector<uint32_t> row(10, 0x00FF8010u);
    for (int y = 0; y < 10; ++y) ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 10, row.data()));
    Picture::clone_source = c;
    ASSERT_TRUE(e.get_clone_color(4096, 4096, out));
    // Each 8-bit channel is widened by a factor of 16: 0xFF becomes 4080, 0x80 becomes 2048 and
    // 0x10 becomes 256.
    EXPECT_EQ(out[0], 0xFF * 16);
    EXPECT_EQ(out[1], 0x80 * 16);
    EXPECT_EQ(out[2], 0x10 * 16);
    Picture::clone_source = saved;
}

// A layer's depth plane starts at 0, the level its heights merge from; the
// canvas's at the brush's flat level.
// Every new depth plane, a layer's as the canvas's, is flat at the mid level
// 0x8000, and Clear Impasto brings a layer's back to it.
TEST_F(ImpastoCommandsTest, NewAndClearedDepthPlanesAreFlatAtTheMidLevel) {
    water_color_layer* wash = Layer(20, 20);
    ASSERT_NE(wash, nullptr);
    // Fixes the number itself, as the other checks compare with the constant and would follow it
    // if it changed.
    ASSERT_EQ(Wet::kImpastoFlat, 0x8000u);
    ASSERT_TRUE(Wet::create_impasto_db(mCanvas));
    for (uint32_t v : Depth(mCanvas)) ASSERT_EQ(v, Wet::kImpastoFlat);
    // The watercolour layer is not an image layer: clearing it does nothing.
    EXPECT_FALSE(Wet::clear_impasto(mCanvas, true));

    Picture::layer* l = Picture::make_picture_scrap(8, 8, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    // The scrap is made into an image layer by hand, the kind that the clear command accepts.
    l->kind = Picture::kCruiserImage;
    l->bounds = Rect{0, 0, 8, 8};
    ASSERT_TRUE(Wet::create_impasto_db(l));
    for (uint32_t v : Depth(l)) ASSERT_EQ(v, Wet::kImpastoFlat);
    append_cruiser(&mCanvas->children, l);
    // The clear command is given the canvas but works on the selected layer, so the new layer has
    // to be both in the document and selected.
    mCanvas->selected_cruiser = l;
    const std::vector<uint32_t> raised(8, 0x9100);
    // Rows 2 to 5 of the 8 are raised, which leaves flat rows above and below them.
    for (int y = 2; y < 6; ++y) ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, 0, 8, raised.data()));
    ASSERT_TRUE(Wet::clear_impasto(mCanvas, false));
    for (uint32_t v : Depth(l)) ASSERT_EQ(v, Wet::kImpastoFlat);
}

// A change of clone source redraws the canvas only where it shows: impasto
// displayed with a reflection of the source.
TEST_F(ImpastoCommandsTest, ANewCloneSourceRedrawsAReflectingSurface) {
    // Stands in for the document windows and counts the requests to redraw.
    struct Windows : Picture::IDocumentWindows {
        int redraws = 0;
        void inval_back(Picture::canvas*, Picture::cruiser*, Rect*) override { ++redraws; }
    } windows;
    orvella_test::ScopedSlot<Registered<Picture::IDocumentWindows>> slot(&windows);
    Picture::canvas* c = Document(30, 30);
    ASSERT_TRUE(Wet::create_impasto(c));
    // One case has both conditions met, and each of the others lacks one of them, so neither alone
    // may cause a redraw.
    struct Case {
        bool shown;
        int16_t reflection;
        bool redraws;
    } cases[] = {{true, 2048, true}, {true, 0, false}, {false, 2048, false}};
    for (const Case& k : cases) {
        c->impasto_enabled = k.shown;
        c->impasto->reflection = k.reflection;
        // The count starts afresh after the settings are made, so it covers the change of source
        // alone.
        windows.redraws = 0;
        SetupCloneSourcing(*c);
        // Clearing the source makes the second call meet a change even if the first found this
        // document already set by an earlier case.
        Picture::clone_source = nullptr;
        SetupCloneSourcing(*c);
        // What matters is whether a redraw was asked for, not how many times.
        EXPECT_EQ(windows.redraws > 0, k.redraws) << k.shown << " " << k.reflection;
    }
    // The global must not go on pointing at a document that the tear-down is about to dispose of.
    Picture::clone_source = nullptr;
}
