// The portfolio items' header numbers, their copies and their choice; their
// placement goes to the program's IPortfolioPlacement.
#include "content/types/portfolio_items.h"

#include "content/library.h"
#include "content/types/header_numbers.h"
#include "content/types/stored_libraries.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Content {

namespace {

// Saves, loads, copies and marks as installed the stored layers and path selections of the
// portfolios. Saving and loading run from the base outwards: DBLibraryItem first, then the kept
// unknown fields, then the item's own numbers. To tell unknown fields from its own, the loading
// base calls the virtual save, so a key written by a derived SaveAttributes is not kept twice.
// Placement is passed to the registered IPortfolioPlacement.
const HeaderNumber<PortfolioImage, int16_t> kImageNumbers[] = {
    {"Rows", &PortfolioImage::height},
    {"Cols", &PortfolioImage::width},
    {"OffsetX", &PortfolioImage::offsetX},
    {"OffsetY", &PortfolioImage::offsetY},
};

// The lookup also inserts a missing key into the caller's map, so numbers are read after the
// unknown fields have been collected.
int16_t PortfolioNumber(LibraryItem::Attributes& attributes, const char* key) {
    // A missing key reads as the empty text, which the conversion refuses.
    return QzvPref::FromString<short>(utf8_to_w(attributes[key]));
}

void MarkInstalled(LibraryItem& item) {
    if (Library* library = item.GetLibrary()) library->onItemInstalledId(item.GetUniqueId());
    item.OnItemChanged();
}

} // namespace

// ---- kept header fields

void FieldKeepingItem::SaveAttributes(Attributes& attributes) const {
    DBLibraryItem::SaveAttributes(attributes);
    // emplace leaves an existing entry alone, so a value DBLibraryItem has just written wins over
    // a kept field of the same name.
    for (const auto& [name, value] : mFields) attributes.emplace(name, value);
}

void FieldKeepingItem::LoadAttributes(Attributes& attributes) {
    DBLibraryItem::LoadAttributes(attributes);
    // The item's own keys are what it writes without kept fields.
    Attributes own, before;
    // The kept fields are swapped out during the trial save, otherwise they would be listed as the
    // item's own and dropped below. Only the key names of that save matter; its values are still
    // those from before the load.
    std::swap(before, mFields);
    SaveAttributes(own);
    std::swap(before, mFields);
    Attributes kept;
    for (const auto& [name, value] : attributes)
        if (!own.count(name)) kept[name] = value;
    // The set is replaced whole, so fields from an earlier load do not linger.
    mFields = std::move(kept);
}

std::string FieldKeepingItem::Field(const std::string& name) const {
    const auto found = mFields.find(name);
    return found == mFields.end() ? std::string() : found->second;
}

void FieldKeepingItem::SetField(const std::string& name, const std::string& value) {
    mFields[name] = value;
    SetHeaderChanged(true);
}

// Copies no numbers of the derived items; each Clone adds its own.
void FieldKeepingItem::CopyFrom(FieldKeepingItem& other) {
    DBLibraryItem::operator=(other);
    mFields = other.mFields;
}

// ---- image portfolio

void PortfolioImage::Select() { MarkInstalled(*this); }

LibraryItem* PortfolioImage::Clone() {
    auto copy = std::make_unique<PortfolioImage>();
    copy->CopyFrom(*this);
    copy->width = width;
    copy->height = height;
    copy->offsetX = offsetX;
    copy->offsetY = offsetY;
    return copy.release();
}

void PortfolioImage::SaveAttributes(Attributes& attributes) const {
    FieldKeepingItem::SaveAttributes(attributes);
    SaveHeaderNumbers(*this, kImageNumbers, attributes);
}

void PortfolioImage::LoadAttributes(Attributes& attributes) {
    FieldKeepingItem::LoadAttributes(attributes);
    // All four numbers are converted before any is stored, so a conversion that throws leaves the
    // old size and border together.
    int16_t read[std::size(kImageNumbers)];
    for (std::size_t i = 0; i < std::size(kImageNumbers); ++i)
        read[i] = PortfolioNumber(attributes, kImageNumbers[i].key);
    for (std::size_t i = 0; i < std::size(kImageNumbers); ++i) this->*kImageNumbers[i].field = read[i];
}

std::unique_ptr<IContentCommand> PortfolioImage::GetCommand() const {
    return CommandFor<PortfolioImageLibraryTraits>(*this);
}

void PortfolioImage::Install(int16_t v, int16_t h) { PortfolioPlacement().placeImage(*this, v, h); }

// ---- selection portfolio

void PortfolioSelection::Select() { MarkInstalled(*this); }

LibraryItem* PortfolioSelection::Clone() {
    auto copy = std::make_unique<PortfolioSelection>();
    copy->CopyFrom(*this);
    copy->width = width;
    copy->height = height;
    // Set after CopyFrom, so the base copy cannot overwrite them.
    copy->SetFileName(GetFileName());
    copy->SetIndex(GetIndex());
    return copy.release();
}

void PortfolioSelection::SaveAttributes(Attributes& attributes) const {
    FieldKeepingItem::SaveAttributes(attributes);
    attributes["Width"] = std::to_string(width);
    attributes["Height"] = std::to_string(height);
}

void PortfolioSelection::LoadAttributes(Attributes& attributes) {
    FieldKeepingItem::LoadAttributes(attributes);
    // Both are converted before either member changes, so a throw on the height cannot leave a new
    // width beside an old height.
    const int16_t w = PortfolioNumber(attributes, "Width");
    const int16_t h = PortfolioNumber(attributes, "Height");
    width = w;
    height = h;
}

std::unique_ptr<IContentCommand> PortfolioSelection::GetCommand() const {
    return CommandFor<PortfolioSelectionLibraryTraits>(*this);
}

void PortfolioSelection::Install() { PortfolioPlacement().loadSelection(*this); }

} // namespace Zantiq::Orvella::Content
