// What a PSD layer record holds besides its pixels, read from its additional
// blocks (the Unicode name, the group section, the kinds of layer and the
// parts of one this program cannot hold), and the one note that names all
// such parts of a file.
#pragma once

#include "formats/format_support.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Formats {

// A record's place in the group structure ('lsct'): a group, open or closed
// in the layer list, or the hidden divider below a group's members.
enum class PsdSection : uint8_t { none, groupOpen, groupClosed, groupBegin };

struct PsdLayerExtras {
    PsdSection section = PsdSection::none;
    // A group's own mode when its section block names one, else 0.
    uint32_t sectionBlend = 0;
    // 'iOpa': the opacity of the layer's pixels apart from its effects.
    uint8_t fillOpacity = 255;
    // The 'luni' name, when the record has one.
    bool hasUnicodeName = false;
    std::string unicodeName;
    // An adjustment layer (what it adjusts): it has no pixels to keep.
    std::string adjustment;
    // A layer whose pixels stand for something more (text, a smart object,
    // a fill): what it was.
    std::string keptAsPixels;
    // Parts of the layer that are not read, each a short phrase.
    std::vector<std::string> unheld;
};

// Appends a character as UTF-8.
void PsdAppendUtf8(std::string& out, uint32_t c);

// Reads one additional block of a layer record, by its key.
void PsdReadLayerBlock(uint32_t key, ByteReader block, PsdLayerExtras& extras);

// Everything a file holds that this program cannot, gathered layer by layer
// into one note for the person opening it.
class PsdUnheldNote {
public:
    // Something of the whole file (16-bit channels).
    void addFile(const std::string& what);
    // Something of one layer, with what became of it.
    void add(const std::string& layer, const std::string& what);
    bool empty() const { return mFile.empty() && mLayers.empty(); }
    // The note: every part named, the first layers one by one and a count of
    // the rest past that.
    std::string text() const;

private:
    std::vector<std::string> mFile;
    std::vector<std::pair<std::string, std::vector<std::string>>> mLayers;
};

// Pairs every group of the list (bottom first) with its beginning: a group
// without one becomes an empty group, a beginning without its group is
// closed by a group named "Group" at the top of the list. Groups nested
// deeper than the program holds give their layers to the group around them,
// which the note says.
void PsdBalanceGroups(std::vector<LayerDescription>& layers, PsdUnheldNote& note);

} // namespace Zantiq::Orvella::Formats
