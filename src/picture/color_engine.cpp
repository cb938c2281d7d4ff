// The part of a document's colour state every implementation shares.
#include "picture/color_engine.h"

namespace Zantiq::Orvella::Picture {

void ICMDocument::copyProfileSettings(const ICMDocument& other) {
    enabled(other.enabled());
    doNotColorManage(other.doNotColorManage());
    embedProfile(other.embedProfile());
    if (const ICMProfile* profile = other.getCurrentProfile()) setProfile(*profile);
}

} // namespace Zantiq::Orvella::Picture
