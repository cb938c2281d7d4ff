// Fuzz target: the perspective guides' record of a native document (3PPG),
// the input taken as the stored record in file order. A record the owner
// refuses must leave the guides as they were and say why; one it reads must
// leave every count in the range the guides use, and its stored form must
// read back with nothing to mend and pack to the same bytes.
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "transform/perspective_guide_settings.h"

#include "picture_fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

bool GuideCountsUsable(const Picture::PerspectiveGuidesData& p) {
    if (p.num_points < 0 || p.num_points > 3) return false;
    for (const Picture::VanishingPoint& v : p.points)
        if (v.num_control_points < 0 || v.num_control_points > 2) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture::canvas* doc = orvella_fuzz::SmallPicture();
    if (doc == nullptr) return 0;
    const std::vector<uint8_t> record(data, data + size);
    std::string note;
    namespace Transform = Zantiq::Orvella::Transform;
    if (!Transform::UnpackPerspectiveGuides(*doc, record, note)) {
        if (note.empty() || doc->perspective_guides.in_use) std::abort();
    } else {
        if (!doc->perspective_guides.in_use || !GuideCountsUsable(doc->perspective_guides)) std::abort();
        std::vector<uint8_t> stored, again;
        if (!Transform::PackPerspectiveGuides(*doc, stored) || stored.size() != Picture::kPerspectiveGridBytes) std::abort();
        Picture::canvas* copy = orvella_fuzz::SmallPicture();
        if (copy != nullptr) {
            if (!Transform::UnpackPerspectiveGuides(*copy, stored, note) || !note.empty()) std::abort();
            if (!Transform::PackPerspectiveGuides(*copy, again) || again != stored) std::abort();
            dispose_picture(copy);
        }
    }
    dispose_picture(doc);
    return 0;
}
