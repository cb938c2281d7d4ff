// Content owned by other areas travels in native documents: shape records,
// text layers, plug-in layers with their pixels and carried picture,
// reference layers with their source, layer masks, channels and wet paint.
// Without those areas the records are kept as read, or refused with the
// reason where nothing can keep them.
#include "fileio_fixture.h"

#include "fileio/riff_container.h"

#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using FileIO::ChannelData;
using FileIO::LayerMaskData;
using FileIO::ShapeRecord;

// Plug-ins that are missing when a document opens.
class MissingPlugins : public FileIO::INativePlugins {
public:
    bool load_plugin(Picture::cruiser_plugin&, FileIO::PluginRecord&&) override { return false; }
};

// Compares two shape trees depth first. The size check has to come before the loop, which indexes
// b by a's length. ASSERT_EQ returns only from the current call, so a caller carries on after a
// mismatch and must check sizes again before it indexes.
void ExpectSameShape(const ShapeRecord& a, const ShapeRecord& b) {
    EXPECT_EQ(a.form, b.form);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.note, b.note);
    ASSERT_EQ(a.members.size(), b.members.size());
    for (size_t i = 0; i < a.members.size(); ++i) ExpectSameShape(a.members[i], b.members[i]);
}

// Walks a circular list whose head is a bare link and not an item, so coming back to the head
// means the end. n counts from 0. The result is null both when the list is too short and when the
// item there is not a T, which lets tests check place and type with one null check.
template <class T> T* Nth(Utility::queue* list, int n) {
    Utility::queue* link = list->next;
    for (int i = 0; i < n && link != list; ++i) link = link->next;
    return link == list ? nullptr : dynamic_cast<T*>(Picture::cruiser::FromLink(link));
}

// An empty list has its head linked to itself, so the loop ends at once and gives 0. Items inside
// groups are not counted, only the links of this one list.
int Count(Utility::queue* list) {
    int n = 0;
    for (Utility::queue* link = list->next; link != list; link = link->next)
        ++n;
    return n;
}

// The headers of every block in file order.
std::vector<FileIO::RiffHeader> Blocks(const std::string& bytes) {
    // Each header's data_length is the distance from that block's start to the next one. The last
    // block stores 0 there; it is pushed before the test, so it counts in the size of the result.
    // The walk has no other end, so bytes must be a whole saved document.
    std::vector<FileIO::RiffHeader> out;
    size_t at = 0;
    for (;;) {
        out.push_back(FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
        if (out.back().data_length == 0) break;
        at += size_t(out.back().data_length);
    }
    return out;
}

// Adds up the lengths of the blocks before index, so index 0 gives 0. The last block's length is
// 0, so a larger index stays at the last block.
size_t BlockAt(const std::string& bytes, size_t index) {
    size_t at = 0;
    for (size_t i = 0; i < index; ++i)
        at += size_t(FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data() + at)).data_length);
    return at;
}

} // namespace

class RiffContentTest : public FileIOTest {};

TEST_F(RiffContentTest, ShapeNotesAreCountedAndPaddedAsStored) {
    struct Case {
        const char* note;
        uint16_t count;
        size_t bytes;
    };
    // The stored count is one more than the text's length, except that an empty note stores 0 and
    // no bytes. The bytes are padded to an even number that the count leaves out: "12345" gives
    // count 6 in 6 bytes, "123456" gives count 7 in 8 bytes.
    const Case cases[] = {{"", 0, 0}, {"12345", 6, 6}, {"123456", 7, 8}};
    for (const Case& c : cases) {
        const ShapeRecord r = Shape("s", 1, 0, c.note);
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(FileIO::pack_shape(r, out, error)) << error;
        // For these shapes 40 bytes lie between the form and the note's 16-bit count, so the count
        // sits at form size + 40 and the note starts two bytes later.
        const size_t at = r.form.size() + 40;
        ASSERT_EQ(out.size(), at + 2 + c.bytes) << c.note;
        EXPECT_EQ(FileIO::get_be16(&out[at]), c.count) << c.note;
        ShapeRecord back;
        size_t position = 0;
        ASSERT_TRUE(FileIO::unpack_shape(out.data(), out.size(), position, back, error)) << error;
        // The reader must step over the padding byte too. If it stopped after the counted bytes,
        // the next record in a compound shape would be read one byte early.
        EXPECT_EQ(position, out.size());
        ExpectSameShape(r, back);
    }
}

// Uses two siblings, one of them with a child of its own, so that a reader that flattens the tree
// or hangs "deep" on the wrong parent is caught.
TEST_F(RiffContentTest, CompoundShapeKeepsItsSubShapesInOrder) {
    const ShapeRecord r = Shape("outer", 1, 4, "n", {Shape("first", 2, 2, "x"), Shape("second", 2, 0, "", {Shape("deep", 3, 1, "")})});
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(FileIO::pack_shape(r, out, error)) << error;
    ShapeRecord back;
    size_t position = 0;
    ASSERT_TRUE(FileIO::unpack_shape(out.data(), out.size(), position, back, error)) << error;
    ExpectSameShape(r, back);
    // Needed although ExpectSameShape compared the sizes: a failed ASSERT in that helper does not
    // stop this test, and the lines below index members.
    ASSERT_EQ(back.members.size(), 2u);
    EXPECT_EQ(back.members[0].name(), "first");
    EXPECT_EQ(back.members[1].name(), "second");
    EXPECT_EQ(back.members[1].members[0].name(), "deep");
    EXPECT_EQ(back.depth(), 1);
}

// Every case damages a fresh copy of one good record in a single place, so the expected words in
// the error tie the refusal to that damage.
TEST_F(RiffContentTest, DamagedShapeRecordsAreRefusedBeforeAllocating) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(FileIO::pack_shape(Shape("s", 1, 2, "note", {Shape("m", 2, 0, "")}), good, error));
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(std::vector<uint8_t>&);
        const char* says;
    };
    // Offsets count from the start of the outer record: form length at 0, version at 2, a 32-bit
    // sub-shape count at 4, name length at 26 and a 16-bit point count at 86. Writing 1 at offset
    // 4 changes only the high half, so the single sub-shape becomes 65537. Writing 0xFFFF there
    // sets the sign bit, which must read as negative and not as a huge count.
    const Case cases[] = {
        {"form longer than 512", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[0], 600); }, "stored form"},
        {"form shorter than its fields", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[0], 4); }, "stored form"},
        {"form of another length", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[0], 110); }, "108 bytes"},
        {"form of version 1", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[2], 1); }, "version 1"},
        {"name past its field", [](std::vector<uint8_t>& b) { b[26] = 250; }, "name"},
        {"more points than the record holds", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[86], 30000); },
         "more than"},
        {"more sub-shapes than the record holds", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[6], 9000); },
         "more than"},
        {"sub-shape count past 16 bits", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[4], 1); }, "more than"},
        {"negative point count", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[86], 0x8000); }, "negative"},
        {"negative sub-shape count", [](std::vector<uint8_t>& b) { FileIO::put_be16(&b[4], 0xFFFF); }, "negative"},
        {"record cut inside a sub-shape", [](std::vector<uint8_t>& b) { b.resize(b.size() - 20); }, "more than"},
        {"cut inside the form", [](std::vector<uint8_t>& b) { b.resize(9); }, "cut short"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        ShapeRecord r;
        size_t position = 0;
        // Cleared so that the message of the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(FileIO::unpack_shape(bytes.data(), bytes.size(), position, r, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    // Sub-shapes nested past the limit.
    ShapeRecord deep = Shape("leaf", 1, 0, "");
    // Each pass wraps the shape so far in a new parent, which puts kShapeDepthMost + 2 levels
    // above the leaf. The list holds a copy of deep, made before the assignment replaces it.
    for (int i = 0; i < FileIO::kShapeDepthMost + 2; ++i) deep = Shape("n", 1, 0, "", {deep});
    std::vector<uint8_t> bytes;
    // Packing accepts this depth, so the limit tested here is the one kept by unpack_shape.
    ASSERT_TRUE(FileIO::pack_shape(deep, bytes, error));
    ShapeRecord r;
    size_t position = 0;
    EXPECT_FALSE(FileIO::unpack_shape(bytes.data(), bytes.size(), position, r, error));
    EXPECT_NE(error.find("nest"), std::string::npos) << error;
}

// The save object as the file holds it: 51 bytes and the pack data, the
// flags, rectangle and size big-endian, the pack data as it was.
TEST_F(RiffContentTest, PluginRecordsAreStoredByteForByteAndCheckedAgainstTheirLength) {
    // The flags, the four edges and the pack bytes all differ from one another, so a swapped or
    // shifted field shows in the byte comparison below.
    const FileIO::PluginRecord r = FileIO::make_plugin_record("Glow", 0x84, Rect{1, 2, 3, 4}, {9, 8, 7}, true);
    std::vector<uint8_t> bytes;
    FileIO::pack_plugin(r, bytes);
    ASSERT_EQ(bytes.size(), 54u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7), (std::vector<uint8_t>{1, 1, 4, 'G', 'l', 'o', 'w'}));
    // From byte 34: flags in 4 bytes, the rectangle as four 16-bit values up to byte 45, the pack
    // size at 46 to 49, the pack data from 50, then one closing byte. With 3 pack bytes that makes
    // 54.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 34, bytes.end()),
              (std::vector<uint8_t>{0, 0, 0, 0x84, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 3, 9, 8, 7, 0}));
    FileIO::PluginRecord back;
    std::string error;
    ASSERT_TRUE(FileIO::unpack_plugin(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.save, r.save);
    EXPECT_EQ(back.kind(), "Glow");
    EXPECT_EQ(back.flags(), 0x84u);
    EXPECT_EQ(back.pack(), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_TRUE(back.base_follows());
    // A size past the object, a negative size and a cut object are refused.
    struct Case {
        uint32_t size_field;
        size_t length;
    } cases[] = {{4, 54}, {0x7FFFFFFF, 54}, {0xFFFFFFFF, 54}, {3, 50}, {0, 0}};
    // A record needs 51 bytes plus its pack size. Size 4 needs 55 and only 54 are there;
    // 0x7FFFFFFF would overflow a signed 32-bit sum with 51; 0xFFFFFFFF is -1 when signed. The
    // last two cases give fewer than 51 bytes, so the length has to be checked before the size
    // field is relied on.
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = bytes;
        FileIO::put_be32(&bad[46], c.size_field);
        error.clear();
        // The length is passed apart from the vector, so the cut cases keep a valid pointer and
        // only claim fewer bytes.
        EXPECT_FALSE(FileIO::unpack_plugin(bad.data(), c.length, back, error)) << c.size_field << " " << c.length;
        EXPECT_NE(error.find("PGFL"), std::string::npos) << error;
    }
}

// Runs the whole trip in both line codings. The field checks tell which part was lost; the byte
// comparison at the end covers whatever they do not name.
TEST_F(RiffContentTest, KeptContentOpensAndSavesAgainUnchanged) {
    for (bool raw : {false, true}) {
        Picture::canvas* c = ContentDocument();
        const std::string bytes = Save(c, raw);
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        Picture::canvas* d = back.document;
        EXPECT_TRUE(back.warnings.empty());
        ExpectSameTree(&c->children, &d->children, raw ? "raw" : "coded");
        // Canvas and layer wet planes.
        ASSERT_TRUE(d->wet_db.valid());
        // Sized for the 30 columns of the canvas and used again for the 12 columns of the layer.
        // That is why the layer rows are compared over their first 12 values only: the rest still
        // holds canvas data.
        std::vector<unsigned int> a(30), b(30);
        for (int y = 0; y < 24; ++y) {
            ASSERT_TRUE(tile_store::get_row(c->wet_db.get(), y, 0, 30, a.data()));
            ASSERT_TRUE(tile_store::get_row(d->wet_db.get(), y, 0, 30, b.data()));
            EXPECT_EQ(a, b) << "canvas wet row " << y;
        }
        auto* wet = Nth<Picture::layer>(&d->children, 0);
        ASSERT_TRUE(wet && wet->wet_db.valid());
        for (int y = 0; y < 10; ++y) {
            ASSERT_TRUE(tile_store::get_row(Nth<Picture::layer>(&c->children, 0)->wet_db.get(), y, 0, 12, a.data()));
            ASSERT_TRUE(tile_store::get_row(wet->wet_db.get(), y, 0, 12, b.data()));
            EXPECT_TRUE(std::equal(a.begin(), a.begin() + 12, b.begin())) << "layer wet row " << y;
        }
        // The shape and the text layer as kept records.
        auto* s = Nth<FileIO::kept_shape>(&d->children, 1);
        ASSERT_NE(s, nullptr);
        ExpectSameShape(Nth<FileIO::kept_shape>(&c->children, 1)->record, s->record);
        EXPECT_EQ(s->bounds.top, 4);
        EXPECT_EQ(s->bounds.left, 5);
        EXPECT_TRUE(s->selected);
        auto* t = Nth<FileIO::kept_text>(&d->children, 2);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->record.text_record, (std::vector<uint8_t>{9, 8, 7, 6, 5}));
        EXPECT_EQ(t->record.text, Nth<FileIO::kept_text>(&c->children, 2)->record.text);
        EXPECT_EQ(t->record.depth, 1);
        // One plug-in layer carrying its picture, not two extra layers.
        EXPECT_EQ(Count(&d->children), 5);
        auto* p = Nth<FileIO::kept_plugin>(&d->children, 3);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, Picture::kCruiserPlugin);
        EXPECT_EQ(p->record.kind(), "Glow");
        EXPECT_EQ(p->record.pack(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
        // The carried picture hangs on plugin_object and is not in the document's list, so it has
        // to be reached through the plug-in layer and cast to a layer before its pixels can be
        // compared.
        auto* carried = dynamic_cast<Picture::layer*>(p->plugin_object);
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(std::string(carried->name), "Carried");
        EXPECT_EQ(carried->opacity, 0x8000);
        // The rectangle is top, left, bottom, right, so this compares 4 rows of 5 pixels. A null
        // source is passed on as null instead of being cast.
        EXPECT_TRUE(Pixels(carried, Rect{5, 6, 9, 11}) ==
                    Pixels(Nth<FileIO::kept_plugin>(&c->children, 3)->plugin_object == nullptr
                               ? nullptr
                               : static_cast<Picture::layer*>(Nth<FileIO::kept_plugin>(&c->children, 3)->plugin_object),
                           Rect{5, 6, 9, 11}));
        // The reference layer with its source, which is in no list.
        auto* ref = Nth<Picture::layer>(&d->children, 4);
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->is_reference);
        ASSERT_NE(ref->reference_source, nullptr);
        // Exactly one use is expected, the reference layer's own. A higher count would mean that
        // the reader kept a hold on the source as well.
        EXPECT_EQ(ref->reference_source->use_count, 1);
        EXPECT_TRUE(Pixels(ref->reference_source, Rect{0, 0, 16, 16}) ==
                    Pixels(Nth<Picture::layer>(&c->children, 4)->reference_source, Rect{0, 0, 16, 16}));
        EXPECT_TRUE(ref->reference_option);
        EXPECT_EQ(ref->reference_mode, 2);
        EXPECT_EQ(ref->reference_aux, 5);
        EXPECT_TRUE(ref->reference_transform == KeptTransform()) << "all twelve values of the transform";
        // Saved again, the same bytes.
        EXPECT_EQ(Save(d, raw), bytes) << (raw ? "raw" : "coded");
    }
}

TEST_F(RiffContentTest, ShapesAndTextInAGroupKeepTheirPlace) {
    Picture::canvas* c = Document(8, 8);
    Picture::cruiser_group* g = Group(c);
    g->name.FromUTF8("G");
    auto* s = new FileIO::kept_shape;
    // The stored depth disagrees with the tree on purpose. The checks below pass only if the
    // shape's place in the group decides where it opens, and not the depth in its old record.
    s->record = Shape("moved", 1, 1, ""); // its record still says the top level
    append_cruiser(&g->children, s);
    auto* t = new FileIO::kept_text;
    t->record.text_record = {1};
    append_cruiser(&g->children, t);
    Layer(c, Rect{0, 0, 2, 2}, 4)->name.FromUTF8("after");
    FileIO::RiffReadResult back = Open(Save(c));
    ASSERT_NE(back.document, nullptr) << back.error;
    auto* group = Nth<Picture::cruiser_group>(&back.document->children, 0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Count(&group->children), 2);
    EXPECT_NE(Nth<FileIO::kept_shape>(&group->children, 0), nullptr);
    EXPECT_NE(Nth<FileIO::kept_text>(&group->children, 1), nullptr);
    EXPECT_EQ(Count(&back.document->children), 2); // the layer after the group is back at the top
}

// A text layer whose records its area cannot read is left out with the
// reason, and its layer mask with it; the layers around it are read.
TEST_F(RiffContentTest, ATextLayerItsAreaCannotReadIsLeftOutWithItsMask) {
    class RefusingText final : public FileIO::INativeText {
    public:
        Picture::cruiser* make_text(Picture::canvas& c, FileIO::TextRecord&& record, int16_t top, int16_t left, std::string& error,
                           std::string& left_out) override {
            // Only a record of exactly this one byte is refused; any other goes to the base class,
            // so the "Good" layer in the same document shows that normal handling still works.
            if (record.text_record == std::vector<uint8_t>{0xEE}) {
                // Null with left_out filled means that this layer is skipped and the document
                // still opens. The reason goes into the warning word for word, while error stays
                // untouched.
                left_out = "its record (TEXT) cannot be read: damaged";
                return nullptr;
            }
            return INativeText::make_text(c, std::move(record), top, left, error, left_out);
        }
    };
    RefusingText text;
    // Declared after text, so it is destroyed first and the slot does not outlive the object it
    // points to.
    orvella_test::ScopedSlot<Registered<FileIO::INativeText>> textSlot(&text);
    KeptMasks writing;
    Picture::canvas* c = Document(8, 8);
    Layer(c, Rect{0, 0, 4, 4}, 2)->name.FromUTF8("before");
    struct Damaged {
        std::string text, named;
    };
    // The first name stops at the line break. The second text is 36 characters in 42 bytes; the
    // warning keeps 35 characters, or 40 bytes, adds "..." and must not split a two-byte
    // character. The byte 0xFF cannot occur in UTF-8, so the third layer is named by its place
    // instead, left before top: bounds {2, 3, ...} give (3, 2).
    const Damaged cases[] = {{"Bad\nsecond line", "\"Bad\""},
                             {std::string(30, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                              "\"" + std::string(30, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9...\""},
                             {"\xFF not UTF-8", "at (3, 2)"}};
    for (const Damaged& d : cases) {
        auto* bad = new FileIO::kept_text;
        bad->record.text_record = {0xEE};
        bad->record.text = d.text;
        bad->bounds = Rect{2, 3, 2, 3};
        append_cruiser(&c->children, bad);
        // Each refused layer gets a 2 by 2 mask, hence four values. If the reader skipped the text
        // but not its mask, that mask would end up on a neighbouring layer.
        LayerMaskData mask;
        mask.full = Rect{0, 0, 2, 2};
        mask.values.assign(4, 9);
        std::string error;
        ASSERT_TRUE(writing.attach_layer_mask(*c, *bad, std::move(mask), error));
    }
    auto* good = new FileIO::kept_text;
    good->record.text_record = {1};
    good->record.text = "Good";
    append_cruiser(&c->children, good);
    Layer(c, Rect{4, 4, 8, 8}, 3)->name.FromUTF8("after");
    std::string bytes;
    {
        orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&writing);
        bytes = Save(c);
    }
    // The map's keys point to const items, hence the cast; the items themselves were created
    // non-const, so changing them is allowed. This comes after the save, which needs the masks
    // attached.
    for (auto& [item, m] : writing.masks) const_cast<Picture::cruiser*>(item)->mask = nullptr;
    KeptMasks reading;
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&reading);
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    // Must be an ASSERT, since the loop below indexes three warnings. They are expected in the
    // order in which the layers were written.
    ASSERT_EQ(r.warnings.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(r.warnings[i],
                  "the text layer " + cases[i].named + " was left out: its record (TEXT) cannot be read: damaged");
    // Three remain of six: "before", "Good" and "after". Their order is checked next, so a skipped
    // layer may not shift or swallow the one behind it.
    EXPECT_EQ(Count(&r.document->children), 3);
    EXPECT_EQ(std::string(Nth<Picture::layer>(&r.document->children, 0)->name), "before");
    auto* kept = Nth<FileIO::kept_text>(&r.document->children, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->record.text, "Good");
    EXPECT_EQ(std::string(Nth<Picture::layer>(&r.document->children, 2)->name), "after");
    EXPECT_TRUE(reading.masks.empty()) << "the masks went with their layers";
}

TEST_F(RiffContentTest, PluginLayersWriteThreeBlocksAndEmptyOnesNone) {
    // Brings one plug-in layer with pixels and a carried picture. The empty plug-in added below
    // must not change the number of blocks.
    Picture::canvas* c = ContentDocument();
    auto* empty = new FileIO::kept_plugin;
    empty->kind = Picture::kCruiserPlugin;
    append_cruiser(&c->children, empty); // height and width 0: not written
    const std::vector<FileIO::RiffHeader> blocks = Blocks(Save(c));
    // Document, wet layer, shape, text, plug-in record, its pixels, its
    // picture, reference layer, its source.
    ASSERT_EQ(blocks.size(), 9u);
    // Blocks are indexed in file order with the document at 0, so 2 is the shape, 3 the text and 4
    // to 6 the plug-in layer. Inserting a layer into the shared document would shift all of these.
    EXPECT_EQ(blocks[2].flags, 0x4310);
    EXPECT_EQ(blocks[3].flags, 0x0190);
    EXPECT_EQ(blocks[4].flags, 0x8110);
    // The record block has no lines of its own. The pixels follow in a block of 10 rows, from top
    // 3 to bottom 13, and the carried picture in one of 4 rows, from 5 to 9.
    EXPECT_EQ(blocks[4].rows, 0);
    EXPECT_EQ(blocks[5].rows, 10);
    EXPECT_EQ(blocks[6].rows, 4);
    // Both bits have to be clear: the masked value is 0 only when neither is set.
    EXPECT_EQ(blocks[6].flags & 0x0028, 0);
    EXPECT_EQ(blocks[8].rows, 16);
}

TEST_F(RiffContentTest, MissingPluginLeavesAnImageLayerOfItsPixels) {
    // Declared before the slot that points to it, so it lives longer than the slot.
    MissingPlugins missing;
    orvella_test::ScopedSlot<Registered<FileIO::INativePlugins>> slot(&missing);
    Picture::canvas* c = ContentDocument();
    FileIO::RiffReadResult back = Open(Save(c));
    ASSERT_NE(back.document, nullptr) << back.error;
    ASSERT_EQ(back.warnings.size(), 1u);
    EXPECT_NE(back.warnings[0].find("Glow"), std::string::npos) << back.warnings[0];
    auto* p = Nth<Picture::layer>(&back.document->children, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, Picture::kCruiserImage);
    // The object is still of the plug-in class; only its kind and the null plugin_object make it
    // an image layer. Code that picks its behaviour by dynamic_cast alone would take it for a live
    // plug-in.
    auto* plugin = dynamic_cast<Picture::cruiser_plugin*>(p);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->plugin_object, nullptr); // the carried picture is dropped
    EXPECT_TRUE(Pixels(p, Rect{3, 4, 13, 20}) == Pixels(Nth<Picture::layer>(&c->children, 3), Rect{3, 4, 13, 20}));
    // Same count as with the plug-in present: neither the record block nor the dropped picture may
    // turn into a layer.
    EXPECT_EQ(Count(&back.document->children), 5);
}

TEST_F(RiffContentTest, LayerMasksAndChannelsTravelThroughTheMasksArea) {
    KeptMasks kept;
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
    Picture::canvas* c = Document(12, 14);
    Picture::layer* first = Layer(c, Rect{1, 2, 7, 9}, 2);
    Picture::layer* last = Layer(c, Rect{0, 0, 12, 14}, 3);
    LayerMaskData mask;
    // The mask reaches past its layer and even above the canvas, with top -1. It has 8 - (-1) = 9
    // rows and 11 - 1 = 10 columns, so values must hold 90 bytes.
    mask.full = Rect{-1, 1, 8, 11};
    mask.fill = 200;
    mask.flag1 = true;
    mask.flag2 = true;
    // The values wrap at 256, so index 37 gives 259, stored as 3. No two of the 90 are equal, so a
    // row or column out of place shows.
    for (int i = 0; i < 9 * 10; ++i) mask.values.push_back(uint8_t(i * 7));
    std::string error;
    // Handed over as a copy, because mask is needed again for the second layer and for the
    // comparisons.
    ASSERT_TRUE(kept.attach_layer_mask(*c, *first, LayerMaskData(mask), error));
    LayerMaskData lastMask = mask;
    // The second mask differs in one flag and in the fill, so flags that are not read from each
    // mask's own block are noticed.
    lastMask.flag2 = false;
    lastMask.fill = 0;
    ASSERT_TRUE(kept.attach_layer_mask(*c, *last, LayerMaskData(lastMask), error));
    auto channel = [](int rows, int columns, uint8_t polarity, const char* name) {
        ChannelData ch;
        ch.rows = rows;
        ch.columns = columns;
        ch.polarity = polarity;
        ch.shown = polarity != 0;
        ch.opacity = 1234;
        ch.color = 0xFF00FF00u;
        ch.name = name;
        // Adding the polarity makes the two document channels differ by one in every byte, so
        // mixing them up fails the comparison.
        for (int i = 0; i < rows * columns; ++i) ch.values.push_back(uint8_t(i * 13 + polarity));
        return ch;
    };
    const std::string longName(80, 'c');
    kept.kept[c] = {channel(12, 14, 0, "inverted"), channel(12, 14, 1, longName.c_str())};
    // 6 by 7 is the size of the first layer, 7 - 1 rows by 9 - 2 columns, just as the document
    // channels have the 12 by 14 of the canvas.
    kept.kept[first] = {channel(6, 7, 1, "layer channel")};

    for (bool raw : {false, true}) {
        const std::string bytes = Save(c, raw);
        const std::vector<FileIO::RiffHeader> blocks = Blocks(bytes);
        ASSERT_EQ(blocks.size(), 5u);
        // Blocks are document, first layer, its mask, last layer, its mask. The two flag values
        // differ only in bit 0, which is set when the lines are stored raw.
        EXPECT_EQ(blocks[2].flags, raw ? 0x0151 : 0x0150);
        // The mask's fill travels in the real field with 768 added, so 200 is stored as 968.
        EXPECT_FLOAT_EQ(blocks[2].real, 768.0f + 200.0f);
        EXPECT_EQ(blocks[2].rows, 9);
        EXPECT_EQ(blocks[2].top, -1);
        EXPECT_EQ(blocks[4].data_length, 0); // the last layer's mask ends the file
        EXPECT_NE(blocks[3].data_length, 0);
        // The mask's lines hold opaque grey pixels.
        std::stringstream in(bytes, std::ios::in | std::ios::binary);
        std::string why;
        auto block = FileIO::RiffReader::open(in, long(bytes.size()), 256, long(BlockAt(bytes, 2)), why);
        ASSERT_TRUE(block) << why;
        ASSERT_EQ(block->chunk(0), FileIO::RiffReader::Chunk::Present);
        std::vector<uint8_t> line(4 * 10 + 16);
        ASSERT_EQ(block->scan(line.data()), FileIO::RiffReader::kLine);
        for (int x = 0; x < 10; ++x) {
            // Puts the four bytes together lowest first, whatever the byte order of the machine.
            // Each mask value fills all three colour bytes under an alpha of 255: the second pixel
            // has value 7 and must read 0xFF070707.
            uint32_t w = 0;
            for (int k = 0; k < 4; ++k) w |= uint32_t(line[size_t(4 * x + k)]) << (8 * k);
            EXPECT_EQ(w, 0xFF000000u + uint32_t(mask.values[size_t(x)]) * 0x010101u);
        }

        // A separate object receives the masks, so nothing left over from writing can pass for
        // something read. Its slot ends with this pass of the loop, because the next Save needs
        // kept in place again.
        KeptMasks reading;
        orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> readSlot(&reading);
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        auto* a = Nth<Picture::layer>(&back.document->children, 0);
        auto* b = Nth<Picture::layer>(&back.document->children, 1);
        // Tested with count, since operator[] below would quietly add an empty mask for a layer
        // that has none.
        ASSERT_TRUE(reading.masks.count(a) && reading.masks.count(b));
        const LayerMaskData& m = reading.masks[a];
        EXPECT_EQ(m.values, mask.values);
        EXPECT_EQ(m.fill, 200);
        EXPECT_TRUE(m.flag1 && m.flag2);
        EXPECT_EQ(m.full.top, -1);
        EXPECT_EQ(m.full.right, 11);
        EXPECT_FALSE(reading.masks[b].flag2);
        const std::vector<ChannelData>& doc = reading.kept[back.document];
        ASSERT_EQ(doc.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(doc[k].values, kept.kept[c][k].values) << k;
            EXPECT_EQ(doc[k].name, kept.kept[c][k].name) << k; // the long name through UniN
            EXPECT_EQ(doc[k].polarity, kept.kept[c][k].polarity);
            EXPECT_EQ(doc[k].opacity, 1234);
            EXPECT_EQ(doc[k].color, 0xFF00FF00u);
        }
        ASSERT_EQ(reading.kept[a].size(), 1u);
        EXPECT_EQ(reading.kept[a][0].values, kept.kept[first][0].values);
    }
}

TEST_F(RiffContentTest, WithoutMasksAreaMasksAndChannelsAreRefusedWithTheReason) {
    std::string bytes;
    {
        KeptMasks kept;
        orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
        Picture::canvas* c = Document(6, 6);
        Picture::layer* l = Layer(c, Rect{0, 0, 6, 6}, 2);
        LayerMaskData mask;
        mask.full = Rect{0, 0, 6, 6};
        mask.values.assign(36, 9);
        std::string error;
        ASSERT_TRUE(kept.attach_layer_mask(*c, *l, std::move(mask), error));
        bytes = Save(c);
        // Saving without the masks area refuses instead of dropping the mask.
        orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> none(nullptr);
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        EXPECT_FALSE(FileIO::write_RIFF(stream, c, {}, error));
        EXPECT_NE(error.find("layer mask"), std::string::npos) << error;
        // Takes the mask off the layer while kept still exists; kept is destroyed at the closing
        // brace below.
        l->mask = nullptr;
    }
    // No masks area is registered any more. The whole document is refused here, unlike an
    // unreadable text layer, which costs only that layer and a warning.
    const FileIO::RiffReadResult r = Open(bytes);
    EXPECT_EQ(r.document, nullptr);
    EXPECT_NE(r.error.find("layer mask"), std::string::npos) << r.error;
}

namespace {

// Document records kept by the test in place of the areas that own them.
class KeptRecords : public FileIO::INativeDocumentRecords {
public:
    bool pack(Picture::canvas&, uint32_t type, std::vector<uint8_t>& record) override {
        auto it = records.find(type);
        // False means that there is no record of this type, which is different from handing over
        // an empty one.
        if (it == records.end()) return false;
        record = it->second;
        return true;
    }
    bool unpack(Picture::canvas&, uint32_t type, const std::vector<uint8_t>& record) override {
        // A second record of the same type would replace the first. Returning true tells the
        // reader that the record was taken, so it gives no warning.
        records[type] = record;
        return true;
    }
    // Serves as the source when saving and as the collector when opening, so each direction of a
    // test uses its own object.
    std::map<uint32_t, std::vector<uint8_t>> records;
};

} // namespace

TEST_F(RiffContentTest, DocumentRecordsOfOtherAreasKeepTheirFieldsInFileOrder) {
    KeptRecords kept;
    std::vector<uint8_t> impasto(702);
    for (size_t i = 0; i < impasto.size(); ++i) impasto[i] = uint8_t(i * 3);
    const uint16_t first = 0x0102;
    std::memcpy(impasto.data(), &first, 2); // in this machine's order
    const uint32_t entryValue = 0x0A0B0C0Du;
    // A 32-bit value at offset 42. Together with the 16-bit value at 0 it shows that fields of
    // both widths are turned to big-endian.
    std::memcpy(impasto.data() + 6 + 32 + 4, &entryValue, 4);
    const int16_t lights = 3; // a count the reader takes
    std::memcpy(impasto.data() + 4, &lights, 2);
    // A filler of equal bytes reads the same in either byte order, so within this record only the
    // value placed at 11864 can show whether a field was turned.
    std::vector<uint8_t> autopaint(11872, 0x55);
    const uint32_t last = 0x11223344u;
    std::memcpy(autopaint.data() + 11864, &last, 4);
    kept.records = {{FileIO::FourCharCode("EIMP"), impasto},
                    {FileIO::FourCharCode("APST"), autopaint},
                    {FileIO::FourCharCode("RULR"), {1, 2, 3, 4}},
                    {FileIO::FourCharCode("PRFL"), {9, 9, 9}},
                    {FileIO::FourCharCode("TJPG"), {0xFF, 0xD8, 0xFF, 0xD9}}};
    std::string bytes;
    {
        orvella_test::ScopedSlot<Registered<FileIO::INativeDocumentRecords>> slot(&kept);
        Picture::canvas* c = Document(6, 6);
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        FileIO::RiffWriteOptions options;
        options.with_preview = true;
        std::string error;
        ASSERT_TRUE(FileIO::write_RIFF(stream, c, options, error)) << error;
        bytes = stream.str();
    }
    std::stringstream in(bytes, std::ios::in | std::ios::binary);
    std::string why;
    auto block = FileIO::RiffReader::open(in, long(bytes.size()), 256, 0, why);
    ASSERT_TRUE(block) << why;
    std::vector<uint8_t> data;
    // Read straight from the file, before any area turns the fields back. Comparing only the
    // reopened records would miss a save and an open that both forget the conversion.
    ASSERT_TRUE(block->read_resource(FileIO::FourCharCode("EIMP"), 0, data));
    EXPECT_EQ(FileIO::get_be16(data.data()), 0x0102);
    EXPECT_EQ(FileIO::get_be32(data.data() + 6 + 32 + 4), 0x0A0B0C0Du);
    EXPECT_EQ(data[672], impasto[672]); // copied as it stands
    ASSERT_TRUE(block->read_resource(FileIO::FourCharCode("APST"), 0, data));
    EXPECT_EQ(FileIO::get_be32(data.data() + 11864), 0x11223344u);
    ASSERT_TRUE(block->read_resource(FileIO::FourCharCode("TJPG"), 0, data));
    // The resource order: preview first, the profile after the grids.
    const auto& list = block->resources();
    // front() may not be called on an empty list, so this has to stop the test.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().type, FileIO::FourCharCode("TJPG"));

    // Opened with the owning areas: the same records come back.
    KeptRecords reading;
    {
        orvella_test::ScopedSlot<Registered<FileIO::INativeDocumentRecords>> slot(&reading);
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        EXPECT_TRUE(back.warnings.empty());
    }
    // The records are compared whole in machine order, so opening must undo exactly the
    // conversions made by saving, field by field.
    for (uint32_t type : {FileIO::FourCharCode("EIMP"), FileIO::FourCharCode("APST"), FileIO::FourCharCode("RULR"),
                          FileIO::FourCharCode("PRFL")})
        EXPECT_EQ(reading.records[type], kept.records[type]) << type;
    EXPECT_EQ(reading.records.count(FileIO::FourCharCode("TJPG")), 0u); // never read back

    // Without them the document opens and says what was left out.
    FileIO::RiffReadResult headless = Open(bytes);
    ASSERT_NE(headless.document, nullptr) << headless.error;
    EXPECT_EQ(headless.warnings.size(), 4u);
}

namespace {

// Path selections kept by the test in place of the selections area.
class KeptPaths : public FileIO::INativePaths {
public:
    bool pack_paths(Picture::picture& holder, std::vector<uint8_t>& record, std::string&) override {
        auto it = paths.find(&holder);
        // A holder without paths gives an empty record and still returns true: having none is not
        // a failure. The assignment also clears whatever the caller's vector held before.
        record = it == paths.end() ? std::vector<uint8_t>{} : it->second;
        return true;
    }
    bool unpack_paths(Picture::canvas&, Picture::picture& holder, const std::vector<uint8_t>& record, std::string&) override {
        paths[&holder] = record;
        return true;
    }
    // Keyed by address, for the canvas and the layers alike. Records read back must therefore be
    // looked up with pointers from the reopened document, not from the saved one.
    std::map<const Picture::picture*, std::vector<uint8_t>> paths;
};

} // namespace

TEST_F(RiffContentTest, PathSelectionsTravelThroughTheSelectionsArea) {
    const std::vector<uint8_t> record = {'F', 'S', 'K', 'T', 1, 2, 3};
    KeptPaths kept;
    std::string bytes;
    {
        orvella_test::ScopedSlot<Registered<FileIO::INativePaths>> slot(&kept);
        Picture::canvas* c = Document(6, 6);
        Picture::layer* obeying = Layer(c, Rect{0, 0, 3, 3}, 2);
        // Set on one layer only, so the checks after opening can tell whether path selections
        // depend on it or change it.
        obeying->mask_protect = true;
        Picture::layer* plain = Layer(c, Rect{1, 1, 4, 4}, 3);
        kept.paths = {{c, record}, {obeying, record}, {plain, record}};
        bytes = Save(c);
    }
    KeptPaths reading;
    {
        orvella_test::ScopedSlot<Registered<FileIO::INativePaths>> slot(&reading);
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        // A holder that received nothing gives an empty vector here, so a lost record fails the
        // comparison.
        EXPECT_EQ(reading.paths[back.document], record);
        EXPECT_EQ(reading.paths[Nth<Picture::layer>(&back.document->children, 0)], record);
        // A layer's path selections come back whether or not its item mask
        // is on, and the item mask stays as it was.
        EXPECT_EQ(reading.paths[Nth<Picture::layer>(&back.document->children, 1)], record);
        EXPECT_TRUE(Nth<Picture::layer>(&back.document->children, 0)->mask_protect);
        EXPECT_FALSE(Nth<Picture::layer>(&back.document->children, 1)->mask_protect);
    }
    // Path selections with no area to take them stop the document from opening, while document
    // records in the same position only cause warnings.
    const FileIO::RiffReadResult headless = Open(bytes);
    EXPECT_EQ(headless.document, nullptr);
    EXPECT_NE(headless.error.find("path selections"), std::string::npos) << headless.error;
}

// A lighting record that counts no lights or more than its 20 slots is left
// out with a warning that says why.
TEST_F(RiffContentTest, ImpastoLightingRecordsOutsideTheirSlotsAreLeftOut) {
    // The cases sit on both sides of the allowed range of 1 to 20: 0 and 21 are the nearest
    // refused counts, and -4 checks that the field is read as signed. The size is the same
    // throughout, so only the count can cause a refusal.
    const struct {
        const char* name;
        int16_t lights;
        size_t size;
        const char* warning; // null: taken
    } cases[] = {
        {"no lights", 0, 702, "counts 0 lights"},
        {"negative count", -4, 702, "counts -4 lights"},
        {"21 lights", 21, 702, "counts 21 lights"},
        {"twenty", 20, 702, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        KeptRecords kept;
        std::vector<uint8_t> impasto(k.size, 0);
        // The count is a 16-bit field at offset 4, written in machine order as the owning area
        // would hand it over; everything else is zero.
        std::memcpy(impasto.data() + 4, &k.lights, 2);
        kept.records = {{FileIO::FourCharCode("EIMP"), impasto}};
        std::string bytes;
        {
            orvella_test::ScopedSlot<Registered<FileIO::INativeDocumentRecords>> slot(&kept);
            Picture::canvas* c = Document(6, 6);
            std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
            std::string error;
            // Saving must succeed with the bad counts too, so the check tested here is the one
            // made on opening.
            ASSERT_TRUE(FileIO::write_RIFF(stream, c, FileIO::RiffWriteOptions{}, error)) << error;
            bytes = stream.str();
        }
        KeptRecords reading;
        orvella_test::ScopedSlot<Registered<FileIO::INativeDocumentRecords>> slot(&reading);
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        // Uses count because operator[] would add an empty record and make a refused one look
        // taken.
        const bool taken = reading.records.count(FileIO::FourCharCode("EIMP")) != 0;
        if (k.warning == nullptr) {
            EXPECT_TRUE(taken);
            EXPECT_TRUE(back.warnings.empty());
            if (taken) EXPECT_EQ(reading.records[FileIO::FourCharCode("EIMP")].size(), 702u);
        } else {
            EXPECT_FALSE(taken);
            ASSERT_EQ(back.warnings.size(), 1u);
            EXPECT_NE(back.warnings[0].find(k.warning), std::string::npos) << back.warnings[0];
        }
    }
}
