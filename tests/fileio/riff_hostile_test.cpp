// Native files are outside input: damaged and hostile files are refused with
// a message that says what is wrong, and nothing is read past an end.
#include "fileio_fixture.h"

#include "fileio/riff_container.h"
#include "picture/clone_sources.h"

#include <functional>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

// The offset of the first resource record of a type (its 4-byte length
// field), searched from `from`.
size_t resourceAt(const std::string& bytes, const char* type, size_t from = 0) {
    // In a record the type code follows the 4-byte length, hence the step back by four. This is a
    // plain text search, so `from` is needed when an earlier block may contain the same code.
    const size_t at = bytes.find(type, from);
    EXPECT_NE(at, std::string::npos) << type << " is not in the file";
    // When the code is missing or stands too near the start, 0 is returned, as subtracting 4 would
    // wrap round to a huge offset.
    return at == std::string::npos || at < 4 ? 0 : at - 4;
}

// Writes most significant byte first, the order the format uses: 512 becomes the bytes 02 00. Both
// bytes must already exist, as the string is overwritten and not extended.
void patch16(std::string& bytes, size_t at, uint16_t v) {
    bytes[at] = char(v >> 8);
    bytes[at + 1] = char(v);
}

void patch32(std::string& bytes, size_t at, uint32_t v) {
    patch16(bytes, at, uint16_t(v >> 16));
    patch16(bytes, at + 2, uint16_t(v));
}

} // namespace

// Damage is done to real saved bytes instead of hand-made ones, so apart from the patched field
// the file is one that opens.
class RiffHostileTest : public FileIOTest {
protected:
    // A small document with a perspective grid, a group and an image layer.
    std::string Sample() {
        Picture::canvas* c = Document(12, 20);
        // Switching the grid on gives the file a 3PPG record, whose point count of 1 is later
        // patched to a larger one.
        c->perspective_guides.enabled = true;
        c->perspective_guides.in_use = true;
        c->perspective_guides.num_points = 1;
        Picture::cruiser_group* g = Group(c);
        g->name.FromUTF8("G");
        // The layer sits inside the group, so its block comes third, after those of the document
        // and the group.
        Layer(g, Rect{2, 3, 10, 15}, 2)->name.FromUTF8("L");
        return Save(c);
    }
};

TEST_F(RiffHostileTest, DamagedFilesAreRefusedWithTheReason) {
    const std::string good = Sample();
    // The unspoilt file has to open; otherwise the refusals below would prove nothing about the
    // damage.
    ASSERT_NE(Open(good).document, nullptr);
    // The document's data_length is the offset of the block that follows it, here the group's.
    // Searches that must skip the document's own records start there.
    const size_t firstLayer = size_t(FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(good.data())).data_length);
    struct Case {
        const char* what;
        // A plain function pointer is enough because these lambdas capture nothing; the one offset
        // they need is passed in.
        void (*spoil)(std::string&, size_t layer);
        const char* says;
    };
    // The fixed offsets are header fields: 4 and 6 hold lines and columns, 10 the pixel kind, 12
    // the sample levels, 14 the pixel chunk's offset, 34 the dictionary's entry count and 56 the
    // distance to the next block; the dictionary starts at 320. Inside a resource record, 12 is
    // the data size, 16 the size of the name field and 18 the name's own length byte.
    const std::vector<Case> cases = {
        {"dictionary of 512 entries", [](std::string& b, size_t) { patch16(b, 34, 512); },
         "512 entries (at most 511 are possible)"},
        {"one sample level", [](std::string& b, size_t) { patch16(b, 12, 1); },
         "declares 1 sample level (2 to 256 are possible: one level cannot be spread over 256)"},
        {"no sample levels", [](std::string& b, size_t) { patch16(b, 12, 0); },
         "declares 0 sample levels (2 to 256 are possible)"},
        {"257 sample levels", [](std::string& b, size_t) { patch16(b, 12, 257); },
         "declares 257 sample levels (2 to 256 are possible)"},
        {"no columns", [](std::string& b, size_t) { patch16(b, 6, 0); }, "0 x 12 pixels, empty in one direction only"},
        {"columns no line can hold", [](std::string& b, size_t) { patch16(b, 6, 30000); },
         "30000 x 12 pixels, which no scan line can hold"},
        {"dictionary code naming no entry", [](std::string& b, size_t) { patch16(b, 320, 0x7FFC); }, "names no entry"},
        {"no dictionary of its own", [](std::string& b, size_t) { patch16(b, 34, 0); }, "built-in Huffman dictionary"},
        {"pixel chunk outside the file", [](std::string& b, size_t) { patch32(b, 14, 0x7FFFFFF0u); }, "outside the file"},
        {"more lines than the file holds", [](std::string& b, size_t) { patch16(b, 4, 16000); }, "more than the file holds"},
        {"unknown pixel kind", [](std::string& b, size_t) { patch16(b, 10, 3); }, "pixel kind"},
        {"next block outside the file", [](std::string& b, size_t) { patch32(b, 56, 0x10000000u); }, "outside the file"},
        {"resource name field longer than a name",
         [](std::string& b, size_t) { patch16(b, resourceAt(b, "PCOL") + 16, 300); }, "damaged"},
        {"resource name longer than its field",
         [](std::string& b, size_t) { b[resourceAt(b, "PCOL") + 18] = char(200); }, "longer than its field"},
        {"resource data past its record",
         [](std::string& b, size_t) { patch32(b, resourceAt(b, "PCOL") + 12, 0x00FFFFFFu); }, "damaged"},
        {"short WRAP record", [](std::string& b, size_t) { patch32(b, resourceAt(b, "WRAP") + 12, 4); }, "WRAP"},
        {"3PPG counting more points than it holds",
         [](std::string& b, size_t) { patch32(b, resourceAt(b, "3PPG") + 18 + 54, 4); }, "3PPG"},
        {"short layer record",
         [](std::string& b, size_t layer) { patch32(b, resourceAt(b, "IPAR", layer) + 12, 100); }, "IPAR"},
        {"layer line record longer than its line",
         [](std::string& b, size_t) {
             // The image layer's first record: the block after the group's.
             auto header = [&](size_t at) {
                 return FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(b.data() + at));
             };
             // Each data_length is relative to its own block, so the layer's position is the sum
             // of the document's and the group's lengths.
             const size_t group = size_t(header(0).data_length);
             const size_t layer = group + size_t(header(group).data_length);
             const auto h = header(layer);
             // Chunk offsets also count from the start of the block. The line's length, two bytes
             // into its first record, becomes 65520 for a line of 12 pixels.
             patch16(b, layer + size_t(h.chunk[0]) + 2, 0xFFF0);
         },
         "length outside"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so damage does not add up from one case to the next.
        std::string bytes = good;
        c.spoil(bytes, firstLayer);
        const FileIO::RiffReadResult r = Open(bytes);
        EXPECT_EQ(r.document, nullptr) << c.what;
        // The message has to contain the fragment, which shows that the file was refused for this
        // damage and not for something met earlier.
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST_F(RiffHostileTest, DamagedContentRecordsAreRefusedWithTheReason) {
    const std::string good = Save(ContentDocument());
    ASSERT_NE(Open(good).document, nullptr);
    // Blocks: document, wet layer, shape, text, plug-in record, its pixels,
    // its picture, reference layer, its source.
    auto blockAt = [](const std::string& b, size_t index) {
        // Follows the chain from the document at index 0 by adding up each block's data_length:
        // index 2 is the document's length plus the wet layer's. It must run on bytes whose chain
        // is still whole up to that index.
        size_t at = 0;
        for (size_t i = 0; i < index; ++i)
            at += size_t(FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(b.data() + at)).data_length);
        return at;
    };
    struct Case {
        const char* what;
        // These lambdas capture blockAt, which a plain function pointer could not hold.
        std::function<void(std::string&)> spoil;
        const char* says;
    };
    // Changing the fourth letter of a type code, PGFL to PGFX, leaves the record well formed but
    // unknown to the reader. A zero at offset 56 ends the chain at that block: at index 5 the
    // plug-in layer's picture is lost, at index 7 the reference layer's source. The 0x0150 at
    // offset 8 turns the first layer block into a mask with no layer before it.
    const std::vector<Case> cases = {
        {"shape form longer than 512", [&](std::string& b) { patch16(b, blockAt(b, 2) + 64, 600); }, "stored form"},
        {"shape with more points than its block",
         [&](std::string& b) { patch16(b, blockAt(b, 2) + 64 + 86, 20000); }, "more than"},
        {"plug-in data longer than its record",
         [&](std::string& b) { patch32(b, resourceAt(b, "PGFL") + 18 + 46, 0x7FFFFFF0u); }, "declares"},
        {"plug-in record missing", [&](std::string& b) { b[resourceAt(b, "PGFL") + 4 + 3] = 'X'; }, "PGFL"},
        {"text layer without its text record", [&](std::string& b) { b[resourceAt(b, "TEXT") + 4 + 3] = 'X'; },
         "TEXT"},
        {"file ends before a plug-in layer's picture", [&](std::string& b) { patch32(b, blockAt(b, 5) + 56, 0); },
         "ends before"},
        {"file ends before a reference layer's source", [&](std::string& b) { patch32(b, blockAt(b, 7) + 56, 0); },
         "ends before"},
        {"layer mask before any layer",
         [&](std::string& b) { patch16(b, blockAt(b, 1) + 8, uint16_t(0x0150)); }, "before any layer"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.spoil(bytes);
        const FileIO::RiffReadResult r = Open(bytes);
        EXPECT_EQ(r.document, nullptr) << c.what;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST_F(RiffHostileTest, EveryCutShortFileIsRefused) {
    const std::string good = Sample();
    // Goes byte by byte through the 320-byte header and the bytes just after it, then in steps of
    // 37 to keep the run short. The empty file is included, the complete one is not.
    for (size_t cut = 0; cut < good.size(); cut += cut < 400 ? 1 : 37) {
        const FileIO::RiffReadResult r = Open(good.substr(0, cut));
        EXPECT_EQ(r.document, nullptr) << "cut at " << cut;
        EXPECT_FALSE(r.error.empty()) << "cut at " << cut;
    }
}

// Documents with kept content, masks and channels, cut short anywhere or
// with any byte spoilt: refused with a reason, or opened whole.
TEST_F(RiffHostileTest, SpoiltContentIsRefusedOrOpenedWhole) {
    KeptMasks kept;
    // The mask area is registered for this test's scope, so that both the save and the many
    // openings below go through it.
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
    Picture::canvas* c = ContentDocument();
    FileIO::LayerMaskData mask;
    mask.full = Rect{0, 0, 4, 5};
    // 4 rows by 5 columns need 20 values.
    mask.values.assign(20, 77);
    std::string error;
    ASSERT_TRUE(kept.attach_layer_mask(*c, *Picture::cruiser::FromLink(c->children.next), std::move(mask), error));
    const std::string good = Save(c);
    for (size_t cut = 0; cut < good.size(); cut += 13) {
        const FileIO::RiffReadResult r = Open(good.substr(0, cut));
        EXPECT_EQ(r.document, nullptr) << "cut at " << cut;
        EXPECT_FALSE(r.error.empty()) << "cut at " << cut;
    }
    // A fixed starting value makes the sequence the same on each run, so a byte named in a failure
    // can be spoilt again.
    uint32_t state = 12345;
    for (int i = 0; i < 600; ++i) {
        // A linear congruential step; the unsigned arithmetic wraps at 32 bits by design.
        state = state * 1664525u + 1013904223u;
        std::string bytes = good;
        // The low eight bits are dropped because they repeat after short periods in such a
        // generator.
        const size_t at = (state >> 8) % bytes.size();
        // The XOR operand runs from 1 to 128 and is never zero, so the byte is certain to change.
        bytes[at] = char(bytes[at] ^ char(1 + (state & 0x7F)));
        const FileIO::RiffReadResult r = Open(bytes);
        // Some spoilt bytes still leave a readable document, so a refusal is not demanded; if
        // there is one, it must give a reason.
        if (r.document == nullptr) EXPECT_FALSE(r.error.empty()) << "byte " << at;
    }
    // The mask was attached through kept, which is destroyed when this test ends, so the layer
    // must let go of it first.
    Picture::cruiser::FromLink(c->children.next)->mask = nullptr;
}

// Writes real saved documents as the seeds of the reader's fuzz target
// (fuzz/corpus/riff_document): run by hand with ORVELLA_RIFF_SEEDS naming
// the folder, when the format changes.
TEST_F(RiffHostileTest, DISABLED_WriteFuzzSeeds) {
    // The DISABLED_ prefix keeps this out of normal runs. Without the variable the test stops
    // before writing anything.
    const char* folder = std::getenv("ORVELLA_RIFF_SEEDS");
    ASSERT_NE(folder, nullptr);
    auto write = [&](const char* name, const std::string& bytes) {
        // The folder must exist already, as a file stream does not create one. The temporary
        // stream closes at the end of the statement.
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    write("layered_group", Sample());
    Picture::canvas* one = Document(9, 1);
    write("one_pixel_lines", Save(one));
    Picture::canvas* raw = Document(6, 7, 3);
    Layer(raw, Rect{1, 1, 4, 5}, 4, Picture::kCruiserWaterColor)->name.FromUTF8("wash");
    write("raw_with_watercolour", Save(raw, true));
    Picture::canvas* nested = Document(16, 16, 5);
    Picture::layer* holder = Layer(nested, Rect{0, 0, 16, 16}, 6);
    Layer(holder, Rect{2, 2, 6, 6}, 7, Picture::kCruiserLiquidInk)->note.FromUTF8("ink note");
    write("layer_inside_layer", Save(nested));
    Picture::canvas* cloning = Document(8, 10, 8);
    // 5 rows by 13 columns on a canvas of 8 by 10: this source is padded vertically and cropped
    // horizontally at once.
    auto* image = new Picture::CloneSourceImage(cloning, 5, 13, TKvoStringUTF8("source"));
    Paint(image->pixels.get(), 5, 13, 9);
    cloning->clone_images.push_back(image);
    write("clone_source", Save(cloning));
    Picture::canvas* planes = Document(9, 9, 10);
    Picture::layer* wash = Layer(planes, Rect{1, 1, 8, 8}, 11, Picture::kCruiserWaterColor);
    // One layer with both a medium and a depth plane, each of 7 by 7 pixels, so the seed holds the
    // two together.
    ASSERT_TRUE(Picture::picture_database::new_database(wash->water_db, wash, wash->width, wash->height, 0xFFFFFFFFu,
                                               RIP::tile_data_pixels, true, 0, 0));
    ASSERT_TRUE(Picture::picture_database::new_database(wash->depth_db, wash, wash->width, wash->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    Paint(wash->water_db.get(), 7, 7, 12);
    Paint(wash->depth_db.get(), 7, 7, 13);
    write("medium_and_depth", Save(planes));
    write("kept_content", Save(ContentDocument()));
    KeptMasks kept;
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
    Picture::canvas* masked = Document(8, 9, 14);
    Picture::layer* l = Layer(masked, Rect{1, 1, 6, 7}, 15);
    FileIO::LayerMaskData mask;
    mask.full = Rect{0, 0, 7, 8};
    // 7 rows by 8 columns make 56 values. They climb in fives and wrap at a byte: entry 51 is 255
    // and entry 52 is 4.
    for (int i = 0; i < 56; ++i) mask.values.push_back(uint8_t(i * 5));
    std::string error;
    ASSERT_TRUE(kept.attach_layer_mask(*masked, *l, std::move(mask), error));
    FileIO::ChannelData channel;
    channel.rows = 8;
    channel.columns = 9;
    channel.name = "alpha";
    channel.values.assign(72, 40);
    // Channels are kept per canvas, under its pointer, and have to be entered before the save that
    // should contain them.
    kept.kept[masked] = {channel};
    write("mask_and_channel", Save(masked));
    // As above, the layer must not keep a pointer to a mask that goes away with kept.
    l->mask = nullptr;
}
