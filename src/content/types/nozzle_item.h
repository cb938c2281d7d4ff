// The nozzle item of a nozzle library: the nozzle picture's native file as
// its data and the item grid's layout (picture size, tiles, ranks, item size)
// as eleven header numbers, with the scale kept beside them.
#pragma once

#include "content/db_library_item.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

struct NozzlePicture;

// The layout of a nozzle's items, all 0 in a new item.
struct NozzleLayout {
    // Bit 1 mask protect, bit 2 mask inverted, bit 3 the item grid is in
    // force, bit 4 set by every capture.
    int32_t flags = 0;
    int16_t tileRows = 0, tileCols = 0;
    // The picture's height and width in pixels.
    int16_t rows = 0, cols = 0;
    // The items in ranks 1 and 2.
    int16_t rank1Items = 0, rank2Items = 0;
    // Item width in the high 16 bits, item height in the low 16.
    int32_t itemSize = 0;
    int16_t rank3Items = 0;
    int32_t featherRadius = 0;
    // The ranks in use: 1, 2 or 3.
    int16_t rankCount = 0;
};

class Nozzle : public DBLibraryItem {
public:
    Nozzle() = default;
    explicit Nozzle(const std::wstring& key) : DBLibraryItem(key) {}

    std::string GetType() const override { return "NOZZLE"; }
    // Installs the nozzle into the image hose at scale 1, records the choice
    // and marks it its library's installed item.
    void Select() override;
    LibraryItem* Clone() override;
    void SaveAttributes(Attributes& attributes) const override;
    // Throws QzvPref::Detail::BadConversion for an empty or malformed
    // number; nothing is kept then.
    void LoadAttributes(Attributes& attributes) override;
    std::unique_ptr<IContentCommand> GetCommand() const override;

    const NozzleLayout& Layout() const { return mLayout; }
    void SetAttributes(int flags, short tileRows, short tileCols, short rows, short cols, short rank1Items,
                       short rank2Items, int itemSize, short rank3Items, int featherRadius, short rankCount);
    // The layout of a captured picture: its size, tiles of 120 pixels, its
    // grid of columns by rows items, capture flag set.
    void SetLayoutOf(const NozzlePicture& picture);
    float Scale() const { return mScale; }

private:
    NozzleLayout mLayout;
    float mScale = 1.0f;
};

} // namespace Zantiq::Orvella::Content
