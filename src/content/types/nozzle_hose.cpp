// Library nozzles and the image hose: a nozzle item's data is its picture's
// native file, which installing hands to the hose, saving takes from it and
// checking out lays out in a new document.
#include "content/types/nozzle_hose.h"

#include "content/types/typed_libraries.h"

namespace Zantiq::Orvella::Content {

bool NozzleOfItem(DBLibraryItem& item, NozzlePicture& nozzle) {
    unsigned long size = 0;
    const unsigned char* data = item.GetData(size);
    if (!data || size == 0 || size > kMostNozzleBytes) return false;
    nozzle = NozzlePicture{};
    nozzle.name = item.GetKey();
    nozzle.bytes.assign(data, data + size);
    nozzle.outsideLibrary = false;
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
    item.Save();
    return true;
}

bool CheckOutNozzle(DBLibraryItem& item) {
    NozzlePicture nozzle;
    if (!NozzleOfItem(item, nozzle)) return false;
    return NozzleHose().checkOut(nozzle, NozzleHose().checkOutScale());
}

void NozzleLibraryTraits::Selected(DBLibraryItem& nozzle) {
    // A nozzle without a picture leaves the hose as it was.
    (void)InstallNozzle(nozzle);
    if (NozzleLibrary* current = NozzleLibrary::Current())
        NozzleRecorder().recordNozzleChange(current->GetKey(), nozzle.GetKey());
}

} // namespace Zantiq::Orvella::Content
