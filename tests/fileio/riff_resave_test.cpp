// What the native reader accepts, the writer stores: a document opened from
// a file can be saved, saving it loses nothing the reader kept, and a
// document saved, read back and saved again gives the same bytes.
#include "fileio_fixture.h"

#include "fileio/riff_container.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace FileIO = Zantiq::Orvella::FileIO;


namespace {

// A shapes area that gives a shape the item kind its stored form names (at
// offset 8), as the program's own does.
class KindedShapes final : public FileIO::INativeShapes {
public:
    Picture::cruiser* make_shape(Picture::canvas& c, FileIO::ShapeRecord&& record, std::string& error) override {
        const int16_t kind = int16_t(FileIO::get_be16(record.form.data() + 8));
        Picture::cruiser* s = INativeShapes::make_shape(c, std::move(record), error);
        s->kind = kind;
        return s;
    }
};

// A text area that gives a text layer the kind its text record's first byte names.
class KindedText final : public FileIO::INativeText {
public:
    Picture::cruiser* make_text(Picture::canvas& c, FileIO::TextRecord&& record, int16_t top, int16_t left, std::string& error,
                       std::string& left_out) override {
        const int16_t kind = record.text_record.empty() ? int16_t(Picture::kCruiserText) : int16_t(record.text_record[0]);
        Picture::cruiser* t = INativeText::make_text(c, std::move(record), top, left, error, left_out);
        t->kind = kind;
        return t;
    }
};

} // namespace

class RiffResaveTest : public FileIOTest {
protected:
    static void Put16(std::string& bytes, size_t at, uint16_t v) {
        bytes[at] = char(v >> 8);
        bytes[at + 1] = char(v);
    }

    static void Put32(std::string& bytes, size_t at, uint32_t v) {
        Put16(bytes, at, uint16_t(v >> 16));
        Put16(bytes, at + 2, uint16_t(v));
    }

    static FileIO::RiffHeader HeaderAt(const std::string& bytes, size_t at) {
        return FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    }

    // The offset of block `index` in file order.
    static size_t BlockAt(const std::string& bytes, size_t index) {
        size_t at = 0;
        for (size_t i = 0; i < index; ++i) at += size_t(HeaderAt(bytes, at).data_length);
        return at;
    }

    // The offset of the data of the first resource of a type from `from` on.
    static size_t DataOf(const std::string& bytes, const char* type, size_t from = 0) {
        const size_t at = bytes.find(type, from);
        EXPECT_NE(at, std::string::npos) << type;
        if (at == std::string::npos) return 0;
        return at - 4 + FileIO::get_be16(reinterpret_cast<const uint8_t*>(bytes.data() + at + 6));
    }

    // Renames the first resource of a type from `from` on, so that no reader finds it.
    static void Hide(std::string& bytes, const char* type, size_t from = 0) {
        const size_t at = bytes.find(type, from);
        ASSERT_NE(at, std::string::npos) << type;
        bytes[at + 3] = 'X';
    }

    // A rectangle's edges as text, top, left, bottom, right.
    static std::string Edges(const Rect& r) {
        return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
               std::to_string(r.right);
    }

    template <class T> static T* Nth(Utility::queue* list, int n) {
        Utility::queue* link = list->next;
        for (int i = 0; i < n && link != list; ++i) link = link->next;
        return link == list ? nullptr : dynamic_cast<T*>(Picture::cruiser::FromLink(link));
    }

    // The document saved, read back and saved again: both saves succeed
    // and are the same bytes. Returns the first save.
    std::string ExpectSavesTheSame(Picture::canvas* c, const std::string& what) {
        std::string first, second, error;
        EXPECT_TRUE(SaveInto(c, first, error)) << what << ": " << error;
        FileIO::RiffReadResult back = Open(first);
        EXPECT_NE(back.document, nullptr) << what << ": " << back.error;
        if (back.document == nullptr) return first;
        EXPECT_TRUE(SaveInto(back.document, second, error)) << what << ": " << error;
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        EXPECT_TRUE(first == second) << what << ": the second save differs from byte " << at;
        return first;
    }

    static bool SaveInto(Picture::canvas* c, std::string& bytes, std::string& error) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        const bool saved = FileIO::write_RIFF(stream, c, {}, error);
        bytes = stream.str();
        return saved;
    }

    // `head` (a document whose last block points on to `head.size()`)
    // followed by one raw block of a single line of one-byte pixels (kind
    // 8), `columns` wide at (2, 3): a kind the writer never gives layer
    // blocks, whose lines hold four times the pixels of its own.
    static std::string WithOneByteBlock(const std::string& head, uint16_t flags, int columns) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        stream.write(head.data(), std::streamsize(head.size()));
        FileIO::RiffWriter block(stream, 1, columns, 8, 0, true, -1);
        FileIO::RiffHeader& h = block.header();
        h.version = 0x22000;
        h.rows = 1;
        h.columns = int16_t(columns);
        h.flags = uint16_t(flags | FileIO::kRiffRaw);
        h.kind = 8;
        h.levels = 256;
        h.top = 2;
        h.left = 3;
        block.write_header();
        block.chunk(8, 0);
        std::vector<uint8_t> line(size_t(columns) + 16);
        for (int x = 0; x < columns; ++x) line[size_t(x)] = uint8_t(x * 7);
        block.scan(line.data());
        block.end_resources();
        block.close(false);
        return stream.str();
    }

    // A document with one image layer, its last block, whose header is at
    // `layer`; a block written after `head` follows the document block,
    // one written after `tail` follows the layer.
    void DocumentWithLayer(std::string& head, std::string& tail) {
        Picture::canvas* c = Document(6, 8);
        Layer(c, Rect{0, 0, 2, 2}, 2)->name.FromUTF8("Named");
        tail = Save(c);
        const size_t layer = BlockAt(tail, 1);
        head = tail.substr(0, layer);
        Put32(tail, layer + 56, uint32_t(tail.size() - layer));
    }

    // A document with a plug-in layer "Lens" carrying the picture "Carried"
    // (ContentDocument's), a mask on each and on the canvas a layer after it.
    Picture::canvas* PluginDocument(KeptMasks& kept) {
        Picture::canvas* c = ContentDocument();
        auto* p = Nth<Picture::cruiser_plugin>(&c->children, 3);
        EXPECT_NE(p, nullptr);
        FileIO::LayerMaskData mask;
        mask.full = Rect{3, 4, 5, 7};
        mask.values = {1, 2, 3, 4, 5, 6};
        std::string error;
        EXPECT_TRUE(kept.attach_layer_mask(*c, *p, FileIO::LayerMaskData(mask), error));
        mask.values = {9, 8, 7, 6, 5, 4};
        EXPECT_TRUE(kept.attach_layer_mask(*c, *p->plugin_object, std::move(mask), error));
        return c;
    }

    // Drops the masks the test kept, before the layers holding them go.
    static void Forget(KeptMasks& kept) {
        for (auto& [item, m] : kept.masks) const_cast<Picture::cruiser*>(item)->mask = nullptr;
        kept.masks.clear();
    }
};

// A name or note read from its 8-bit field alone (the UTF-8 form missing)
// ends at its first NUL, as the UTF-8 forms do: written with it, the 8-bit
// field of the first save kept the bytes after the NUL and the second lost them.
TEST_F(RiffResaveTest, EightBitNamesAndNotesEndAtTheirFirstNul) {
    Picture::canvas* c = Document(6, 8);
    Picture::layer* l = Layer(c, Rect{1, 1, 4, 5}, 2);
    l->name.FromUTF8("Layer name");
    l->note.FromUTF8("Layer note");
    const std::string saved = Save(c);
    const size_t layerBlock = BlockAt(saved, 1);
    struct Case {
        const char* what;
        const char* type;  // the 8-bit form and its offset in the resource's data
        size_t field;
        const char* utf8;  // the UTF-8 form, hidden
        std::string stored;
        const char* read;
    };
    const std::vector<Case> cases = {
        {"a name of NULs", "IPAR", 32, "UniN", std::string(1, char(255)) + std::string(255, '\0'), ""},
        {"a name with a NUL inside", "IPAR", 32, "UniN", std::string("\x05" "ab\0cd", 6), "ab"},
        {"a note of NULs", "NOTE", 0, "NTEU", std::string(1, char(255)) + std::string(255, '\0'), ""},
        {"a note with a NUL inside", "NOTE", 0, "NTEU", std::string("\x04" "n\0te", 5), "n"},
    };
    for (const Case& k : cases) {
        std::string bytes = saved;
        const size_t field = DataOf(bytes, k.type, layerBlock) + k.field;
        bytes.replace(field, k.stored.size(), k.stored);
        Hide(bytes, k.utf8, layerBlock);
        FileIO::RiffReadResult r = Open(bytes);
        ASSERT_NE(r.document, nullptr) << k.what << ": " << r.error;
        const Picture::cruiser* read = Picture::cruiser::FromLink(r.document->children.next);
        const char* text = std::string(k.type) == "IPAR" ? read->name.GetUTF8() : read->note.GetUTF8();
        EXPECT_STREQ(text != nullptr ? text : "", k.read) << k.what;
        ExpectSavesTheSame(r.document, k.what);
    }
}

// The writer stores layer and layer-mask lines as four-byte pixels; a block
// of one-byte lines may be wider than those hold, and is refused on opening
// rather than kept for a save that cannot be made.
TEST_F(RiffResaveTest, BlocksWiderThanTheWriterStoresAreRefused) {
    KeptMasks kept;
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
    std::string head, withLayer;
    DocumentWithLayer(head, withLayer);
    struct Case {
        const char* what;
        std::string file;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"layer as wide as the writer stores", WithOneByteBlock(head, 0x0110, 16382), false},
        {"layer a pixel wider", WithOneByteBlock(head, 0x0110, 16383), true},
        {"layer 20000 pixels wide", WithOneByteBlock(head, 0x0110, 20000), true},
        {"layer mask as wide as the writer stores", WithOneByteBlock(withLayer, 0x0150, 16382), false},
        {"layer mask 20000 pixels wide", WithOneByteBlock(withLayer, 0x0150, 20000), true},
    };
    for (const Case& k : cases) {
        FileIO::RiffReadResult r = Open(k.file);
        if (k.refused) {
            EXPECT_EQ(r.document, nullptr) << k.what;
            EXPECT_NE(r.error.find("pixels wide, wider than the native format allows (16382)"), std::string::npos)
                << k.what << ": " << r.error;
        } else {
            ASSERT_NE(r.document, nullptr) << k.what << ": " << r.error;
            ExpectSavesTheSame(r.document, k.what);
        }
        Forget(kept);
    }
}

// A shape or text block whose record names another item kind is read as a
// shape or a text layer, said in a warning: the writer picks a block by the
// kind, and called another kind unknown, or stored a shape as a group.
TEST_F(RiffResaveTest, ShapesAndTextOfAnotherKindAreReadAsTheirBlocksKind) {
    KindedShapes shapes;
    KindedText text;
    orvella_test::ScopedSlot<Registered<FileIO::INativeShapes>> shapeSlot(&shapes);
    orvella_test::ScopedSlot<Registered<FileIO::INativeText>> textSlot(&text);
    Picture::canvas* c = Document(8, 8);
    auto* s = new FileIO::kept_shape;
    s->record = Shape("Nested", 1, 2, "note!", {Shape("ring", 2, 1, "")});
    s->name.FromUTF8("Nested");
    append_cruiser(&c->children, s);
    auto* t = new FileIO::kept_text;
    t->record.text_record = {Picture::kCruiserText, 1, 2};
    t->record.text = "";
    append_cruiser(&c->children, t);
    const std::string saved = Save(c);
    const size_t shapeForm = BlockAt(saved, 1) + 64;
    const size_t textRecord = DataOf(saved, "TEXT", BlockAt(saved, 2));
    for (int kind : {int(Picture::kCruiserImage), int(Picture::kCruiserGroup), int(Picture::kCruiserPlugin), int(Picture::kCruiserWaterColor),
                     int(Picture::kCruiserLiquidInk), int(Picture::kCruiserText), 7, -1}) {
        std::string bytes = saved;
        Put16(bytes, shapeForm + 8, uint16_t(kind));
        bytes[textRecord] = char(kind == Picture::kCruiserText ? Picture::kCruiserShape : kind);
        FileIO::RiffReadResult r = Open(bytes);
        ASSERT_NE(r.document, nullptr) << kind << ": " << r.error;
        ASSERT_EQ(r.warnings.size(), 2u) << kind;
        EXPECT_NE(r.warnings[0].find("the shape \"Nested\" names the layer kind " + std::to_string(kind)),
                  std::string::npos)
            << r.warnings[0];
        EXPECT_NE(r.warnings[1].find("the text layer \"\" names the layer kind"), std::string::npos) << r.warnings[1];
        auto* shapeRead = Nth<FileIO::kept_shape>(&r.document->children, 0);
        ASSERT_NE(shapeRead, nullptr) << kind;
        EXPECT_EQ(shapeRead->kind, Picture::kCruiserShape);
        EXPECT_EQ(shapeRead->record.members.size(), 1u);
        auto* textRead = Nth<FileIO::kept_text>(&r.document->children, 1);
        ASSERT_NE(textRead, nullptr) << kind;
        EXPECT_EQ(textRead->kind, Picture::kCruiserText);
        const std::string resaved = ExpectSavesTheSame(r.document, "kind " + std::to_string(kind));
        EXPECT_EQ(HeaderAt(resaved, BlockAt(resaved, 1)).flags & 0x4000, 0x4000) << "stored as a shape";
    }
}

// A layer holding layers keeps its own block's rectangle when it stands in a
// group: grown to cover what it holds, its channel covered it no longer and
// a document the program had saved could not be saved again.
TEST_F(RiffResaveTest, ALayerHoldingLayersInAGroupKeepsItsRectangle) {
    KeptMasks kept;
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
    Picture::canvas* c = Document(16, 16);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* holder = Layer(g, Rect{0, 0, 8, 8}, 2);
    holder->name.FromUTF8("Holder");
    Layer(holder, Rect{4, 4, 12, 14}, 3)->name.FromUTF8("Inner");
    FileIO::ChannelData channel;
    channel.rows = 8;
    channel.columns = 8;
    channel.name = "alpha";
    channel.values.assign(64, 40);
    kept.kept[holder] = {channel};
    FileIO::RiffReadResult r = Open(Save(c));
    ASSERT_NE(r.document, nullptr) << r.error;
    auto* group = Nth<Picture::cruiser_group>(&r.document->children, 0);
    ASSERT_NE(group, nullptr);
    auto* read = Nth<Picture::layer>(&group->children, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Edges(read->bounds), "0,0,8,8");
    EXPECT_EQ(Edges(group->bounds), "0,0,8,8") << "the group covers its members";
    ExpectSavesTheSame(r.document, "layer holding a layer");
}

// The base picture is stored only for a layer built on one (flag bits 0
// and 1): a lens carrying a picture saves without it, and the block after
// its pixels is the next layer. A record announcing a base picture that does
// not follow is refused.
TEST_F(RiffResaveTest, APluginLayersBasePictureTravelsOnlyWhenItsFlagsSaySo) {
    Picture::canvas* c = ContentDocument();
    auto* lens = Nth<FileIO::kept_plugin>(&c->children, 3);
    ASSERT_NE(lens, nullptr);
    lens->plugin_flags = 0x04;
    lens->record = FileIO::make_plugin_record("Glow", 0x04, Rect{0, 0, 10, 16}, {5}, true);
    const std::string bytes = Save(c);
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    auto* p = Nth<FileIO::kept_plugin>(&r.document->children, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->plugin_object, nullptr);
    EXPECT_FALSE(p->record.base_follows());
    EXPECT_EQ(p->record.flags(), 0x04u);
    int members = 0;
    for (Utility::queue* link = r.document->children.next; link != &r.document->children;
         link = link->next)
        ++members;
    EXPECT_EQ(members, 5);
    ExpectSavesTheSame(r.document, "lens without its base picture");

    // The record says a base picture follows; the file's end comes instead.
    Picture::canvas* last = Document(8, 8);
    auto* alone = new FileIO::kept_plugin;
    ASSERT_NE(make_picture_scrap(alone, 2, 2, 0xFF000000u, false), nullptr);
    alone->kind = Picture::kCruiserPlugin;
    Place(alone, Rect{0, 0, 2, 2}, 0xFFFF, 3);
    alone->record = FileIO::make_plugin_record("Glow", 0, Rect{}, {}, false);
    append_cruiser(&last->children, alone);
    std::string announced = Save(last);
    announced[DataOf(announced, "PGFL", BlockAt(announced, 1)) + 1] = 1;
    FileIO::RiffReadResult refused = Open(announced);
    EXPECT_EQ(refused.document, nullptr);
    EXPECT_NE(refused.error.find("announces"), std::string::npos) << refused.error;
}

// A plug-in layer carrying a picture keeps its own layer mask: the writer
// stored only the carried picture's.
TEST_F(RiffResaveTest, APluginLayerKeepsItsMaskBesideItsCarriedPicturesMask) {
    KeptMasks kept;
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);
    Picture::canvas* c = PluginDocument(kept);
    const std::string bytes = Save(c);
    Forget(kept);
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    auto* p = Nth<Picture::cruiser_plugin>(&r.document->children, 3);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(kept.masks.count(p), 1u) << "the plug-in layer's mask";
    EXPECT_EQ(kept.masks[p].values, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(kept.masks.count(p->plugin_object), 1u) << "the carried picture's mask";
    EXPECT_EQ(kept.masks[p->plugin_object].values, (std::vector<uint8_t>{9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(Save(r.document), bytes);
    Forget(kept);
}

// A reference layer 40000 pixels from its source (the two read from
// anywhere a block may stand): its 16.16 offset wraps in the record's 32
// bits instead of overflowing while it is worked out.
TEST_F(RiffResaveTest, AReferenceLayerFarFromItsSourceSaves) {
    Picture::canvas* c = Document(8, 8);
    Picture::layer* ref = Layer(c, Rect{1, 20000, 9, 20008}, 2);
    Rect sr{0, -20000, 4, -19996};
    Picture::layer* source = Picture::make_floating_picture(c, &sr, 0xFF000000u, true, 0, 0, false);
    Place(source, sr, 0xFFFF, 3);
    ref->is_reference = true;
    ref->reference_source = source;
    source->use_count = 1;
    const std::string bytes = ExpectSavesTheSame(c, "far reference");
    const size_t offset = DataOf(bytes, "IPAR", BlockAt(bytes, 1)) + 288;
    EXPECT_EQ(bytes.substr(offset, 4), std::string("\0\0\x40\x9C", 4)) << "40000 x 65536, little-endian, in 32 bits";
}

// Writes the files these tests make as seeds of the reader's fuzz targets
// (fuzz/corpus/riff_document, which the round trip shares): run by hand with
// ORVELLA_RIFF_SEEDS naming that folder, which must hold
// shapes_compound_and_nested already.
TEST_F(RiffResaveTest, DISABLED_WriteFuzzSeeds) {
    const char* folder = std::getenv("ORVELLA_RIFF_SEEDS");
    ASSERT_NE(folder, nullptr);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    KeptMasks kept;
    orvella_test::ScopedSlot<Registered<FileIO::INativeMasks>> slot(&kept);

    std::string head, withLayer;
    DocumentWithLayer(head, withLayer);
    write("layer_too_wide", WithOneByteBlock(head, 0x0110, 20000));
    write("layer_mask_too_wide", WithOneByteBlock(withLayer, 0x0150, 20000));

    std::string named = withLayer;
    const size_t layerBlock = BlockAt(named, 1);
    const std::string nuls = std::string("\x05" "ab\0cd", 6);
    named.replace(DataOf(named, "IPAR", layerBlock) + 32, nuls.size(), nuls);
    Hide(named, "UniN", layerBlock);
    write("layer_name_with_nul", named);

    // The shapes of the shapes seed, "Nested" of the image kind and
    // "Open curve" unnamed of the plug-in kind.
    std::ifstream in(std::string(folder) + "/shapes_compound_and_nested", std::ios::binary);
    std::string shapes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shapes.empty());
    const size_t nested = shapes.find("Nested") - 27, open = shapes.find("Open curve") - 27;
    Put16(shapes, nested + 8, Picture::kCruiserImage);
    write("shape_of_image_kind", shapes);
    Put16(shapes, open + 8, Picture::kCruiserPlugin);
    shapes[open + 26] = 0;
    write("shapes_of_other_kinds", shapes);

    Picture::canvas* c = Document(16, 16);
    Picture::layer* holder = Layer(Group(c), Rect{0, 0, 8, 8}, 2);
    Layer(holder, Rect{4, 4, 12, 14}, 3);
    FileIO::ChannelData channel;
    channel.rows = 8;
    channel.columns = 8;
    channel.name = "alpha";
    channel.values.assign(64, 40);
    kept.kept[holder] = {channel};
    write("channel_of_layer_holding_layers", Save(c));

    // The record says no base picture follows: the picture after the
    // layer's pixels is read as a layer of its own.
    std::string plugin = Save(ContentDocument());
    plugin[DataOf(plugin, "PGFL", BlockAt(plugin, 4)) + 1] = 0;
    write("plugin_base_not_announced", plugin);
    // One plug-in layer built on a picture, its base picture after it.
    Picture::canvas* lone = Document(60, 80);
    auto* glow = new FileIO::kept_plugin;
    ASSERT_NE(make_picture_scrap(glow, 30, 40, 0xFF000000u, false), nullptr);
    glow->kind = Picture::kCruiserPlugin;
    Place(glow, Rect{10, 20, 40, 60}, 0xFFFF, 36);
    glow->name.FromUTF8("Glow");
    glow->plugin_flags = 0x01;
    glow->record = FileIO::make_plugin_record("glow", 0x01, Rect{0, 0, 30, 40}, {1, 2, 3}, true);
    Rect gr{10, 20, 40, 60};
    Picture::layer* base = Picture::make_floating_picture(lone, &gr, 0xFF000000u, true, 0, 0, false);
    Place(base, gr, 0xFFFF, 37);
    glow->plugin_object = base;
    append_cruiser(&lone->children, glow);
    write("plugin_layer_with_base", Save(lone));
    write("plugin_masks_with_carried_picture", Save(PluginDocument(kept)));
    Forget(kept);
}
