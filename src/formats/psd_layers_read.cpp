// The additional blocks of a PSD layer record that say what kind of layer it
// is, and the note that names what a file holds beyond this program.
#include "formats/psd_layers_read.h"

#include "formats/psd_blend_modes.h"

namespace Zantiq::Orvella::Formats {

namespace {

// The array has room for four characters and the closing zero, so a literal such as "levl" fits
// exactly.
struct KeyName {
    const char key[5];
    const char* name;
};

// Adjustment layers: they change what lies below them and hold no pixels.
constexpr KeyName kAdjustments[] = {
    {"levl", "levels"},          {"curv", "curves"},           {"brit", "brightness and contrast"},
    {"CgEd", "brightness and contrast"}, {"blnc", "colour balance"}, {"blwh", "black and white"},
    {"hue ", "hue and saturation"}, {"hue2", "hue and saturation"}, {"selc", "selective colour"},
    {"mixr", "channel mixer"},    {"grdm", "gradient map"},      {"phfl", "photo filter"},
    {"expA", "exposure"},         {"vibA", "vibrance"},          {"thrs", "threshold"},
    {"post", "posterize"},        {"nvrt", "invert"},            {"clrL", "colour lookup"},
};

// Layers whose stored pixels are what they showed when saved.
constexpr KeyName kPixelsStandIn[] = {
    {"TySh", "a text layer"},         {"tySh", "a text layer"},          {"SoLd", "a smart object"},
    {"SoLE", "a smart object"},       {"PlLd", "a smart object"},        {"plLd", "a smart object"},
    {"SoCo", "a colour fill layer"},  {"GdFl", "a gradient fill layer"}, {"PtFl", "a pattern fill layer"},
};

// Parts of a layer that are not read.
constexpr KeyName kLeftOut[] = {
    {"lrFX", "its layer effects"}, {"lfx2", "its layer effects"}, {"lmfx", "its layer effects"},
    {"vmsk", "its vector mask"},   {"vsms", "its vector mask"},
};

// A plain search from the front. Null means the key is not in this table, which PsdReadLayerBlock
// relies on to go on to its next table.
const char* nameOf(const KeyName* table, size_t count, uint32_t key) {
    for (size_t i = 0; i < count; ++i)
        if (PsdKey(table[i].key) == key) return table[i].name;
    return nullptr;
}

// Takes the length from the array's type, so a row added to a table needs no count changed
// elsewhere.
template <size_t N> const char* nameOf(const KeyName (&table)[N], uint32_t key) {
    return nameOf(table, N, key);
}

// A 'luni' block: a count and that many UTF-16 big-endian units; false when
// the count runs past the block.
bool readUnicodeName(ByteReader block, std::string& name) {
    const uint32_t count = block.be32();
    // Dividing what remains, not doubling the count, keeps a huge count from wrapping round 32
    // bits and passing. With 9 bytes left, at most 4 units are accepted.
    if (!block.ok() || count > block.remaining() / 2) return false;
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t c = block.be16();
        // A high surrogate takes the next unit with it, but only inside the count; as the last
        // unit it falls to the branch below. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        // If the second unit is not a low surrogate, the two together become one U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const uint32_t low = block.be16();
            ++i;
            if (low >= 0xDC00 && low < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            else c = 0xFFFD;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        // A zero ends the name even when the count goes on, so a counted terminator never gets
        // into the text.
        if (c == 0) break;
        PsdAppendUtf8(text, c);
    }
    // Set only after the count has passed its check, so a damaged block leaves the caller's string
    // as it was.
    name = text;
    return true;
}

// The deepest groups nest.
constexpr size_t kMostGroupDepth = 64;

// The most layers the note names one by one.
constexpr size_t kNamedLayers = 12;

} // namespace

// Picks one to four bytes by the size of c: 0x20AC, for example, becomes E2 82 AC. Surrogates are
// not looked for here; readUnicodeName has replaced unpaired ones before it calls.
void PsdAppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Called once for each block with the same extras, which gather the results. A key found in none
// of the branches or tables changes nothing, so fields keep their defaults when a block is absent.
void PsdReadLayerBlock(uint32_t key, ByteReader block, PsdLayerExtras& extras) {
    if (key == PsdKey("luni")) {
        extras.hasUnicodeName = readUnicodeName(block, extras.unicodeName);
        return;
    }
    // A section divider: its type, then perhaps '8BIM' and the group's mode
    // ('lsdk' is the same block in nested groups of some writers).
    if (key == PsdKey("lsct") || key == PsdKey("lsdk")) {
        const uint32_t type = block.be32();
        if (!block.ok()) return;
        // Any type but 1, 2 or 3, zero included, counts as an ordinary layer.
        extras.section = type == 1   ? PsdSection::groupOpen
                         : type == 2 ? PsdSection::groupClosed
                         : type == 3 ? PsdSection::groupBegin
                                     : PsdSection::none;
        // Eight bytes are the signature and the mode key together. When they are missing or the
        // signature differs, the section type still stands and sectionBlend is left alone.
        if (block.remaining() >= 8 && block.be32() == PsdKey("8BIM")) extras.sectionBlend = block.be32();
        return;
    }
    if (key == PsdKey("iOpa")) {
        // Read into a local first, so an empty block leaves the opacity at its default of 255.
        const uint8_t fill = block.u8();
        if (block.ok()) extras.fillOpacity = fill;
        return;
    }
    // The three tables share no key, so the order in which they are searched does not affect the
    // result.
    if (const char* what = nameOf(kAdjustments, key)) {
        extras.adjustment = what;
        return;
    }
    if (const char* what = nameOf(kPixelsStandIn, key)) {
        extras.keptAsPixels = what;
        return;
    }
    if (const char* what = nameOf(kLeftOut, key)) {
        // Several keys map to one phrase, so a record with both 'lrFX' and 'lfx2' must name its
        // effects once. Searching backwards from position 0 tests only whether the entry starts
        // with the phrase, which passes over the " (left out)" added below.
        for (const std::string& told : extras.unheld)
            if (told.rfind(what, 0) == 0) return;
        extras.unheld.push_back(std::string(what) + " (left out)");
    }
}

// Repeats are not filtered here; a caller that may meet the same thing often has to keep count
// itself, as PsdBalanceGroups does.
void PsdUnheldNote::addFile(const std::string& what) {
    mFile.push_back(what);
}

// Only the latest entry is compared, so everything about one layer should be added in a row: names
// A, B, A make three entries.
void PsdUnheldNote::add(const std::string& layer, const std::string& what) {
    if (mLayers.empty() || mLayers.back().first != layer) mLayers.emplace_back(layer, std::vector<std::string>{});
    mLayers.back().second.push_back(what);
}

// With nothing added this still returns the opening words, so empty() is the test for whether
// there is a note at all.
std::string PsdUnheldNote::text() const {
    std::string text = "what this program cannot hold is left out or changed, the rest kept: ";
    bool first = true;
    const auto part = [&](const std::string& words) {
        if (!first) text += "; ";
        text += words;
        first = false;
    };
    for (const std::string& what : mFile) part(what);
    // With 15 layers noted, the first 12 are spelled out and the last part reads "and 3 more
    // layers".
    for (size_t i = 0; i < mLayers.size() && i < kNamedLayers; ++i) {
        std::string words = "layer \"" + mLayers[i].first + "\": ";
        for (size_t k = 0; k < mLayers[i].second.size(); ++k) words += (k ? ", " : "") + mLayers[i].second[k];
        part(words);
    }
    if (mLayers.size() > kNamedLayers) part("and " + std::to_string(mLayers.size() - kNamedLayers) + " more layers");
    return text;
}

// One pass with a stack: as the list runs bottom first, a group's beginning comes before the group
// itself. The result is built in a second list, and layers are moved into it rather than copied.
void PsdBalanceGroups(std::vector<LayerDescription>& layers, PsdUnheldNote& note) {
    std::vector<LayerDescription> balanced;
    balanced.reserve(layers.size());
    // For each open group, whether it is kept.
    std::vector<bool> open;
    // The number of true entries in open, that is, the depth of the groups that stay in the
    // result.
    size_t kept = 0;
    bool told = false;
    for (LayerDescription& layer : layers) {
        if (layer.role == LayerRole::groupBegin) {
            // With 64 kept groups open, the 65th gets false. Pushing it all the same lets its
            // closing record find its match and be dropped too, while the layers between them
            // stay.
            const bool keep = kept < kMostGroupDepth;
            open.push_back(keep);
            if (!keep) {
                if (!told) note.addFile("groups nested more than " + std::to_string(kMostGroupDepth) +
                                        " deep (their layers joined the group around them)");
                told = true;
                continue;
            }
            ++kept;
        } else if (layer.role == LayerRole::group) {
            if (open.empty()) {
                // No beginning is waiting, so one is put directly below the group. Layers already
                // passed stay outside it.
                LayerDescription begin;
                begin.role = LayerRole::groupBegin;
                balanced.push_back(std::move(begin));
            } else {
                const bool keep = open.back();
                open.pop_back();
                // A dropped group never raised kept, so it must leave before the decrement.
                if (!keep) continue;
                --kept;
            }
        }
        balanced.push_back(std::move(layer));
    }
    // Beginnings still open are closed from the innermost outwards. Dropped ones are passed over,
    // since their beginning is not in the result and a closing group would have no partner.
    for (; !open.empty(); open.pop_back()) {
        if (!open.back()) continue;
        LayerDescription group;
        group.role = LayerRole::group;
        group.name = "Group";
        balanced.push_back(std::move(group));
    }
    // Until this line the caller's list holds moved-from layers, so the loop must not be left
    // early.
    layers = std::move(balanced);
}

} // namespace Zantiq::Orvella::Formats
