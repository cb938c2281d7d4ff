// Layer records of native documents beyond the common ones: the parameter
// block of liquid-ink layers (current and older form), what an edition
// without layer groups or special layers makes of a document, and the
// canvas wet plane of the older form.
#include "fileio_fixture.h"

#include "fileio/file_types.h"
#include "fileio/open_dispatch.h"
#include "fileio/riff_container.h"
#include "fileio/scanline_coding.h"
#include "platform/services/app_services.h"

#include <algorithm>
#include <functional>
#include <set>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

// Collects what these tests share: building liquid-ink layers and an older wet plane, opening with
// chosen options, finding and patching record bytes, and writing a layer tree as a short string
// that can be compared.
class RiffLayerRecordsTest : public FileIOTest {
protected:
    // A parameter block with a different value in every field.
    static FileIO::LiquidInkRecord InkRecord() {
        FileIO::LiquidInkRecord r;
        // The eight reals fill bytes 0 to 31 and run from 0.5 to 9.25 in steps of 1.25, values a
        // float holds exactly.
        for (int i = 0; i < 8; ++i) r.set_real(i, 0.5f + float(i) * 1.25f);
        // The two bytes of each field differ, 0x1220 at offset 32 for instance, so a field read in
        // the wrong byte order cannot pass unnoticed.
        for (int at : {32, 34, 36, 44, 46, 48}) FileIO::put_be16(r.bytes.data() + at, uint16_t(0x1200 + at));
        FileIO::put_be32(r.bytes.data() + 40, 0x01020304u);
        r.bytes[38] = 7;
        r.bytes[39] = 8;
        r.bytes[50] = 9;
        r.bytes[51] = 10;
        // This byte is the block's flag, written as 1 in the current form; the older form allows
        // other nonzero values.
        r.bytes[52] = 1;
        return r;
    }

    // A liquid-ink layer as the headless default keeps one, with or without
    // its parameter block.
    FileIO::kept_liquid_ink* Ink(Picture::cruiser_group* parent, Rect r, int seed, const FileIO::LiquidInkRecord* record) {
        auto* l = new FileIO::kept_liquid_ink;
        // Takes the height before the width, both worked out from the rectangle, and must run
        // before Place paints the pixels.
        EXPECT_NE(Picture::make_picture_scrap(l, short(r.bottom - r.top), short(r.right - r.left), 0xFF000000u, false),
                  nullptr);
        l->kind = Picture::kCruiserLiquidInk;
        Place(l, r, 0xFFFF, seed);
        // Without a record has_record keeps its default, which lets a test make a layer that has
        // no parameter block. A record that is given is copied and can be used again by the
        // caller.
        if (record != nullptr) {
            l->record = *record;
            l->has_record = true;
        }
        append_cruiser(&parent->children, l);
        return l;
    }

    // Does what Open does for a given set of edition options. The document is handed to the
    // fixture here, so callers must not hand it over again.
    FileIO::RiffReadResult OpenWith(const std::string& bytes, const FileIO::RiffReadOptions& options) {
        std::stringstream stream(bytes, std::ios::in | std::ios::binary);
        FileIO::RiffReadResult r = FileIO::open_RIFF(stream, long(bytes.size()), TKvoStringUTF8(), options);
        Keep(r.document);
        return r;
    }

    // The offset of a resource's data and its size field, found by type.
    static size_t DataOf(const std::string& bytes, const char* type, size_t* sizeField = nullptr) {
        // Takes the first place where the code occurs in the file, so it suits documents that hold
        // a single record of that type.
        const size_t at = bytes.find(type);
        EXPECT_NE(at, std::string::npos) << type;
        // The record starts with its 4-byte length, just before the type code. Its data size
        // stands at 12, and at 10 the distance from the record's start to its data, which is read
        // instead of assumed because the name in between varies in size.
        const size_t record = at - 4;
        if (sizeField) *sizeField = record + 12;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        return record + FileIO::get_be16(p + record + 10);
    }

    static size_t Occurrences(const std::string& bytes, const std::string& what) {
        size_t n = 0;
        // The search resumes one byte after each hit, so overlapping occurrences would be counted
        // too.
        for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
        return n;
    }

    // Most significant byte first, like the rest of the header and record fields; Put32 is built
    // from two of these, high half first.
    static void Put16(std::string& bytes, size_t at, uint16_t v) {
        bytes[at] = char(v >> 8);
        bytes[at + 1] = char(v);
    }

    static void Put32(std::string& bytes, size_t at, uint32_t v) {
        Put16(bytes, at, uint16_t(v >> 16));
        Put16(bytes, at + 2, uint16_t(v));
    }

    // The wet rectangle of OlderWetDocument and the rows of its lines.
    static constexpr Rect kOlderWet{3, 4, 9, 15};
    // Coordinates count from the rectangle's corner, not the canvas's: the writer of the lines and
    // the final check share this function, so they cannot drift apart.
    static unsigned int OlderWetPixel(int y, int x) { return Pattern(y, x, 50); }

    // A 12 x 20 document without layers followed by a chunk of the older
    // wet plane's lines: six lines of twelve pixels, one more than the wet
    // rectangle's width, found at `chunk`. Older() points the header at it.
    std::string OlderWetDocument(size_t& chunk) {
        std::string bytes = Save(Document(12, 20));
        // No block may follow, because the chunk is appended at the end of the file and must not
        // land in the middle of a chain.
        EXPECT_EQ(FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data())).data_length, 0);
        // The rectangle 3, 4, 9, 15 gives 6 rows and 11 columns; the coder below is set up for 12
        // pixels.
        const int rows = kOlderWet.bottom - kOlderWet.top, columns = kOlderWet.right - kOlderWet.left;
        // Pads the file to an even length, so the chunk starts at an even offset.
        if (bytes.size() % 2) bytes.push_back('\0');
        // Recorded before the lines are appended, so it is the offset of the first one.
        chunk = bytes.size();
        FileIO::LineCoder coder(7, columns + 1, false);
        // An empty code, as these lines are not coded with a dictionary.
        const FileIO::HuffmanCode none;
        std::vector<uint8_t> line(size_t(4 * (columns + 1)));
        for (int y = 0; y < rows; ++y) {
            // Runs up to and including `columns`, which fills the extra twelfth pixel. Each pixel
            // is laid down lowest byte first: 0x11223344 becomes 44 33 22 11.
            for (int x = 0; x <= columns; ++x)
                for (int k = 0; k < 4; ++k) line[size_t(4 * x + k)] = uint8_t(OlderWetPixel(y, x) >> (8 * k));
            const FileIO::LineCoder::Record record = coder.encode(line.data(), none);
            // The records follow one another without a gap; the bytes are copied into the file
            // before the next line is encoded.
            bytes.append(reinterpret_cast<const char*>(record.data), size_t(record.size));
        }
        return bytes;
    }

    // The document with its header's older-form bit, chunk 1 offset and wet rectangle set.
    static std::string Older(std::string b, Rect r, uint32_t at, bool bit) {
        // The string is passed by value, so the caller's document stays unpatched and can serve
        // for further variants. When `bit` is false the flags are written back as they were, not
        // cleared.
        const uint16_t flags = FileIO::get_be16(reinterpret_cast<const uint8_t*>(b.data() + 8));
        Put16(b, 8, uint16_t(bit ? flags | 0x0008 : flags));
        // Offset 18 is the second entry of the header's chunk offsets, the first being at 14.
        Put32(b, 18, at);
        // Four 16-bit fields in the order top, left, bottom, right. A negative corner is stored in
        // two's complement, so -1 becomes 0xFFFF.
        Put16(b, 44, uint16_t(r.top));
        Put16(b, 46, uint16_t(r.left));
        Put16(b, 48, uint16_t(r.bottom));
        Put16(b, 50, uint16_t(r.right));
        return b;
    }

    // The names of a list's items in order, members after their container
    // in brackets.
    static std::string Names(Utility::queue* list) {
        std::string out;
        // The list is a ring closed by its head, so the walk ends when it meets the head again,
        // and an empty list gives an empty string.
        for (Utility::queue* link = list->next; link != list; link = link->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(link);
            if (!out.empty()) out += " ";
            // A missing name counts as empty, since appending a null pointer to a string is
            // undefined.
            out += item->name.GetUTF8() ? item->name.GetUTF8() : "";
            // The cast succeeds for layers as well as groups, because a layer can hold others.
            // This is how B[Inner] comes out for a layer B; a container without members gets no
            // brackets.
            auto* g = dynamic_cast<Picture::cruiser_group*>(item);
            if (g != nullptr && !emptyqueue(&g->children)) out += "[" + Names(&g->children) + "]";
        }
        return out;
    }
};

// Edition features as the file-type reader asks for them.
class EditionServices final : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    // A feature is on when its name is in the set, so an empty set stands for an edition with
    // none.
    bool FeatureEnabled(const std::string& name) override { return enabled.count(name) != 0; }
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 768, 1024}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    // Can be changed while the services stay registered, so that one registration plays several
    // editions in turn.
    std::set<std::string> enabled;
};

// The liquid-ink area, standing in: its own layers, taking the blocks read.
class TakingInk final : public FileIO::INativeLiquidInk {
public:
    // Notes the block alone and leaves the layer untouched, so a test can count the calls and
    // compare the bytes.
    void set_liquid_ink_record(Picture::layer&, FileIO::LiquidInkRecord&& record) override { taken.push_back(record); }
    std::vector<FileIO::LiquidInkRecord> taken;
};

TEST_F(RiffLayerRecordsTest, LiquidInkLayersKeepTheirParameterBlock) {
    const FileIO::LiquidInkRecord record = InkRecord();
    for (bool raw : {false, true}) {
        Picture::canvas* c = Document(20, 24);
        Ink(c, Rect{2, 3, 12, 15}, 3, &record)->name.FromUTF8("Ink");
        // A liquid-ink layer made without the area has no block to write.
        Layer(c, Rect{1, 1, 5, 5}, 4, Picture::kCruiserLiquidInk)->name.FromUTF8("Bare");
        const std::string bytes = Save(c, raw);
        // Of the two liquid-ink layers one has a block, so a second occurrence would mean that one
        // had been made up for the other.
        EXPECT_EQ(Occurrences(bytes, "LIPR"), 1u);
        size_t sizeField = 0;
        const size_t data = DataOf(bytes, "LIPR", &sizeField);
        EXPECT_EQ(FileIO::get_be32(reinterpret_cast<const uint8_t*>(bytes.data() + sizeField)), 54u);
        // The block is found unchanged in both passes: the coding chosen for the pixels does not
        // touch resource data.
        EXPECT_EQ(bytes.substr(data, 54), std::string(record.bytes.begin(), record.bytes.end()));

        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        EXPECT_TRUE(back.warnings.empty());
        ExpectSameTree(&c->children, &back.document->children, raw ? "raw" : "coded");
        // With no liquid-ink area registered, the reader is expected to make a layer of this
        // keeping type, so the cast doubles as a check of the class.
        auto* ink = dynamic_cast<FileIO::kept_liquid_ink*>(Picture::cruiser::FromLink(back.document->children.next));
        ASSERT_NE(ink, nullptr);
        EXPECT_TRUE(ink->has_record);
        EXPECT_EQ(ink->record.bytes, record.bytes);
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(ink->record.real(i), 0.5f + float(i) * 1.25f);
        auto* bare = dynamic_cast<FileIO::kept_liquid_ink*>(Picture::cruiser::FromLink(back.document->children.next->next));
        ASSERT_NE(bare, nullptr);
        // Having no block is remembered as such and not replaced by a block of defaults.
        EXPECT_FALSE(bare->has_record);
        // Saving what was read must give the same bytes, which catches a loss the field
        // comparisons do not look for.
        EXPECT_EQ(Save(back.document, raw), bytes) << "saved again";
    }
    // The liquid-ink area, when it registers, is given the block.
    Picture::canvas* c = Document(8, 8);
    Ink(c, Rect{0, 0, 4, 4}, 5, &record);
    TakingInk area;
    orvella_test::ScopedSlot<Registered<FileIO::INativeLiquidInk>> slot(&area);
    ASSERT_NE(Open(Save(c)).document, nullptr);
    // One liquid-ink layer in the file, so exactly one call to the area.
    ASSERT_EQ(area.taken.size(), 1u);
    EXPECT_EQ(area.taken[0].bytes, record.bytes);
}

TEST_F(RiffLayerRecordsTest, OlderLiquidInkRecordLoadsWithTheSameValues) {
    const FileIO::LiquidInkRecord record = InkRecord();
    Picture::canvas* c = Document(10, 10);
    Ink(c, Rect{1, 1, 9, 9}, 6, &record);
    const std::string current = Save(c);
    size_t sizeField = 0;
    // Both offsets stay valid for the patched copies below, because bytes are changed in place and
    // the file keeps its length.
    const size_t data = DataOf(current, "LIPR", &sizeField);

    // The older version's 53 bytes: every multi-byte field least significant
    // byte first, its flag any nonzero byte.
    std::string older = current;
    // Pairs of offset and width: eight 4-byte reals, then the 2-byte and 4-byte integers. Bytes
    // 38, 39 and 50 to 52 are missing because a single byte has no order. The integer at 40 turns
    // from 01 02 03 04 into 04 03 02 01.
    for (auto [at, width] : std::vector<std::pair<int, int>>{{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4},
                                                             {20, 4}, {24, 4}, {28, 4}, {32, 2}, {34, 2},
                                                             {36, 2}, {40, 4}, {44, 2}, {46, 2}, {48, 2}})
        std::reverse(older.begin() + long(data) + at, older.begin() + long(data) + at + width);
    // Any nonzero flag has to be read as 1; the comparison with the original block, whose flag is
    // 1, fails if the 5 is carried over.
    older[data + 52] = char(5);
    // The size, 53 against 54, is the one thing that tells the reader which form it has. The last
    // byte stays in the file but no longer belongs to the data.
    Put32(older, sizeField, 53);
    std::string error;
    FileIO::LiquidInkRecord direct;
    // The conversion is tried by itself first, so a failure here can be told apart from one in the
    // file reader.
    ASSERT_TRUE(FileIO::unpack_liquid_ink(reinterpret_cast<const uint8_t*>(older.data() + data), 53, direct, error));
    EXPECT_EQ(direct.bytes, record.bytes);

    FileIO::RiffReadResult back = Open(older);
    ASSERT_NE(back.document, nullptr) << back.error;
    auto* ink = dynamic_cast<FileIO::kept_liquid_ink*>(Picture::cruiser::FromLink(back.document->children.next));
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->record.bytes, record.bytes);
    EXPECT_EQ(Save(back.document), current) << "written in the current form";

    // Shorter than either form: refused before anything is copied.
    std::string cut = current;
    // 40 bytes would end inside the integer fields, and the error has to name the record.
    Put32(cut, sizeField, 40);
    const FileIO::RiffReadResult refused = Open(cut);
    EXPECT_EQ(refused.document, nullptr);
    EXPECT_NE(refused.error.find("LIPR"), std::string::npos) << refused.error;
}

TEST_F(RiffLayerRecordsTest, WithoutLayerGroupsEveryLayerStandsAtTheTopLevel) {
    KeptMasks kept;
    // Registered for the whole test, so masks are taken both when the file is written and on each
    // reading; kept.masks then shows what the reader attached.
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
    Picture::canvas* c = Document(16, 16);
    Picture::cruiser_group* g = Group(c);
    g->name.FromUTF8("G");
    Layer(g, Rect{1, 1, 5, 5}, 2)->name.FromUTF8("A");
    Picture::layer* b = Layer(g, Rect{2, 2, 12, 12}, 3);
    b->name.FromUTF8("B");
    // B is a layer, not a group, and holds Inner. Without layer groups this nesting has to be
    // dissolved too.
    Layer(b, Rect{3, 3, 6, 6}, 4)->name.FromUTF8("Inner");
    auto* t = new FileIO::kept_text;
    t->record.text_record = {1, 2};
    t->record.text = "T";
    t->name.FromUTF8("T");
    // An empty rectangle: this text layer takes part for its name and place in the order, not for
    // its pixels.
    t->bounds = Rect{4, 4, 4, 4};
    append_cruiser(&g->children, t);
    Layer(c, Rect{0, 0, 8, 8}, 5)->name.FromUTF8("After");
    Picture::cruiser_group* masked = Group(c);
    masked->name.FromUTF8("M");
    Layer(masked, Rect{6, 6, 10, 10}, 6)->name.FromUTF8("C");
    FileIO::LayerMaskData mask;
    mask.full = Rect{0, 0, 3, 3};
    mask.values.assign(9, 50);
    std::string error;
    // The mask belongs to group M, which disappears in the flat reading, so the reader must drop
    // the mask instead of giving it to the next layer.
    ASSERT_TRUE(kept.attach_layer_mask(*c, *masked, std::move(mask), error));
    const std::string bytes = Save(c);
    // Cleared after the save, so that the layer does not hold on to a mask owned by kept.
    masked->mask = nullptr;

    // With groups (the default) the tree comes back whole.
    FileIO::RiffReadResult whole = Open(bytes);
    ASSERT_NE(whole.document, nullptr) << whole.error;
    EXPECT_TRUE(whole.warnings.empty());
    EXPECT_EQ(Names(&whole.document->children), "G[A B[Inner] T] After M[C]");
    // The reading above attached a mask too. The pointers are cleared before the masks are
    // destroyed, and the list has to be empty so that the check after the flat reading sees
    // nothing but what that reading adds. The keys are const pointers, hence the cast.
    for (auto& [item, m] : kept.masks) const_cast<Picture::cruiser*>(item)->mask = nullptr;
    kept.masks.clear();

    // Without: said once, groups and their mask left out, everything at the top.
    FileIO::RiffReadOptions options;
    options.layer_groups = false;
    FileIO::RiffReadResult flat = OpenWith(bytes, options);
    ASSERT_NE(flat.document, nullptr) << flat.error;
    // One message for the whole document, although two groups were dissolved.
    ASSERT_EQ(flat.warnings.size(), 1u);
    EXPECT_NE(flat.warnings[0].find("groups"), std::string::npos) << flat.warnings[0];
    // The order is that of a walk through the tree: each container's members take its place, a
    // layer stands before its own members, and the groups' names are gone.
    EXPECT_EQ(Names(&flat.document->children), "A B Inner T After C");
    EXPECT_TRUE(kept.masks.empty()) << "the group's mask went to another layer";
    for (Utility::queue* link = flat.document->children.next; link != &flat.document->children;
         link = link->next)
        EXPECT_FALSE(Picture::cruiser::FromLink(link)->in_group);
}

// A group open in the layer list comes back open, a closed one closed, at
// any depth.
TEST_F(RiffLayerRecordsTest, GroupsComeBackOpenOrClosed) {
    Picture::canvas* c = Document(8, 8);
    Picture::cruiser_group* outer = Group(c);
    // Outer is left closed while the group inside it is open, so the two states must be stored
    // separately and not derived from each other.
    outer->name.FromUTF8("Outer");
    Picture::cruiser_group* inner = Group(outer);
    inner->name.FromUTF8("Inner");
    inner->is_open = true;
    Layer(inner, Rect{0, 0, 4, 4}, 2)->name.FromUTF8("A");
    Picture::cruiser_group* open = Group(c);
    open->name.FromUTF8("Open");
    open->is_open = true;
    Layer(open, Rect{0, 0, 4, 4}, 3)->name.FromUTF8("B");
    const auto states = [](Utility::queue* list) {
        std::string out;
        // A std::function, because the walk has to call itself by name.
        const std::function<void(Utility::queue*)> walk = [&](Utility::queue* l) {
            for (Utility::queue* link = l->next; link != l; link = link->next) {
                auto* g = dynamic_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(link));
                // Layers pass the cast as well, since they can hold others, so the kind decides.
                // The walk does not enter them; this document has no groups inside layers.
                if (g == nullptr || g->kind != Picture::kCruiserGroup) continue;
                out += std::string(g->name.GetUTF8()) + (g->is_open ? ":open " : ":closed ");
                walk(&g->children);
            }
        };
        walk(list);
        return out;
    };
    const std::string bytes = Save(c);
    FileIO::RiffReadResult back = Open(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    EXPECT_EQ(Names(&back.document->children), "Outer[Inner[A]] Open[B]");
    // Each entry ends in a space, including the last one, so the expected text does as well.
    EXPECT_EQ(states(&back.document->children), "Outer:closed Inner:open Open:open ");
    EXPECT_EQ(Save(back.document), bytes);
}

TEST_F(RiffLayerRecordsTest, SpecialLayersAreSaidOnceAndKept) {
    const FileIO::LiquidInkRecord record = InkRecord();
    Picture::canvas* c = ContentDocument();
    // Adds a watercolour and a liquid-ink layer to the kept content, so several kinds of special
    // layer share the one warning expected below.
    Layer(c, Rect{0, 0, 6, 6}, 40, Picture::kCruiserWaterColor)->name.FromUTF8("Wash");
    Ink(c, Rect{1, 1, 7, 7}, 41, &record)->name.FromUTF8("Ink");
    const std::string bytes = Save(c);
    FileIO::RiffReadOptions options;
    options.no_special_layers = true;
    FileIO::RiffReadResult told = OpenWith(bytes, options);
    ASSERT_NE(told.document, nullptr) << told.error;
    ASSERT_EQ(told.warnings.size(), 1u);
    EXPECT_NE(told.warnings[0].find("kept"), std::string::npos) << told.warnings[0];
    ExpectSameTree(&c->children, &told.document->children, "special");
    // The option changes what is said, not what is read: the document still saves to the same
    // bytes.
    EXPECT_EQ(Save(told.document), bytes);

    // A document of image layers and groups only says nothing.
    Picture::canvas* plain = Document(8, 8);
    // The same options on ordinary layers, to show that the message depends on the document's
    // content and not on the option alone.
    Layer(Group(plain), Rect{0, 0, 4, 4}, 42);
    FileIO::RiffReadResult quiet = OpenWith(Save(plain), options);
    ASSERT_NE(quiet.document, nullptr) << quiet.error;
    EXPECT_TRUE(quiet.warnings.empty());
}

// Opening a file asks the edition whether it has layer groups and special layers.
TEST_F(RiffLayerRecordsTest, OpeningAFileFollowsTheEditionsFeatures) {
    Picture::canvas* c = Document(8, 8);
    Picture::cruiser_group* g = Group(c);
    g->name.FromUTF8("G");
    Layer(g, Rect{0, 0, 4, 4}, 2)->name.FromUTF8("A");
    Layer(c, Rect{0, 0, 4, 4}, 3, Picture::kCruiserWaterColor)->name.FromUTF8("W");
    const std::string path = mStore.root() + "/grouped.rif";
    {
        const std::string bytes = Save(c);
        // The stream is a temporary that closes with this statement, so the file is complete
        // before it is opened below.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    EditionServices edition;
    // Puts the test's edition in the services slot for the length of the test.
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> services(&edition);
    struct Case {
        std::set<std::string> features;
        const char* names;
        size_t warnings;
    };
    // LayerGroups decides whether G survives and NoSpecialLayers whether the watercolour layer W
    // is mentioned. The two are independent, so the edition lacking both gives two warnings, one
    // for each.
    const std::vector<Case> cases = {
        {{"LayerGroups"}, "G[A] W", 0},
        {{}, "A W", 1},
        {{"LayerGroups", "NoSpecialLayers"}, "G[A] W", 1},
        {{"NoSpecialLayers"}, "A W", 2},
    };
    for (const Case& k : cases) {
        // Changed between openings without registering again, so the reader must ask on each
        // opening and not remember an earlier answer.
        edition.enabled = k.features;
        FileIO::OpenOutcome out = FileIO::open_and_read_buffer(path, {});
        ASSERT_NE(out.document, nullptr) << out.error;
        // This entry point is called directly, so the test itself has to hand the document to the
        // fixture.
        Keep(out.document);
        EXPECT_EQ(Names(&out.document->children), k.names);
        EXPECT_EQ(out.warnings.size(), k.warnings) << k.names;
    }
}

TEST_F(RiffLayerRecordsTest, OlderWetPlaneIsReadIntoItsRectangle) {
    size_t chunk = 0;
    const std::string bytes = OlderWetDocument(chunk);
    const Rect wet = kOlderWet;
    auto older = [&](Rect r, uint32_t at, bool bit) { return Older(bytes, r, at, bit); };

    FileIO::RiffReadResult back = Open(older(wet, uint32_t(chunk), true));
    ASSERT_NE(back.document, nullptr) << back.error;
    ASSERT_TRUE(back.document->wet_db.valid());
    std::vector<unsigned int> row(20);
    // Checks the whole canvas and not just the rectangle, so that a misplaced line is seen as
    // well.
    for (int y = 0; y < 12; ++y) {
        ASSERT_TRUE(tile_store::get_row(back.document->wet_db.get(), y, 0, 20, row.data()));
        for (int x = 0; x < 20; ++x) {
            // Canvas pixel 3, 4 is the first pixel of the first line. The twelfth pixel of each
            // line would fall on column 15, just past the rectangle, and must not be stored: 0 is
            // expected there.
            const bool inside = y >= wet.top && y < wet.bottom && x >= wet.left && x < wet.right;
            EXPECT_EQ(row[size_t(x)], inside ? OlderWetPixel(y - wet.top, x - wet.left) : 0u) << y << ", " << x;
        }
    }

    // Without the older-form bit chunk 1 is not looked at; with it and no
    // chunk there is no wet plane.
    for (bool bit : {false, true}) {
        // The two halves of the condition in turn: first the chunk's offset without the bit, then
        // the bit with an offset of zero. Neither is an error; the document opens without a wet
        // plane.
        FileIO::RiffReadResult dry = Open(older(wet, bit ? 0 : uint32_t(chunk), bit));
        ASSERT_NE(dry.document, nullptr) << dry.error;
        EXPECT_FALSE(dry.document->wet_db.valid());
    }

    struct Case {
        const char* what;
        std::string file;
        const char* says;
    };
    // The first bottom edge, 13, is one past the 12 rows of the canvas. In the last case the
    // rectangle is 8 columns wide, so lines of 9 pixels are expected while the stored ones hold
    // 12.
    const std::vector<Case> cases = {
        {"rectangle below the canvas", older(Rect{3, 4, 13, 15}, uint32_t(chunk), true), "outside the canvas"},
        {"empty rectangle", older(Rect{3, 4, 3, 15}, uint32_t(chunk), true), "outside the canvas"},
        {"negative corner", older(Rect{-1, 4, 5, 15}, uint32_t(chunk), true), "outside the canvas"},
        {"chunk outside the file", older(wet, 0x7FFFFFF0u, true), "outside the file"},
        {"file cut inside the chunk", older(wet, uint32_t(chunk), true).substr(0, chunk + 10), "scan line"},
        {"lines wider than the rectangle says", older(Rect{3, 4, 9, 12}, uint32_t(chunk), true), "scan line"},
    };
    for (const Case& k : cases) {
        const FileIO::RiffReadResult r = Open(k.file);
        EXPECT_EQ(r.document, nullptr) << k.what;
        // Both the refusal and its wording are checked, so a case cannot pass by failing for
        // another reason.
        EXPECT_NE(r.error.find(k.says), std::string::npos) << k.what << ": " << r.error;
    }
}

// Writes the seeds of the reader's fuzz target for these records (see
// RiffHostileTest.DISABLED_WriteFuzzSeeds): run by hand with
// ORVELLA_RIFF_SEEDS naming fuzz/corpus/riff_document.
TEST_F(RiffLayerRecordsTest, DISABLED_WriteFuzzSeeds) {
    const char* folder = std::getenv("ORVELLA_RIFF_SEEDS");
    ASSERT_NE(folder, nullptr);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    const FileIO::LiquidInkRecord record = InkRecord();
    Picture::canvas* inks = Document(10, 12, 20);
    Ink(inks, Rect{1, 1, 9, 9}, 21, &record)->note.FromUTF8("ink");
    // An ink layer without a parameter block, inside a group, next to the one above that has its
    // block at the top level.
    Ink(Group(inks), Rect{2, 3, 6, 11}, 22, nullptr);
    write("liquid_ink_records", Save(inks));
    size_t chunk = 0;
    const std::string older = OlderWetDocument(chunk);
    // The bare document is not written by itself: the seed needs the bit, the offset and the
    // rectangle in its header for the reader to reach the appended chunk.
    write("older_wet_plane", Older(older, kOlderWet, uint32_t(chunk), true));
}
