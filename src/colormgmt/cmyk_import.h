// CMYK pictures opened as documents: the policies of the colour-management
// settings decide which CMYK profile the file's inks are read through (its
// embedded one or the default), ask in the Convert from CMYK dialog when the
// settings say so, or refuse the file; the inks then convert to the RGB
// profile chosen for the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/cm_settings.h"
#include "picture/color_engine.h"

namespace Zantiq::Orvella::ColorMgmt {

class CMSManager;

struct CmykImport {
    // Not to be opened: the settings say so, or the question was cancelled.
    bool refused = false;
    std::string why;
    // Whether the Convert from CMYK question was asked.
    bool asked = false;
    // The conversion (four ink bytes a pixel, cyan first, 255 full ink, to
    // RGBA whose alpha bytes are left as they are); none when no transform
    // could be made (then the reader's own conversion stands).
    std::function<void(const uint8_t* cmyk, size_t count, uint8_t* rgba)> rows;
    // The profiles read through, for what is said.
    std::wstring cmykName, rgbName;
    // The RGB profile the inks convert to, which the new document takes as
    // its own; without rows, the one chosen in the question (none when it
    // was not asked).
    std::shared_ptr<const Picture::ICMProfile> rgbProfile;
};

// Prepares the opening of a CMYK file called `fileName` (no folder) that
// carries `icc` (empty: none). `interactive` opens may ask through `run`;
// a question that no dialog can show is answered as the settings decide.
CmykImport prepareCmykImport(const std::wstring& fileName, const std::vector<uint8_t>& icc, bool interactive,
                             const DialogRunner& run, const CMSManager& manager,
                             const SettingsDialogData* settings = nullptr);

// The program's opening of a CMYK file, through its manager, settings and
// dialogs (set by cmyk_import_init, which also makes it the conversion of
// pictures read without one of their own: the picture decoder's).
CmykImport programCmykImport(const std::wstring& fileName, const std::vector<uint8_t>& icc, bool interactive);
void cmyk_import_init(DialogRunner run);

}  // namespace Zantiq::Orvella::ColorMgmt
