// The nozzle item's header of layout numbers, its copy and its choice.
#include "content/types/nozzle_item.h"

#include "content/types/header_numbers.h"
#include "content/types/nozzle_hose.h"
#include "content/types/typed_libraries.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>

namespace Zantiq::Orvella::Content {

namespace {

// The header keys of the layout, in the header's order, with their fields.
// "Flags", "Opacity" and "FeatherRadius" are 32-bit; the rest 16-bit.
const HeaderNumber<NozzleLayout, int32_t> kLongs[] = {
    {"Flags", &NozzleLayout::flags},
    {"Opacity", &NozzleLayout::itemSize},
    {"FeatherRadius", &NozzleLayout::featherRadius},
};
// Several keys do not describe their fields: XOffset, YOffset and Algorithm carry the rank item
// counts. Saving and loading share this table, so a changed key no longer matches headers already
// stored.
const HeaderNumber<NozzleLayout, int16_t> kShorts[] = {
    {"TileRows", &NozzleLayout::tileRows},    {"TileCols", &NozzleLayout::tileCols},
    {"Rows", &NozzleLayout::rows},            {"Cols", &NozzleLayout::cols},
    {"XOffset", &NozzleLayout::rank1Items},   {"YOffset", &NozzleLayout::rank2Items},
    {"Algorithm", &NozzleLayout::rank3Items}, {"CloneIndexRank", &NozzleLayout::rankCount},
};

} // namespace

// The recorder gets the key of the current nozzle library, while the installed mark goes to the
// library that owns this item.
void Nozzle::Select() {
    NozzleHose().setScale(1.0f);
    // A nozzle without a picture leaves the hose as it was.
    (void)InstallNozzle(*this);
    if (NozzleLibrary* current = NozzleLibrary::Current())
        NozzleRecorder().recordNozzleChange(current->GetKey(), GetKey());
    if (Library* library = GetLibrary()) library->onItemInstalledId(GetUniqueId());
}

// Fields are copied one by one after the base part, so a field added to Nozzle must be added here
// or copies lose it.
LibraryItem* Nozzle::Clone() {
    auto copy = std::make_unique<Nozzle>();
    copy->DBLibraryItem::operator=(*this);
    copy->mLayout = mLayout;
    copy->mScale = mScale;
    return copy.release();
}

void Nozzle::SaveAttributes(Attributes& attributes) const {
    DBLibraryItem::SaveAttributes(attributes);
    attributes["scale"] = w_to_utf8(QzvPref::ToString<float>(mScale));
    SaveHeaderNumbers(mLayout, kLongs, attributes);
    SaveHeaderNumbers(mLayout, kShorts, attributes);
}

void Nozzle::LoadAttributes(Attributes& attributes) {
    DBLibraryItem::LoadAttributes(attributes);
    // Every number is read before any is kept, so a bad header changes nothing.
    NozzleLayout layout;
    ReadHeaderNumbers(layout, kLongs, attributes);
    ReadHeaderNumbers(layout, kShorts, attributes);
    // A missing key becomes an empty entry here, which the conversion rejects by throwing before
    // the layout and scale are assigned.
    const float scale = QzvPref::FromString<float>(utf8_to_w(attributes["scale"]));
    mLayout = layout;
    mScale = scale;
}

std::unique_ptr<IContentCommand> Nozzle::GetCommand() const {
    return CommandFor<NozzleLibraryTraits>(*this);
}

void Nozzle::SetAttributes(int flags, short tileRows, short tileCols, short rows, short cols, short rank1Items,
                           short rank2Items, int itemSize, short rank3Items, int featherRadius, short rankCount) {
    // The values are matched by position, so their order must follow the fields of NozzleLayout.
    mLayout = NozzleLayout{flags,      tileRows,   tileCols, rows,          cols,     rank1Items,
                           rank2Items, itemSize, rank3Items, featherRadius, rankCount};
    SetHeaderChanged(true);
}

// A 600 by 400 picture with 4 columns and 2 rows gives items of 150 by 200, flags 0x18 and rank
// count 2. NozzleOfItem divides back to the same grid: 600 / 150 = 4 and 400 / 200 = 2.
void Nozzle::SetLayoutOf(const NozzlePicture& picture) {
    const int rows = std::clamp(picture.height, 0, 32767), cols = std::clamp(picture.width, 0, 32767);
    const int gridRows = std::max(1, picture.rows), gridCols = std::max(1, picture.columns);
    // Width goes in the upper 16 bits, so its cap of 0x7FFF keeps the packed number from turning
    // negative.
    const int itemHeight = std::clamp(rows / gridRows, 0, 0xFFFF), itemWidth = std::clamp(cols / gridCols, 0, 0x7FFF);
    const bool grid = gridRows * gridCols > 1;
    // Tile counts round up to blocks of 120: 400 rows need 4, 600 columns need 5. A single row of
    // several items keeps rank count 1.
    SetAttributes(0x10 | (grid ? 0x08 : 0), short((rows + 119) / 120), short((cols + 119) / 120), short(rows),
                  short(cols), short(std::min(gridCols, 32767)), short(grid ? std::min(gridRows, 32767) : 0),
                  int(uint32_t(itemWidth) << 16 | uint32_t(itemHeight)), 0, 0, short(grid && gridRows > 1 ? 2 : 1));
    mScale = 65536.0f;
}

} // namespace Zantiq::Orvella::Content
