// Channels of the canvas and of layers saved in native documents and read
// back exactly; channels that cannot be kept are refused with the reason.
#include "fileio/fileio_fixture.h"

#include <cstdlib>
#include <fstream>

#include "masks/channel_list.h"
#include "masks/channel_services.h"
#include "masks/native_channels.h"
#include "picture/masks_neighbour.h"
#include "picture/undo_masks.h"
#include "rip/picture_database.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

class DocumentChannelsTest : public FileIOTest {
protected:
    void SetUp() override {
        FileIOTest::SetUp();
        Zantiq::Orvella::Masks::install_channels();
    }
    void TearDown() override {
        FileIOTest::TearDown();
        Registered<Picture::IMasks>::set(nullptr);
        Registered<Picture::IChannels>::set(nullptr);
        Registered<FileIO::INativeMasks>::set(nullptr);
    }
    // A channel of the picture with its values patterned by the seed.
    static user_mask* Channel(Picture::canvas* c, Picture::picture* owner, const char* name, int seed) {
        TKvoStringUTF8 text;
        text.FromUTF8(name);
        user_mask* m = new_user_mask(c, owner, text);
        EXPECT_NE(m, nullptr);
        std::vector<uint8_t> row(size_t(owner->width));
        for (int y = 0; y < owner->height; ++y) {
            for (int x = 0; x < owner->width; ++x) row[size_t(x)] = uint8_t((x * 13 + y * 7 + seed * 51) % 256);
            EXPECT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(owner->width), row.data()),
                      RIP::PixelStatus::done);
        }
        return m;
    }
    static std::vector<user_mask*> Channels(Picture::picture* p) {
        std::vector<user_mask*> all;
        for (Utility::queue* q = p->user_masks.next; q != &p->user_masks; q = q->next)
            all.push_back(user_mask::FromLink(q));
        return all;
    }
    static std::vector<uint8_t> Values(user_mask* m, int rows, int columns) {
        std::vector<uint8_t> all(size_t(rows) * size_t(columns));
        for (int y = 0; y < rows; ++y)
            EXPECT_EQ(m->database->pb_get_mask_packed(short(y), 0, short(columns), all.data() + size_t(y) * columns,
                                                      false),
                      RIP::PixelStatus::done);
        return all;
    }
    // The channels of two pictures over `rows` x `columns` from their corner
    // (a layer's channels are stored over its block, its bounds).
    static void ExpectSameChannels(Picture::picture* original, Picture::picture* back, int rows, int columns) {
        const std::vector<user_mask*> a = Channels(original), b = Channels(back);
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            SCOPED_TRACE(a[k]->name.GetUTF8());
            EXPECT_STREQ(b[k]->name.GetUTF8(), a[k]->name.GetUTF8());
            EXPECT_EQ(b[k]->color, a[k]->color);
            EXPECT_EQ(b[k]->opacity, a[k]->opacity);
            EXPECT_EQ(b[k]->visible, a[k]->visible);
            EXPECT_EQ(b[k]->represents, a[k]->represents);
            EXPECT_TRUE(Values(a[k], rows, columns) == Values(b[k], rows, columns));
        }
    }

    // A document with three channels of the canvas (shown and not, selecting
    // and masking, a long UTF-8 name) and one of a layer.
    Picture::canvas* ThreeChannels(Picture::layer** with_channel = nullptr) {
        Picture::canvas* c = Document(30, 41);
        Channel(c, c, "Sky", 1);
        user_mask* shown =
            Channel(c, c, "\xC3\x89tage \xE2\x80\x94 a name longer than sixty-three bytes, kept whole", 2);
        shown->visible = true;
        shown->color = 0xFF1020F0u;
        shown->opacity = 0xFFFF;
        user_mask* masking = Channel(c, c, "Masking", 3);
        masking->represents = true;
        masking->opacity = 7;
        masking->color = 0xFF00FF00u;
        Picture::layer* l = Layer(c, Rect{4, 6, 20, 26}, 2);
        Channel(c, l, "On the layer", 4)->represents = true;
        if (with_channel) *with_channel = l;
        return c;
    }
};

TEST_F(DocumentChannelsTest, ThreeCanvasChannelsAndALayersReopenExactly) {
    Picture::layer* l = nullptr;
    Picture::canvas* c = ThreeChannels(&l);
    const std::string bytes = Save(c);
    FileIO::RiffReadResult back = Open(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    ExpectSameChannels(c, back.document, 30, 41);
    Picture::layer* l_back = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next));
    ExpectSameChannels(l, l_back, 16, 20);
    // Saved again, the document read back gives the same bytes.
    EXPECT_EQ(Save(back.document), bytes);
}

TEST_F(DocumentChannelsTest, ChannelsThatCannotBeKeptAreRefusedWithTheReason) {
    Picture::canvas* c = Document(8, 8);
    FileIO::ChannelData fitting;
    fitting.rows = 8;
    fitting.columns = 8;
    fitting.values.assign(64, 9);
    FileIO::ChannelData short_one = fitting;
    short_one.rows = 7;
    short_one.values.resize(56);
    FileIO::ChannelData damaged = fitting;
    damaged.values.resize(10);
    struct Case {
        const char* what;
        std::vector<FileIO::ChannelData> channels;
        const char* reason;
    };
    const Case cases[] = {
        {"too many", std::vector<FileIO::ChannelData>(size_t(kMaxUserMasks) + 1, fitting), "at most"},
        {"not the picture's size", {fitting, short_one}, "does not cover"},
        {"values cut short", {damaged}, "does not cover"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string error;
        std::vector<FileIO::ChannelData> given = k.channels;
        EXPECT_FALSE(Zantiq::Orvella::Masks::NativeChannels::instance().add_channels(*c, *c, std::move(given), error));
        EXPECT_NE(error.find(k.reason), std::string::npos) << error;
        EXPECT_TRUE(emptyqueue(&c->user_masks)) << "nothing is added";
    }
}

// Writes a saved document with channels as a seed of the native reader's
// fuzz target (fuzz/corpus/riff_document): run by hand with
// ORVELLA_RIFF_SEEDS naming the folder, when the format changes.
TEST_F(DocumentChannelsTest, DISABLED_WriteFuzzSeeds) {
    const char* folder = std::getenv("ORVELLA_RIFF_SEEDS");
    ASSERT_NE(folder, nullptr);
    const std::string bytes = Save(ThreeChannels());
    std::ofstream(std::string(folder) + "/three_channels", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace
