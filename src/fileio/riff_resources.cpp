// The document-level settings records of a native document: paper colour,
// note, pattern settings, guides and grids, clone-source settings and the
// colour flags. Records made by the picture model's guide and clone-source
// code keep their own stored forms.
#include "fileio/riff_parts.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "databinding/binding_services.h"
#include "fileio/native_content.h"
#include "databinding/data_source_names.h"
#include "databinding/typed_data_source.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "picture/color_engine.h"
#include "picture/guide_settings.h"

namespace Zantiq::Orvella::FileIO {

namespace {

// One length byte and up to 255 bytes of text; the unused rest stays zero.
constexpr size_t kNoteRecordBytes = 256;
// The writer stores twelve bytes, the last two zero. The reader needs only the five 16-bit fields
// in the first ten, so a ten-byte record is accepted too.
constexpr size_t kWrapBytes = 12;
constexpr size_t kWrapLeast = 10;
constexpr uint32_t kHiddenFlag = 0x01000000u;
constexpr uint32_t kUnmanagedFlag = 0x04000000u;
// Where the point records of a stored perspective grid begin, and their size.
constexpr size_t kPerspectivePoints = 58;
constexpr size_t kPerspectivePointBytes = 30;

// Both the writer and the reader walk this list in order. The writer also puts the auto-painting
// record directly before the layout grid, so moving that entry moves two records in the file.
constexpr uint32_t kGuideTypes[] = {Picture::kGoldenGridType, Picture::kPerspectiveGridType, Picture::kLayoutGridType, Picture::kSymmetryType};

// The paper colour for a document that stores none: the current paper colour with its top byte
// cleared, or all three low bytes full when no such source can be read.
uint32_t defaultPaperColor() {
    using namespace Zantiq::Orvella::DataBinding;
    // The cast gives null both for a null result and for a source holding another value type, so
    // one test covers both.
    auto* source = dynamic_cast<TypedDataSource<unsigned int>*>(
        BindingServices()->findDataSource(DataSourceNames::kCurrentPaperColor, false));
    return source ? source->getValue() & 0x00FFFFFFu : 0x00FFFFFFu;
}

// The pattern record is little-endian, unlike the paper colour and the colour flags, which go
// through put_be32.
void put_le16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The result is unsigned. Callers cast it to int16_t to get a negative value back: bytes FD FF
// give 65533, which becomes -3.
uint16_t get_le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

constexpr size_t kImpastoBytes = 702;
constexpr size_t kAutoPaintBytes = 11872;

// One field between this machine's order and big-endian.
void swapField(uint8_t* p, int width) {
    // Reversing is its own inverse, so the same call serves reading and writing. On a big-endian
    // machine the bytes stay as they are.
    if constexpr (std::endian::native == std::endian::little) std::reverse(p, p + width);
}

// A byte offset into a record and the number of bytes to reverse there.
struct Field {
    size_t at;
    int width;
};

// The records other areas own, in the order they are written, and what
// each is called in a warning.
struct OwnedRecord {
    uint32_t type;
    // The resource name stored in the file with the record; it may be empty.
    const char* name;
    const char* what;
};
constexpr OwnedRecord kBeforeGuides[] = {{kPaperTextureType, "Paper Texture", "paper texture"}};
constexpr OwnedRecord kAfterWrap[] = {{kMosaicType, "", "mosaic tiles"},
                                      {kRulerType, "", "ruler settings"},
                                      {kGuidesType, "", "guides"},
                                      {kImpastoType, "", "impasto lighting"}};

// Asks the registered owner for its record and adds it to the block. Nothing is written when the
// owner declines, or when a lighting or auto-painting record has a size that swap_document_record
// refuses.
void writeOwned(Picture::canvas& c, RiffWriter& block, const OwnedRecord& owned) {
    std::vector<uint8_t> record;
    if (!Registered<INativeDocumentRecords>::get().pack(c, owned.type, record)) return;
    // The owner packs these two in machine order and the file holds them big-endian. The other
    // types are written just as packed.
    if ((owned.type == kImpastoType || owned.type == kAutoPaintType) && !swap_document_record(owned.type, record))
        return;
    block.add_resource(owned.type, 0, owned.name, record.data(), record.size());
}

// Reads one record and hands it to its owner. A missing record is no problem and adds no warning.
// A refused one adds a warning and leaves the rest of the document to load.
void readOwned(Picture::canvas& c, RiffReader& block, uint32_t type, const char* what, std::vector<std::string>& warnings) {
    std::vector<uint8_t> record;
    if (!block.read_resource(type, 0, record)) return;
    if (type == kImpastoType) {
        // A longer lighting record is read for its first 702 bytes; a shorter
        // one, or one counting lights beyond the 20 slots, is left out.
        if (record.size() < kImpastoBytes) {
            warnings.push_back("the document's impasto lighting (EIMP) was left out: it is " +
                               std::to_string(record.size()) + " bytes long, shorter than " +
                               std::to_string(kImpastoBytes));
            return;
        }
        // swap_document_record accepts exactly this size, so the extra bytes must go before it is
        // called.
        record.resize(kImpastoBytes);
        // The count is read before the swap, while the record is still big-endian. The signed cast
        // turns FF FF into -1, which the lower bound then rejects.
        const int lights = int16_t(get_be16(&record[4]));
        if (lights < 1 || lights > 20) {
            warnings.push_back("the document's impasto lighting (EIMP) was left out: it counts " +
                               std::to_string(lights) + " lights, not 1 to 20");
            return;
        }
    }
    if (type == kAutoPaintType && record.size() != kAutoPaintBytes) {
        warnings.push_back("the document's auto-painting settings (APST) were left out: they are " +
                           std::to_string(record.size()) + " bytes long, not " + std::to_string(kAutoPaintBytes));
        return;
    }
    if ((type == kImpastoType || type == kAutoPaintType) && !swap_document_record(type, record)) return;
    std::string note;
    // The result and the note together give four cases: kept without a note is silent, kept with a
    // note was changed, refused with a note has a known reason, and refused without one gets the
    // general warning below.
    const bool kept = Registered<INativeDocumentRecords>::get().unpack_noted(c, type, record, note);
    if (!kept && note.empty())
        warnings.push_back(std::string("the document's ") + what +
                           (type == kImpastoType ? " was left out: a value in it is not a number or out of range, or"
                                                   " nothing in this program keeps it"
                                                 : " were left out: nothing in this program keeps them"));
    else if (!note.empty()) {
        // Picks "was" or "were" to suit the wording of the record's name.
        const bool one = type == kImpastoType || type == kProfileType;
        warnings.push_back(std::string("the document's ") + what + (one ? " was" : " were") +
                           (kept ? " read with changes: " : " left out: ") + note);
    }
}

// The perspective guides or the symmetry settings through their owner, which
// tells what it mended or why it left them out; without an owner the raw
// record is read.
void readOwnedGuide(Picture::canvas& c, uint32_t type, const char* what, const std::vector<uint8_t>& record,
                    std::vector<std::string>& warnings) {
    std::string note;
    const bool kept = Registered<INativeDocumentRecords>::get().unpack_noted(c, type, record, note);
    // A refusal without a note is taken to mean that no owner handled the record, so the picture
    // model's own reader gets it. That reader's result is dropped, and no warning follows.
    if (!kept && note.empty()) {
        (void)Picture::read_guide_record(c, type, record.data(), record.size());
        return;
    }
    if (!note.empty())
        warnings.push_back(std::string("the document's ") + what + " " +
                           (kept ? "were read with changes: " : "were left out: ") + note);
}

} // namespace

// Converts a lighting or auto-painting record in place between machine order and big-endian, in
// either direction. It returns false, with the record untouched, for any other type or an
// unexpected size, since the offsets below hold only for the exact layout.
bool swap_document_record(uint32_t type, std::vector<uint8_t>& record) {
    std::vector<Field> fields;
    if (type == kImpastoType) {
        if (record.size() != kImpastoBytes) return false;
        fields = {{0, 2}, {2, 2}, {4, 2}};
        // Twenty entries of 32 bytes from offset 6: two 16-bit fields and seven 32-bit ones (2 + 2
        // + 28). The last starts at 6 + 32 * 19 = 614 and ends at 646, where the next fields
        // begin.
        for (size_t e = 0; e < 20; ++e) {
            const size_t at = 6 + 32 * e;
            fields.push_back({at, 2});
            fields.push_back({at + 2, 2});
            for (size_t k = 0; k < 7; ++k) fields.push_back({at + 4 + 4 * k, 4});
        }
        for (size_t at : {646, 650, 654, 658, 662}) fields.push_back({at, 4});
        for (size_t at : {666, 668, 670, 676}) fields.push_back({at, 2});
    } else if (type == kAutoPaintType) {
        if (record.size() != kAutoPaintBytes) return false;
        // Only these six 32-bit fields are reversed; all other bytes of the record pass through
        // unchanged.
        for (size_t at : {11832, 11840, 11848, 11856, 11860, 11864}) fields.push_back({at, 4});
    } else {
        return false;
    }
    for (const Field& f : fields) swapField(record.data() + f.at, f.width);
    return true;
}

// Stores a name as a length byte and its text, cut to `most` bytes. The field needs room for
// `most` + 1 bytes, and those after the text are not cleared, so callers zero the buffer first if
// that matters. A name that fails to convert is stored as empty.
void put_short_name(uint8_t* field, const TKvoStringUTF8& name, size_t most) {
    unsigned char pascal[256] = {};
    if (!name.ToPPtr(pascal)) pascal[0] = 0;
    const size_t n = std::min<size_t>(pascal[0], most);
    field[0] = uint8_t(n);
    std::memcpy(field + 1, pascal + 1, n);
}

// `size` counts the length byte as well; with 0 the name is left as it was.
void read_short_name(const uint8_t* field, size_t size, TKvoStringUTF8& name) {
    if (size == 0) return;
    const uint8_t* text = field + 1;
    // A length byte that claims more than the record holds is cut down: a length of 9 in a 5-byte
    // field gives 4. The text also ends at the first zero byte.
    const size_t stored = std::min<size_t>(field[0], size - 1);
    const size_t n = size_t(std::find(text, text + stored, uint8_t(0)) - text);
    unsigned char pascal[256] = {uint8_t(n)};
    std::memcpy(pascal + 1, text, n);
    name.FromPPtr(pascal);
}

// Writes the note twice: a short form cut to 255 bytes and the full UTF-8 text with its closing
// zero. An empty note writes neither, and read_note then returns an empty string.
void write_note(RiffWriter& block, const TKvoStringUTF8& note) {
    if (note.IsEmpty()) return;
    uint8_t record[kNoteRecordBytes] = {};
    put_short_name(record, note, 255);
    block.add_resource(kNoteType, 0, "Note Text", record, sizeof record);
    const std::string text = utf8(note);
    block.add_resource(kNoteUtf8Type, 0, "Note Text Utf8", text.c_str(), text.size() + 1);
}

TKvoStringUTF8 read_note(RiffReader& block) {
    TKvoStringUTF8 note;
    std::vector<uint8_t> data;
    // The UTF-8 record wins when both exist, because the short one may be cut. The search for a
    // zero also copes with a record that lacks its terminator.
    if (block.read_resource(kNoteUtf8Type, 0, data)) {
        const auto end = std::find(data.begin(), data.end(), uint8_t(0));
        const std::string text(data.begin(), end);
        note.FromUTF8(text.c_str());
    } else if (block.read_resource(kNoteType, 0, data)) {
        read_short_name(data.data(), data.size(), note);
    }
    return note;
}

void write_resources(Picture::canvas& c, RiffWriter& block, bool preview) {
    INativeDocumentRecords& owned = Registered<INativeDocumentRecords>::get();
    std::vector<uint8_t> jpeg;
    // The preview is packed only when asked for, as the test stops at `preview`.
    if (preview && owned.pack(c, kPreviewType, jpeg))
        block.add_resource(kPreviewType, 0, "Composite", jpeg.data(), jpeg.size());
    uint8_t color[4];
    put_be32(color, c.paper_color);
    block.add_resource(kPaperColorType, 0, "Paper Color", color, 4);
    for (const OwnedRecord& r : kBeforeGuides) writeOwned(c, block, r);
    write_note(block, c.note);

    uint8_t wrap[kWrapBytes] = {};
    put_le16(wrap + 0, c.is_pattern ? 1 : 0);
    put_le16(wrap + 2, uint16_t(c.pattern_type));
    put_le16(wrap + 4, uint16_t(c.pattern_shift));
    put_le16(wrap + 6, uint16_t(c.pattern_aux1));
    put_le16(wrap + 8, uint16_t(c.pattern_aux2));
    block.add_resource(kWrapType, 0, "", wrap, sizeof wrap);
    for (const OwnedRecord& r : kAfterWrap) writeOwned(c, block, r);

    for (uint32_t type : kGuideTypes) {
        std::vector<uint8_t> record;
        if (type == Picture::kLayoutGridType) writeOwned(c, block, {kAutoPaintType, "", "auto-painting settings"});
        // The perspective guides and the symmetry settings go to their
        // owners; without one they travel as the raw record. The guides are
        // stored once set up, whether or not they are switched on.
        if ((type == Picture::kPerspectiveGridType || type == Picture::kSymmetryType) && owned.pack(c, type, record)) {
            block.add_resource(type, 0, "", record.data(), record.size());
            continue;
        }
        if (Picture::write_guide_record(c, type, record)) block.add_resource(type, 0, "", record.data(), record.size());
    }
    // The preferences are always written, but the current source's name only when the document has
    // clone images.
    std::vector<uint8_t> prefs;
    write_clone_source_prefs(c, prefs);
    block.add_resource(kCloneSourcePrefsType, 0, "", prefs.data(), prefs.size());
    if (!c.clone_images.empty()) {
        const std::string current = utf8(c.clone_prefs.current_name);
        block.add_resource(kCloneSourceNameType, 0, "", current.c_str(), current.size() + 1);
    }

    writeOwned(c, block, {kProfileType, "", "colour profile"});
    // The colour flags: hidden, and colour management off (also for a hidden
    // canvas that embeds no profile); none for a visible managed canvas.
    const bool hidden = (c.flags & Picture::kCruiserHidden) != 0;
    const bool unmanaged = c.cm_document ? c.cm_document->doNotColorManage() ||
                                               (hidden && !c.cm_document->embedProfile())
                                         : hidden;
    if (hidden || unmanaged) {
        uint8_t flags[4];
        // Hidden and unmanaged together give 0x05000000, stored as the bytes 05 00 00 00.
        put_be32(flags, (hidden ? kHiddenFlag : 0) | (unmanaged ? kUnmanagedFlag : 0));
        block.add_resource(kColorFlagsType, 0, "", flags, 4);
    }
}

// Fills the canvas from the block. It returns false with `error` set only for a pattern record
// that is too short or a perspective grid that counts more points than it holds; other trouble
// leaves defaults or adds a warning. On failure the canvas may already hold some of the new
// values.
bool read_resources(Picture::canvas& c, RiffReader& block, std::vector<std::string>& warnings, std::string& error) {
    std::vector<uint8_t> data;
    // The default goes in first, so a missing record or one under four bytes keeps it.
    c.paper_color = defaultPaperColor();
    if (block.read_resource(kPaperColorType, 0, data) && data.size() >= 4) c.paper_color = get_be32(data.data());
    c.note = read_note(block);

    // These values stand when the document has no pattern record.
    c.is_pattern = false;
    c.pattern_type = 1;
    c.pattern_shift = c.pattern_aux1 = c.pattern_aux2 = 0;
    if (block.read_resource(kWrapType, 0, data)) {
        if (data.size() < kWrapLeast) {
            error = "its pattern record (WRAP) is " + std::to_string(data.size()) + " bytes long, shorter than " +
                    std::to_string(kWrapLeast);
            return false;
        }
        c.is_pattern = data[0] != 0;
        c.pattern_type = int16_t(get_le16(&data[2]));
        c.pattern_shift = int16_t(get_le16(&data[4]));
        c.pattern_aux1 = int16_t(get_le16(&data[6]));
        c.pattern_aux2 = int16_t(get_le16(&data[8]));
    }

    for (uint32_t type : kGuideTypes) {
        if (!block.read_resource(type, 0, data)) continue;
        // The size test keeps the subtraction below from wrapping around. A shorter record skips
        // the count check and goes to its owner as it is.
        if (type == Picture::kPerspectiveGridType && data.size() >= kPerspectivePoints) {
            const uint32_t count = get_be32(&data[kPerspectivePoints - 4]);
            // Only whole point records count: 118 bytes hold (118 - 58) / 30 = 2 points, and 117
            // bytes hold 1.
            const size_t held = (data.size() - kPerspectivePoints) / kPerspectivePointBytes;
            if (count > held) {
                error = "its perspective grid record (3PPG) counts " + std::to_string(count) +
                        " vanishing points but holds " + std::to_string(held);
                return false;
            }
        }
        if (type == Picture::kPerspectiveGridType) {
            readOwnedGuide(c, type, "perspective guides (3PPG)", data, warnings);
            continue;
        }
        if (type == Picture::kSymmetryType) {
            readOwnedGuide(c, type, "symmetry settings (SPIO)", data, warnings);
            continue;
        }
        // A record of another length or with values out of range leaves
        // that guide as it was.
        (void)Picture::read_guide_record(c, type, data.data(), data.size());
    }
    // The order matters: `data` is reused, so the preferences must be taken in before the name is
    // read over them. The name is looked for only when the preferences were accepted.
    if (block.read_resource(kCloneSourcePrefsType, 0, data) &&
        read_clone_source_prefs(c, data.data(), data.size()) == Picture::clone_record_status::ok &&
        block.read_resource(kCloneSourceNameType, 0, data)) {
        const auto end = std::find(data.begin(), data.end(), uint8_t(0));
        const std::string current(data.begin(), end);
        c.clone_prefs.current_name.FromUTF8(current.c_str());
    }

    readOwned(c, block, kPaperTextureType, "paper texture", warnings);
    readOwned(c, block, kGuidesType, "guides", warnings);
    readOwned(c, block, kRulerType, "ruler settings", warnings);
    readOwned(c, block, kImpastoType, "impasto lighting", warnings);
    readOwned(c, block, kAutoPaintType, "auto-painting settings", warnings);
    readOwned(c, block, kMosaicType, "mosaic tiles", warnings);
    // The profile is read before the test below, which asks whether the file holds a profile
    // record, not whether its owner accepted it.
    readOwned(c, block, kProfileType, "colour profile", warnings);
    // A document that carried no profile is in the default one and saves
    // again without one, as it was.
    if (c.cm_document && block.find_resource(kProfileType, 0) == nullptr) c.cm_document->embedProfile(false);

    // Without this record both settings stay as they are. With it, the hidden bit can only switch
    // hiding on, while the unmanaged bit sets colour management either way.
    if (block.read_resource(kColorFlagsType, 0, data) && data.size() >= 4) {
        const uint32_t flags = get_be32(data.data());
        if (flags & kHiddenFlag) c.flags |= Picture::kCruiserHidden;
        if (c.cm_document) c.cm_document->doNotColorManage((flags & kUnmanagedFlag) != 0);
    }
    return true;
}

} // namespace Zantiq::Orvella::FileIO
