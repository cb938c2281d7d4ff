// Fuzz target: the symmetry settings' record of a native document (SPIO), the
// input taken as the stored record in file order. A record the owner refuses
// must leave the settings as they were and say why; one it reads must keep
// the segment number and the planes within the 12-plane table, and its stored
// form must read back with nothing to mend and pack to the same bytes.
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "transform/symmetry_settings.h"

#include "picture_fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

bool SymmetryWithinTable(const Picture::CSymmetryData& s) {
    if (s.segmentNumber < 0 || s.segmentNumber > Picture::CSymmetryData::kMostPlanes) return false;
    if (s.planeCount < 0 || s.planeCount > Picture::CSymmetryData::kMostPlanes) return false;
    for (size_t k = size_t(s.planeCount); k < s.planeAngles.size(); ++k)
        if (s.planeAngles[k] != 0.0) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture::canvas* doc = orvella_fuzz::SmallPicture();
    if (doc == nullptr) return 0;
    const std::vector<uint8_t> record(data, data + size);
    std::string note;
    namespace Transform = Zantiq::Orvella::Transform;
    if (!Transform::UnpackSymmetrySettings(*doc, record, note)) {
        if (note.empty() || doc->symmetry.symmetricalPainting || doc->symmetry.centre_h != 8.0) std::abort();
    } else {
        if (!SymmetryWithinTable(doc->symmetry)) std::abort();
        std::vector<uint8_t> stored, again;
        if (Transform::PackSymmetrySettings(*doc, stored)) {
            if (stored.size() != Picture::kSymmetryBytes) std::abort();
            Picture::canvas* copy = orvella_fuzz::SmallPicture();
            if (copy != nullptr) {
                if (!Transform::UnpackSymmetrySettings(*copy, stored, note) || !note.empty()) std::abort();
                if (!Transform::PackSymmetrySettings(*copy, again) || again != stored) std::abort();
                dispose_picture(copy);
            }
        }
    }
    dispose_picture(doc);
    return 0;
}
