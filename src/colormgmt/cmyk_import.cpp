// Opening a CMYK picture: the open-time decision by the CMYK policy and the
// ask flags, the Convert from CMYK question, and the CMYK to RGB transform.
#include "colormgmt/cmyk_import.h"

#include <algorithm>
#include <memory>

#include "colormgmt/cm_convert_from_cmyk.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cms_manager.h"
#include "platform/core/registered.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// The CMYK policy's choices (the settings' "CMYK files" list).
constexpr short kConvertFromEmbedded = 0, kConvertFromDefault = 1, kDoNotOpen = 2;

DialogRunner& importDialogRunner() {
    static auto* runner = new DialogRunner();
    return *runner;
}

}  // namespace

CmykImport prepareCmykImport(const std::wstring& fileName, const std::vector<uint8_t>& icc, bool interactive,
                             const DialogRunner& run, const CMSManager& manager, const SettingsDialogData* settings) {
    CmykImport result;
    const std::string name = w_to_utf8(fileName);
    auto cmyk = createProfile();
    const bool embedded = !icc.empty() && cmyk->init(icc.data(), icc.size()) && cmyk->isCMYK();
    if (!embedded) cmyk->close();
    const short policy = getCMYKOpenOptions(settings);
    const bool ask =
        interactive &&
        ((!embedded && (getAskIfProfileMissing(settings) || policy == kConvertFromEmbedded)) ||
         (embedded && policy == kConvertFromDefault && getAskIfProfileMismatch(settings) &&
          cmyk->name() != (settings ? *settings : SettingsDialogData::instance()).defaultCMYKSelected.getValue()));
    auto rgb = createProfile();
    bool decided = false;
    if (ask) {
        bool shown = true;
        const DialogRunner noting = [&](const std::wstring& layout) {
            const int answer = run ? run(layout) : -1;
            if (answer < 0) shown = false;
            return answer;
        };
        result.asked = true;
        if (getCMYKConvertProfiles(fileName, embedded, *cmyk, *rgb, noting, manager, settings)) {
            decided = true;
        } else if (shown) {
            result.refused = true;
            result.why = "the CMYK picture " + name + " is not opened: its conversion was cancelled";
            return result;
        }
        // Nobody could be asked: the settings decide.
    }
    if (!decided) {
        if (policy == kDoNotOpen) {
            result.refused = true;
            result.why = "the colour-management settings say not to open CMYK pictures such as " + name;
            return result;
        }
        if (!(policy == kConvertFromEmbedded && embedded)) {
            auto fallback = createProfile();
            if (fallback->init(getDefaultCMYKProfilePath(settings)) && fallback->isCMYK())
                cmyk = std::move(fallback);
            else if (!embedded)
                return result;  // no CMYK profile at all: the reader's own conversion
        }
        (void)rgb->init(getDefaultRGBProfilePath(settings));
    }
    // No RGB profile opens: the program's own sRGB, held by the document as
    // data.
    const std::vector<uint8_t>& own = builtInRGBProfileData();
    if (!rgb->isRGB() && !rgb->init(own.data(), own.size())) return result;
    auto transform = std::make_shared<Transform>();
    const bool converts = cmyk->isCMYK() &&
                          transform->buildConvertTransform(*cmyk, *rgb, getCurrentCMMSignature(settings),
                                                           uint32_t(getRenderingIntent(settings)));
    result.rgbName = rgb->name();
    // Without a conversion the reader's own stands; the document still takes
    // the RGB profile the user chose for it.
    if (converts || decided) result.rgbProfile = std::shared_ptr<const Profile>(std::move(rgb));
    if (!converts) return result;
    result.cmykName = cmyk->name();
    result.rows = [transform](const uint8_t* inks, size_t count, uint8_t* rgba) {
        constexpr size_t kBand = 1024;
        uint32_t words[kBand];
        for (size_t at = 0; at < count; at += kBand) {
            const size_t n = std::min(kBand, count - at);
            transform->apply(inks + at * 4, n * 4, words, n * 4, n, 1);
            for (size_t i = 0; i < n; ++i) {
                uint8_t* out = rgba + (at + i) * 4;
                out[0] = uint8_t(words[i] >> 16);
                out[1] = uint8_t(words[i] >> 8);
                out[2] = uint8_t(words[i]);
            }
        }
    };
    return result;
}

CmykImport programCmykImport(const std::wstring& fileName, const std::vector<uint8_t>& icc, bool interactive) {
    return prepareCmykImport(fileName, icc, interactive, importDialogRunner(), CMSManager::instance());
}

namespace {

// Pictures read without a conversion of their own (the picture decoder's,
// and the readers' for the clipboard, content libraries and plug-ins) take
// the inks as a document opened from the file does, unasked: the settings
// decide (a picture the settings would not open keeps the plain colours).
class ProgramCmykDecoding final : public KvoCmykConversion {
public:
    Rows rowsFor(const std::vector<uint8_t>& icc) override { return programCmykImport(L"", icc, false).rows; }
};

}  // namespace

void cmyk_import_init(DialogRunner run) {
    importDialogRunner() = std::move(run);
    static ProgramCmykDecoding decoding;
    Registered<KvoCmykConversion>::set(&decoding);
}

}  // namespace Zantiq::Orvella::ColorMgmt
