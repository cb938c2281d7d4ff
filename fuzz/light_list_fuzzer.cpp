// Fuzz target: the text of an Apply Lighting light list as the dialog's
// lights control sends it. The input is the text; it must read as a list or
// fail with one of the two errors the reader names, never crash or hang, and
// a list read lights a small image and copies with lights of its own.
#include "imaging/spot_lighting.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Im = Zantiq::Orvella::Imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Im::FirefliesList list;
    try {
        list = Im::FirefliesList::create(text);
    } catch (const std::out_of_range&) {
        return 0;
    } catch (const QzvPref::Detail::BadConversion&) {
        return 0;
    }
    const Im::FirefliesList copy(list);
    if (copy.size() != list.size()) std::abort();
    for (size_t i = 0; i < list.size(); ++i)
        if (!list.getList()[i] || copy.getList()[i] == list.getList()[i]) std::abort();
    // At most a few lights lit, so a long list stays quick.
    Im::FirefliesList few;
    for (size_t i = 0; i < list.size() && i < 8; ++i) few.add(list.getList()[i]);
    Zantiq::Orvella::Platform::ImageBuffer source, lit;
    source.makeSolidPicture(7, 5, 0x00808080u);
    lit.makeSolidPicture(7, 5, 0);
    if (!Im::light_image(source, lit, few, 1.0f, 0.5f, 0.5f, 0.5f)) std::abort();
    return 0;
}
