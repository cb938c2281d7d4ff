// Selection by colour range: the widths, tables and fall-off, the per-pixel
// rule, the apply step into the selection, a layer's place and a new
// channel, the dialog's set-up, cancel and live values, and the script
// lines "colour_select" and "colour_mask" with their played bounds.
#include "transfer_fixture.h"

#include "masks/colour_range.h"
#include "masks/colour_range_script.h"
#include "masks/colour_select_dialog.h"
#include "databinding/data_source_registry.h"
#include "script/session_channel.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace colour_range_test {

using namespace transfer_test;
using Masks::ColourRangeTables;
using Masks::ColourSelectArguments;
using Masks::ComponentWidths;

constexpr uint32_t kRed = 0x00FF0000u, kBlue = 0x000000FFu, kGreen = 0x0000FF00u;

TEST(ColourRangeMaths, FallOffAndWidths) {
    const std::pair<int, int> falloff[] = {{0, 65536}, {16384, 55296}, {32768, 32768}, {49152, 10240}, {65536, 0}};
    for (auto [t, f] : falloff) EXPECT_EQ(Masks::feather_function(t), f) << t;

    struct Case {
        float feather, range;
        int extent, half_band;
    };
    const Case widths[] = {
        {0.2f, 1.0f, 818, 818},  // hue default
        {1.0f, 1.0f, 4095, 4095}, // saturation and value default
        {1.0f, 0.0f, 4095, 0},    // range 0: a hard edge at E
        {2.0f, 0.5f, 8190, 4095},
        {0.0f, 1.0f, 0, 0},
    };
    for (const Case& k : widths) {
        const ComponentWidths w =
            Masks::component_widths(Masks::colour_range_fixed(k.feather), Masks::colour_range_fixed(k.range));
        EXPECT_EQ(w.extent, k.extent) << k.feather << " " << k.range;
        EXPECT_EQ(w.half_band, k.half_band) << k.feather << " " << k.range;
    }
    EXPECT_EQ(Masks::colour_range_fixed(std::nanf("")), 0);
    EXPECT_EQ(Masks::colour_range_fixed(1e20f), std::numeric_limits<int32_t>::max());
}

TEST(ColourRangeMaths, MembershipTables) {
    std::vector<int32_t> table(Masks::kComponentSteps);
    // A hard edge: full inside E, none beyond, and E itself inside.
    Masks::fill_membership_table(table.data(), 1000, ComponentWidths{100, 0}, false);
    EXPECT_EQ(table[1000], 65536);
    EXPECT_EQ(table[1099], 65536);
    EXPECT_EQ(table[1100], 65536);
    EXPECT_EQ(table[1101], 0);
    EXPECT_EQ(table[899], 0);
    // An even band: at core + W the entry is exactly half.
    Masks::fill_membership_table(table.data(), 1000, ComponentWidths{100, 50}, false);
    EXPECT_EQ(table[1049], 65536);
    EXPECT_EQ(table[1050], 65536); // |d| = core
    EXPECT_EQ(table[1100], 32768);
    EXPECT_EQ(table[900], 32768);
    EXPECT_EQ(table[1150], 0); // |d| = outer
    // Hue wraps around its circle; saturation does not.
    Masks::fill_membership_table(table.data(), 10, ComponentWidths{100, 0}, true);
    EXPECT_EQ(table[4090], 65536);
    EXPECT_EQ(table[3000], 0);
    Masks::fill_membership_table(table.data(), 10, ComponentWidths{100, 0}, false);
    EXPECT_EQ(table[4090], 0);
    // The defaults: saturation at a distance of 4095 is half.
    Masks::fill_membership_table(table.data(), 0, ComponentWidths{4095, 4095}, false);
    EXPECT_EQ(table[4095], 32768);
}

TEST(ColourRangeMaths, PixelValues) {
    ColourRangeTables t;
    ASSERT_TRUE(t.alloc_scc_tables());
    ColourSelectArguments p;
    p.colour = kRed;
    p.h_feather = 0.1f;
    t.set_params(p);
    ASSERT_TRUE(t.recompute_if_valid());
    EXPECT_EQ(t.mask_value(kRed, false), 0);
    EXPECT_EQ(t.mask_value(kBlue, false), 255);
    // Full saturation picked, a grey pixel of the same value: saturation
    // entry at distance 4095 is half, hue of a grey is 0 (blue end).
    p.colour = kBlue;
    t.set_params(p);
    ASSERT_TRUE(t.recompute_if_valid());
    EXPECT_EQ(t.mask_value(0x00808080u, false), 128);
    // Inverted, the picked colour is unselected and the far one selected.
    p.inverted = true;
    t.set_params(p);
    ASSERT_TRUE(t.recompute_if_valid());
    EXPECT_EQ(t.mask_value(kBlue, false), 255);
    EXPECT_EQ(t.mask_value(kGreen, false), 0);
    // On a layer a transparent pixel stays unselected whatever its colour.
    EXPECT_EQ(t.mask_value(0xFF000000u | kGreen, true), 255);
    EXPECT_EQ(t.mask_value(0x40000000u | kGreen, true), 0x40);
    EXPECT_EQ(t.mask_value(0x40000000u | kGreen, false), 0);
}

TEST(ColourRangeMaths, ValidityAndKeptTables) {
    struct Case {
        float ColourSelectArguments::*field;
        float value;
        bool valid;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {&ColourSelectArguments::h_range, 1.0f, true},     {&ColourSelectArguments::h_range, 1.01f, false},
        {&ColourSelectArguments::s_range, -0.01f, false},  {&ColourSelectArguments::v_range, nan, false},
        {&ColourSelectArguments::h_feather, 2.0f, true},   {&ColourSelectArguments::s_feather, 2.5f, false},
        {&ColourSelectArguments::v_feather, 0.0f, true},   {&ColourSelectArguments::v_feather, nan, false},
    };
    for (const Case& k : cases) {
        ColourSelectArguments p;
        p.*(k.field) = k.value;
        EXPECT_EQ(Masks::colour_select_params_valid(p), k.valid) << k.value;
    }
    // An invalid value leaves the tables, their inversion and copies as they were.
    ColourRangeTables t;
    ASSERT_TRUE(t.alloc_scc_tables());
    t.params.colour = kRed;
    ASSERT_TRUE(t.recompute_if_valid());
    const std::vector<int32_t> before(t.hue_table(), t.hue_table() + Masks::kComponentSteps);
    const int32_t fixed = t.fixed_h_feather;
    t.params.h_feather = 2.5f;
    t.params.inverted = true;
    EXPECT_FALSE(t.recompute_if_valid());
    EXPECT_FALSE(t.tables_inverted);
    EXPECT_EQ(t.fixed_h_feather, fixed);
    EXPECT_EQ(std::vector<int32_t>(t.hue_table(), t.hue_table() + Masks::kComponentSteps), before);
}

// ---------------------------------------------------------------- applying

class ColourRangeApply : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        Masks::attach_colour_range_script(true);
    }
    void TearDown() override {
        Masks::attach_colour_range_script(false);
        TransferTest::TearDown();
    }
    // A document whose left half is red and right half blue.
    Picture::canvas* TwoColours(int height = 8, int width = 16) {
        Picture::canvas* c = Document(height, width);
        Picture::canvas::SetCanvasMainBuffer(c);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) row[size_t(x)] = 0xFF000000u | (x < width / 2 ? kRed : kBlue);
        for (int y = 0; y < height; ++y) EXPECT_EQ(c->pixel_db->pb_put(short(y), 0, short(width), row.data()), RIP::PixelStatus::done);
        return c;
    }
    static ColourSelectArguments Picked(uint32_t colour, bool inverted = false) {
        ColourSelectArguments p;
        p.colour = colour;
        p.inverted = inverted;
        p.h_feather = 0.1f; // red, green and blue lie outside each other's hue range
        return p;
    }
    // The selection bytes as 0 / 255 per half, row 0.
    static std::pair<int, int> Halves(const MaskBytes& bytes, int width) {
        return {bytes[0], bytes[size_t(width - 1)]};
    }
};

TEST_F(ColourRangeApply, ColourSelectWritesTheSelectionWithUndo) {
    Picture::canvas* c = TwoColours();
    struct Case {
        uint32_t colour;
        bool inverted;
        int left, right;
    };
    const Case cases[] = {{kRed, false, 0, 255}, {kBlue, false, 255, 0}, {kRed, true, 255, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.colour);
        const int undo_before = UndoCount(c);
        Masks::show_colour_select_scripted(true, Picked(k.colour, k.inverted));
        const MaskBytes bytes = Selection(c);
        EXPECT_EQ(Halves(bytes, c->width), std::make_pair(k.left, k.right));
        EXPECT_GT(UndoCount(c), undo_before);
        Picture::undo(false);
        EXPECT_EQ(Selection(c)[0], 255) << "undo takes the selection back";
    }
}

TEST_F(ColourRangeApply, NewFromColourRangeMakesAChannel) {
    Picture::canvas* c = TwoColours();
    const size_t entries = Entries(c).size();
    Masks::show_colour_select_scripted(false, Picked(kRed));
    ASSERT_EQ(Entries(c).size(), entries + 1);
    mask_entry* made = Entries(c).back();
    ASSERT_EQ(made->type, mask_channel);
    const MaskBytes values = Read(made->mask, c->height, c->width);
    EXPECT_EQ(values[0], 0);                      // the picked colour
    EXPECT_EQ(values[size_t(c->width - 1)], 255); // out of range
    // The selection is left alone (none) and undo removes the channel.
    EXPECT_EQ(Selection(c)[0], 255);
    Picture::undo(false);
    EXPECT_EQ(Entries(c).size(), entries);
}

TEST_F(ColourRangeApply, LayerTargetWritesTheSelectionAtItsPlace) {
    Picture::canvas* c = TwoColours(8, 16);
    // A 4 x 4 layer at (2, 6): its left column transparent, the rest green.
    Picture::layer* l = Layer(c, "l", 2, 6, 4, 4, [](int x, int) { return x == 0 ? 255 : 0; });
    std::vector<uint32_t> row(4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) row[size_t(x)] = (x == 0 ? 0xFF000000u : 0u) | kGreen;
        ASSERT_EQ(l->pixel_db->pb_put(short(y), 0, 4, row.data()), RIP::PixelStatus::done);
    }
    Masks::show_colour_select_scripted(true, Picked(kGreen));
    const MaskBytes bytes = Selection(c);
    auto at = [&](int y, int x) { return int(bytes[size_t(y * c->width + x)]); };
    EXPECT_EQ(at(3, 7), 0);   // green inside the layer
    EXPECT_EQ(at(3, 6), 255); // transparent column
    EXPECT_EQ(at(0, 0), 255); // outside the layer: cleared by OK
    EXPECT_EQ(at(3, 12), 255);
}

TEST_F(ColourRangeApply, GroupLayerDoesNothing) {
    Picture::canvas* c = TwoColours();
    Picture::layer* l = Layer(c, "g", 0, 0, 4, 4, [](int, int) { return 0; });
    l->kind = Picture::kCruiserGroup;
    Masks::show_colour_select_scripted(true, Picked(kRed));
    EXPECT_EQ(Selection(c)[0], 255);
    l->kind = Picture::kCruiserImage;
}

// ---------------------------------------------------------------- the dialog

TEST_F(ColourRangeApply, DialogPreviewFollowsValidValuesAndCancelTakesBackTheChannel) {
    Picture::canvas* c = TwoColours();
    const size_t entries = Entries(c).size();
    {
        Masks::ColourSelectDialog dialog(false, false);
        ASSERT_TRUE(dialog.set_up());
        EXPECT_EQ(Entries(c).size(), entries + 1) << "the new channel exists while the dialog is open";
        EXPECT_EQ(c->current_mask, Entries(c).back());
        const int draws = dialog.preview_draws();
        EXPECT_GE(draws, 1);
        // The headless current colour is black; pick blue through the colour source.
        auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
        auto* colour = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<unsigned int>*>(
            registry->find("colour-select-colour", false));
        ASSERT_NE(colour, nullptr);
        colour->setValue(kBlue, nullptr);
        EXPECT_EQ(dialog.tables.params.colour, kBlue);
        const Zantiq::Orvella::Platform::ImageBuffer& image = dialog.preview_image();
        ASSERT_NE(image.pixels, nullptr);
        ASSERT_EQ(image.width, unsigned(c->width));
        // In the image layout (red in the low byte): the selected blue half
        // takes the red mask colour, the red half stays red; plain, blue shows.
        EXPECT_EQ(image.pixels[image.width - 1], 0xFF0000FFu);
        EXPECT_EQ(image.pixels[0], 0xFF0000FFu);
        dialog.redrawPreview(true);
        EXPECT_EQ(image.pixels[image.width - 1], 0xFFFF0000u);
        // A feather of 2.5 is stored but changes nothing; back in range it does.
        auto* feather = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<float>*>(
            registry->find("colour-select-h-feather", false));
        ASSERT_NE(feather, nullptr);
        const int before = dialog.preview_draws();
        feather->setValue(2.5f, nullptr);
        EXPECT_EQ(dialog.tables.params.h_feather, 2.5f);
        EXPECT_EQ(dialog.preview_draws(), before);
        auto* invert = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<bool>*>(
            registry->find("colour-select-inverted", false));
        ASSERT_NE(invert, nullptr);
        invert->setValue(true, nullptr);
        EXPECT_FALSE(dialog.tables.tables_inverted) << "invalid values keep the last tables";
        // Reset: every value back to its default, recomputed.
        dialog.on_reset(nullptr, nullptr);
        EXPECT_EQ(dialog.tables.params.h_feather, 0.2f);
        EXPECT_FALSE(dialog.tables.params.inverted);
        EXPECT_GT(dialog.preview_draws(), before);
        dialog.on_cancel();
    }
    EXPECT_EQ(Entries(c).size(), entries) << "cancel leaves no channel behind";
    EXPECT_EQ(c->current_mask, Entries(c).front());
}

TEST_F(ColourRangeApply, DialogOkAppliesTheColourSelect) {
    Picture::canvas* c = TwoColours();
    Masks::ColourSelectDialog dialog(false, true);
    ASSERT_TRUE(dialog.set_up());
    auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
    auto* feather = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<float>*>(
        registry->find("colour-select-h-feather", false));
    ASSERT_NE(feather, nullptr);
    feather->setValue(0.1f, nullptr);
    dialog.set_colour(kBlue);
    dialog.execute_changes();
    dialog.on_ok();
    EXPECT_EQ(Halves(Selection(c), c->width), std::make_pair(255, 0));
}

// ---------------------------------------------------------------- the script lines

std::vector<unsigned char> ColourSession(const std::string& text, bool expect_ok = true) {
    bool ok = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text(text, &ok);
    EXPECT_EQ(ok, expect_ok) << text;
    return bytes;
}

bool ColourReplay(const std::vector<unsigned char>& bytes) {
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    EXPECT_EQ(session_get_header(channel, &header), 0);
    const bool played = Masks::proc_colour_mask_cs(kRequestReplay, channel, &header, nullptr, false);
    session_dispose(channel);
    return played;
}

constexpr const char* kSelectLine = "colour_select hueR    1.00000 hueF    0.20000 satR    1.00000 satF    1.00000 "
                                    "valR    1.00000 valF    1.00000 redCol 255 greenCol 0 blueCol 128 invert 1\n";

TEST_F(ColourRangeApply, LinesReadAndWriteBack) {
    const std::vector<unsigned char> select = ColourSession(kSelectLine);
    EXPECT_EQ(orvella_test::session_to_text(select), kSelectLine);
    // The token: 38 bytes, flags 0, colour joined bytewise.
    session_channel* channel = session_init(1, select.data(), select.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_EQ(header.token, Masks::kColourRangeToken);
    EXPECT_EQ(header.flags, 0);
    EXPECT_EQ(header.length, Masks::kColourRangeTokenLength);
    ColourSelectArguments p;
    ASSERT_TRUE(Masks::read_colour_range_token(channel, &header, p));
    EXPECT_EQ(p.colour, 16711808u);
    EXPECT_TRUE(p.inverted);
    EXPECT_FLOAT_EQ(p.h_feather, 0.2f);
    session_dispose(channel);

    const std::string mask_line = std::string("colour_mask") + (kSelectLine + std::strlen("colour_select"));
    EXPECT_EQ(orvella_test::session_to_text(ColourSession(mask_line)), mask_line);
    // The reader's bounds: a value above its bound is brought to it.
    const std::string wide = "colour_select hueR 3 hueF 9 satR 1 satF 1 valR 1 valF 1 redCol 1 greenCol 2 blueCol 3 "
                             "invert 0\n";
    EXPECT_EQ(orvella_test::session_to_text(ColourSession(wide)),
              "colour_select hueR    1.00000 hueF    2.00000 satR    1.00000 satF    1.00000 valR    1.00000 valF    "
              "1.00000 redCol 1 greenCol 2 blueCol 3 invert 0\n");
    for (const char* bad : {"colour_select hueR 1 hueF 0.2\n",
                            "colour_select hueR 1 hueF 0.2 satR 1 satF 1 valR 1 valF 1 redCol 1 greenCol 2 "
                            "blueCol 3 invert 0 more\n",
                            "colour_select hue 1 hueF 0.2 satR 1 satF 1 valR 1 valF 1 redCol 1 greenCol 2 blueCol 3 "
                            "invert 0\n"}) {
        SCOPED_TRACE(bad);
        (void)ColourSession(bad, false);
    }
}

// Patches one value of a recorded token in its stream (big-endian) form.
void PatchWord(std::vector<unsigned char>& bytes, size_t token_offset, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[token_offset + size_t(i)] = uint8_t(word >> (24 - 8 * i));
}

size_t FirstTokenAt(const std::vector<unsigned char>& bytes) {
    for (size_t i = 0; i + 2 <= bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == Masks::kColourRangeToken && i + 8 <= bytes.size() &&
            bytes[i + 7] == Masks::kColourRangeTokenLength)
            return i;
    return bytes.size();
}

TEST_F(ColourRangeApply, PlayedTokensAreRangeChecked) {
    Picture::canvas* c = TwoColours();
    const std::string line = "colour_select hueR 1 hueF 0.1 satR 1 satF 1 valR 1 valF 1 redCol 255 greenCol 0 "
                             "blueCol 0 invert 0\n";
    const std::vector<unsigned char> good = ColourSession(line);
    const size_t at = FirstTokenAt(good);
    ASSERT_LT(at, good.size());
    float big = 5.0f, nan = std::nanf(""), negative = -1.0f;
    uint32_t big_word = 0, nan_word = 0, negative_word = 0;
    std::memcpy(&big_word, &big, 4);
    std::memcpy(&nan_word, &nan, 4);
    std::memcpy(&negative_word, &negative, 4);
    struct Case {
        size_t offset; // within the token
        uint32_t word;
    };
    const Case bad[] = {{8, big_word}, {12, nan_word}, {16, negative_word}, {28, big_word}, {32, 0xFF00FF00u}};
    for (const Case& k : bad) {
        SCOPED_TRACE(k.offset);
        std::vector<unsigned char> bytes = good;
        PatchWord(bytes, at + k.offset, k.word);
        const int undo_before = UndoCount(c);
        EXPECT_FALSE(ColourReplay(bytes));
        EXPECT_EQ(UndoCount(c), undo_before) << "nothing ran";
        EXPECT_EQ(Selection(c)[0], 255);
    }
    // A token cut short or with another length is refused too.
    std::vector<unsigned char> cut = good;
    cut[at + 7] = 30;
    EXPECT_FALSE(ColourReplay(cut));
    // The good token plays: the red half is selected.
    EXPECT_TRUE(ColourReplay(good));
    EXPECT_EQ(Halves(Selection(c), c->width), std::make_pair(0, 255));
}

} // namespace colour_range_test
