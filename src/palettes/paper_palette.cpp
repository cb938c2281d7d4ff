#include "palettes/paper_palette.h"

#include "content/types/typed_libraries.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

namespace {

using Content::BasePaper;

// Member order of the paper's parameters. "paper-rows" shows the length of a
// grain row (its width in pixels at the paper's scale), "paper-columns" the
// length of a column (its height).
constexpr Palettes::GrainParameter kPaperParameters[] = {
    {"paper-rows", 0.0f, &BasePaper::mColumnReport, nullptr},
    {"paper-columns", 0.0f, &BasePaper::mRowReport, nullptr},
    {"toggle-paper-direction", 0.0f, nullptr, &BasePaper::mDirection},
    {"toggle-paper-invert", 0.0f, nullptr, &BasePaper::mInvert},
    {"paper-rotation", 0.0f, &BasePaper::mRotation, nullptr},
    {"paper-scale", 1.0f, &BasePaper::mScale, nullptr},
    {"paper-contrast", 1.0f, &BasePaper::mContrast, nullptr},
    {"paper-brightness", 1.0f, &BasePaper::mBrightness, nullptr},
};

// Rotation, scale, invert, direction, rows, columns, contrast, brightness.
constexpr std::size_t kPaperLinkOrder[] = {4, 5, 3, 2, 0, 1, 6, 7};

Content::Library* CurrentPaperLibrary() {
    return Content::PaperLibrary::Current();
}

bool RenderPaper(Content::LibraryItem& item, Platform::ImageBuffer& image) {
    auto* paper = dynamic_cast<Content::Paper*>(&item);
    return paper && paper->CreatePreviewPicture(image);
}

constexpr Palettes::GrainPanelKind kPaperPanel = {
    "selected-paper-id",  "selected-paper-name", "current-paper-rendered",
    kPaperParameters,     std::size(kPaperParameters), kPaperLinkOrder,
    std::size(kPaperLinkOrder), &CurrentPaperLibrary, &RenderPaper,
};

} // namespace

PaperPalette::PaperPalette() : GrainItemPanel(kPaperPanel) {}

} // namespace Zantiq::Orvella::Palettes
