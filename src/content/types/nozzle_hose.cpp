// Library nozzles and the image hose: a nozzle item's data is its picture's
// native file, which installing hands to the hose, saving takes from it and
// checking out lays out in a new document.
#include "content/types/nozzle_hose.h"

#include "content/types/typed_libraries.h"

#include <algorithm>

namespace Zantiq::Orvella::Content {

bool NozzleOfItem(DBLibraryItem& item, NozzlePicture& nozzle) {
    unsigned long size = 0;
    const unsigned char* data = item.GetData(size);
    if (!data || size == 0 || size > kMostNozzleBytes) return false;
    nozzle = NozzlePicture{};
    nozzle.name = item.GetKey();
    nozzle.bytes.assign(data, data + size);
    nozzle.outsideLibrary = false;
    // The stored layout gives the picture's size and its grid.
    if (const auto* stored = dynamic_cast<const Nozzle*>(&item)) {
        const NozzleLayout& layout = stored->Layout();
        const int itemWidth = int(uint32_t(layout.itemSize) >> 16), itemHeight = int(layout.itemSize & 0xFFFF);
        if (layout.rows > 0 && layout.cols > 0) {
            nozzle.width = layout.cols;
            nozzle.height = layout.rows;
            if (itemWidth > 0 && itemHeight > 0) {
                nozzle.columns = std::max(1, nozzle.width / itemWidth);
                nozzle.rows = std::max(1, nozzle.height / itemHeight);
            }
        }
    }
    return true;
}

bool InstallNozzle(DBLibraryItem& item) {
    NozzlePicture nozzle;
    if (!NozzleOfItem(item, nozzle)) return false;
    NozzleHose().setCurrent(std::move(nozzle));
    return true;
}

bool SavePictureToNozzle(DBLibraryItem& item, const NozzlePicture& picture) {
    if (picture.bytes.empty() || picture.bytes.size() > kMostNozzleBytes) return false;
    item.SetData(picture.bytes.data(), (unsigned long)picture.bytes.size());
    if (auto* nozzle = dynamic_cast<Nozzle*>(&item)) nozzle->SetLayoutOf(picture);
    item.Save();
    return true;
}

bool CheckOutNozzle(DBLibraryItem& item) {
    NozzlePicture nozzle;
    if (!NozzleOfItem(item, nozzle)) return false;
    return NozzleHose().checkOut(nozzle, NozzleHose().checkOutScale());
}

} // namespace Zantiq::Orvella::Content
