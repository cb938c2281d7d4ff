// Layer masks saved in native documents and read back exactly (rectangle,
// outside value, flags, values), beside three channels and inside a group;
// masks that cannot be kept are refused with the reason, and damaged mask
// blocks fail the read with a reason.
#include "fileio/fileio_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "layers/layers_model.h"
#include "masks/channel_list.h"
#include "masks/channel_services.h"
#include "masks/layer_mask.h"
#include "masks/native_channels.h"
#include "picture/masks_neighbour.h"
#include "picture/undo_masks.h"
#include "rip/orvella_rip.h"
#include "rip/picture_database.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

// Each test builds documents in memory, saves them through the base fixture's Save, and reads them
// back with Open. The static helpers fill, read and compare masks. A helper that uses ASSERT
// returns only from itself when it fails, so the test that called it still runs on.
class DocumentLayerMasksTest : public FileIOTest {
protected:
    void SetUp() override {
        FileIOTest::SetUp();
        // The combine slots outlive a single test, so they are set up only while their count is
        // still zero; later tests in the same run find them ready and skip this.
        if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
        ASSERT_TRUE(Layers::composite_init());
        Masks::install_channels();
    }
    // The base fixture is torn down first, while the channel and layer services are still
    // registered. Clearing the four registrations afterwards keeps services from this test out of
    // the next one.
    void TearDown() override {
        FileIOTest::TearDown();
        Registered<Picture::IMasks>::set(nullptr);
        Registered<Picture::IChannels>::set(nullptr);
        Registered<FileIO::INativeMasks>::set(nullptr);
        Registered<Picture::ILayersModel>::set(nullptr);
    }
    // Fills the mask with a value that depends on row, column and seed, so a shifted, swapped or
    // truncated row shows up in the comparison. Rows and columns count from the mask's own corner,
    // not the canvas's: a mask whose top is -5 is still written from row 0. With seed 1, the value
    // at x 2, y 3 is 22 + 15 + 37 = 74.
    static void Pattern(layer_mask* m, int seed) {
        const Rect full = m->GetFullRect();
        const int rows = full.bottom - full.top, columns = full.right - full.left;
        std::vector<uint8_t> row(static_cast<size_t>(columns));
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) row[size_t(x)] = uint8_t((x * 11 + y * 5 + seed * 37) % 256);
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(columns), row.data()), RIP::PixelStatus::done);
        }
    }
    // Reads the whole mask row by row through layer_mask_row, which takes positions in the
    // coordinates of the full rectangle, unlike the database rows Pattern writes. For a mask with
    // top -5, row -5 therefore lands at offset 0 of the result.
    static std::vector<uint8_t> Values(layer_mask* m) {
        const Rect full = m->GetFullRect();
        std::vector<uint8_t> all(size_t(full.right - full.left) * size_t(full.bottom - full.top));
        // A request for zero columns with no buffer must succeed as well.
        EXPECT_TRUE(layer_mask_row(m, full.top, full.left, 0, nullptr));
        const int columns = full.right - full.left;
        for (int y = full.top; y < full.bottom; ++y)
            EXPECT_TRUE(layer_mask_row(m, y, full.left, columns, all.data() + size_t(y - full.top) * columns));
        return all;
    }
    // Compares everything a saved mask has to keep. The null checks are fatal because the lines
    // after them dereference both masks. A differing rectangle is not fatal: Values sizes its
    // result from each mask's own rectangle, so unequal sizes simply compare as different.
    static void ExpectSameMask(layer_mask* a, layer_mask* b) {
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const Rect fa = a->GetFullRect(), fb = b->GetFullRect();
        EXPECT_TRUE(fa.top == fb.top && fa.left == fb.left && fa.bottom == fb.bottom && fa.right == fb.right);
        EXPECT_EQ(a->outside_value, b->outside_value);
        EXPECT_EQ(a->enabled, b->enabled);
        EXPECT_EQ(a->position_flag, b->position_flag);
        EXPECT_TRUE(Values(a) == Values(b));
    }
    // Adds a canvas channel with its own pattern; the seed shifts the values so that channels
    // swapped on reading would differ. At x 10, y 2 with seed 1 the value is 30 + 34 + 1 = 65.
    static void Channel(Picture::canvas* c, const char* name, int seed) {
        user_mask* m = new_user_mask(c, c, TKvoStringUTF8(name));
        ASSERT_NE(m, nullptr);
        std::vector<uint8_t> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = uint8_t((x * 3 + y * 17 + seed) % 256);
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(c->width), row.data()), RIP::PixelStatus::done);
        }
    }

    // Three channels; a group holding a layer whose mask is disabled and
    // covers the canvas; a top layer whose mask starts off the canvas.
    Picture::canvas* MaskedDocument(Picture::layer** inGroup = nullptr, Picture::layer** top = nullptr) {
        Picture::canvas* c = Document(30, 41);
        Channel(c, "One", 1);
        Channel(c, "Two", 2);
        Channel(c, "Three", 3);
        Picture::cruiser_group* g = Group(c);
        Picture::layer* member = Layer(g, Rect{4, 6, 20, 26}, 2);
        g->bounds = member->bounds; // a group's bounds are its members'
        // This mask is larger than its layer: it spans all 30 rows and 41 columns, while the layer
        // covers only rows 4 to 20 and columns 6 to 26. Storing the mask by the layer's bounds
        // would lose values.
        EXPECT_TRUE(new_layer_mask(member, Rect{0, 0, 30, 41}, 17));
        Pattern(member->mask, 1);
        member->mask->enabled = false;
        Picture::layer* upper = Layer(c, Rect{10, 10, 25, 35}, 3);
        // Negative edges have to survive the round trip. The rectangle has 12 + 5 = 17 rows and 20
        // + 3 = 23 columns, and its corner is not that of the layer, which starts at 10, 10.
        EXPECT_TRUE(new_layer_mask(upper, Rect{-5, -3, 12, 20}, 240));
        Pattern(upper->mask, 2);
        if (inGroup) *inGroup = member;
        if (top) *top = upper;
        return c;
    }
};

TEST_F(DocumentLayerMasksTest, MasksInAGroupBesideChannelsReopenExactly) {
    Picture::layer *member = nullptr, *upper = nullptr;
    Picture::canvas* c = MaskedDocument(&member, &upper);
    const std::string bytes = Save(c);
    FileIO::RiffReadResult back = Open(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    // Children are found by their place in the queue, in the order MaskedDocument made them: the
    // group first, then the top layer.
    auto* g = static_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(back.document->children.next));
    // Must hold before the group's own children are used, since the cast above does not check what
    // kind of item was read.
    ASSERT_EQ(g->kind, Picture::kCruiserGroup);
    auto* member_back = static_cast<Picture::layer*>(Picture::cruiser::FromLink(g->children.next));
    auto* upper_back = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next->next));
    ExpectSameMask(member->mask, member_back->mask);
    ExpectSameMask(upper->mask, upper_back->mask);
    EXPECT_FALSE(member_back->mask->enabled);
    EXPECT_EQ(countqueue(&back.document->user_masks), 3);
    // The reopened masks draw the same document.
    for (int y = 0; y < c->height; y += 4) {
        std::vector<uint32_t> a(size_t(c->width)), b(size_t(c->width));
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        // Started afresh for each sampled row, before both documents are composited.
        model.composite_start();
        ASSERT_TRUE(model.pb_get_composited(c, y, 0, c->width, a.data()));
        ASSERT_TRUE(model.pb_get_composited(back.document, y, 0, c->width, b.data()));
        EXPECT_TRUE(a == b) << "row " << y;
    }
    // Saved again, the same bytes.
    const std::string again = Save(back.document);
    // The comparison below stops at the end of the shorter string, so extra bytes at the end of
    // the second save would pass it; only the size check catches them.
    EXPECT_EQ(again.size(), bytes.size());
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), again.begin(), again.end());
    EXPECT_TRUE(differ.first == bytes.end()) << "first difference at byte " << (differ.first - bytes.begin());
}

TEST_F(DocumentLayerMasksTest, MasksThatCannotBeKeptAreRefusedWithTheReason) {
    Picture::canvas* c = Document(8, 8);
    Picture::layer* l = Layer(c, Rect{0, 0, 8, 8}, 1);
    FileIO::LayerMaskData fitting;
    // Four rows of five columns need exactly 20 values; the first bad case below holds 19.
    fitting.full = Rect{0, 0, 4, 5};
    fitting.values.assign(20, 3);
    FileIO::LayerMaskData short_one = fitting;
    short_one.values.resize(19);
    FileIO::LayerMaskData no_area = fitting;
    // Top equals bottom, so the area is zero although the rectangle is 7 columns wide. The values
    // are emptied to match that area, which means the refusal has to come from the rectangle and
    // not from a wrong count.
    no_area.full = Rect{2, 2, 2, 9};
    no_area.values.clear();
    struct Case {
        const char* what;
        FileIO::LayerMaskData mask;
        const char* reason;
    };
    const Case cases[] = {
        {"values cut short", short_one, "do not fill"},
        {"no rectangle", no_area, "do not fill"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string error;
        // The call takes its data by move and the cases are const, so each one is copied first.
        FileIO::LayerMaskData given = k.mask;
        EXPECT_FALSE(Masks::NativeChannels::instance().attach_layer_mask(*c, *l, std::move(given), error));
        EXPECT_NE(error.find(k.reason), std::string::npos) << error;
        EXPECT_EQ(l->mask, nullptr) << "nothing is attached";
    }
    std::string error;
    // A mask that fits is accepted, which shows the refusals above come from the data and not from
    // this layer. The temporary copy leaves fitting whole for the second attempt.
    ASSERT_TRUE(Masks::NativeChannels::instance().attach_layer_mask(*c, *l, FileIO::LayerMaskData(fitting), error))
        << error;
    layer_mask* first = l->mask;
    EXPECT_FALSE(Masks::NativeChannels::instance().attach_layer_mask(*c, *l, FileIO::LayerMaskData(fitting), error));
    EXPECT_NE(error.find("two layer masks"), std::string::npos) << error;
    // The same pointer as before: the refused second mask has not replaced the first.
    EXPECT_EQ(l->mask, first);
}

// Every cut of a saved masked document is refused with a reason or read whole.
TEST_F(DocumentLayerMasksTest, CutDocumentsFailWithAReason) {
    const std::string bytes = Save(MaskedDocument());
    // Samples the possible lengths, about 97 of them, to keep the test quick. A document of 9700
    // bytes would be cut at 64, 164, 264 and so on. The lower limit of 1 keeps the loop moving
    // when the document is shorter than 97 bytes and the division gives 0.
    for (size_t cut = 64; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 97)) {
        FileIO::RiffReadResult r = Open(bytes.substr(0, cut));
        // A shortened document may still open; what fails the test is a missing document with no
        // message.
        if (r.document == nullptr) EXPECT_FALSE(r.error.empty()) << cut;
    }
}

// Writes saved documents with layer masks as seeds of the native reader's
// fuzz target (fuzz/corpus/riff_document): run by hand with
// ORVELLA_RIFF_SEEDS naming the folder, when the format changes.
TEST_F(DocumentLayerMasksTest, DISABLED_WriteFuzzSeeds) {
    const char* folder = std::getenv("ORVELLA_RIFF_SEEDS");
    ASSERT_NE(folder, nullptr);
    const std::string bytes = Save(MaskedDocument());
    std::ofstream(std::string(folder) + "/masked_layer_in_group", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    const std::string raw = Save(MaskedDocument(), true);
    std::ofstream(std::string(folder) + "/masked_layer_in_group_raw", std::ios::binary)
        .write(raw.data(), std::streamsize(raw.size()));
}

} // namespace
