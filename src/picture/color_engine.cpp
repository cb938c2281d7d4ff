// The part of a document's colour state every implementation shares.
#include "picture/color_engine.h"

void ICMDocument::copyProfileSettings(const ICMDocument& other) {
    enabled(other.enabled());
    doNotColorManage(other.doNotColorManage());
    embedProfile(other.embedProfile());
    if (const ICMProfile* profile = other.getCurrentProfile()) setProfile(*profile);
}
