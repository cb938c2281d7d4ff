// The grain item's header (size and six settings), its copy, its grain data
// checked against its size, and its PNG export and icon.
#include "content/types/base_paper.h"

#include "content/types/paper_grain.h"
#include "databinding/data_source_registry.h"
#include "platform/image/image_buffer.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"

#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

// Takes these four spellings only; other text, an empty one included, throws.
bool ReadFlag(const std::string& text) {
    if (text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    throw QzvPref::Detail::BadConversion();
}

std::string FloatText(float value) {
    return w_to_utf8(QzvPref::ToString<float>(value));
}

// A setting's value from its header text.
template <class T> T ReadSetting(const std::string& text);
template <> bool ReadSetting<bool>(const std::string& text) {
    return ReadFlag(text);
}
template <> float ReadSetting<float>(const std::string& text) {
    return QzvPref::FromString<float>(utf8_to_w(text));
}

} // namespace

// Takes a plain value or a link to a data source. A link replaces the binding and sets no value
// here, while text with "proxy-dispatcher:" leaves the setting as it is.
template <class T> void PaperSetting<T>::fromString(const std::string& text) {
    const std::size_t link = text.find("data-source:");
    if (link != std::string::npos) {
        DataBinding::TypedDataSource<T>* linked = nullptr;
        // Only a link at the very start is looked up. With the marker further in, linked stays
        // null and the setting merely loses its present source.
        if (link == 0) {
            std::string name = text.substr(12);
            name.erase(0, name.find_first_not_of(" \t"));
            // Cuts the name at its last semicolon: "data-source: a;b;2" looks up "a;b". A name
            // starting with "proxy:" keeps its semicolons.
            if (name.rfind("proxy:", 0) != 0) {
                if (const std::size_t cut = name.rfind(';'); cut != std::string::npos) name.erase(cut);
            }
            // The cast gives null for a source of another value type, which is then treated like a
            // name that was not found.
            linked = dynamic_cast<DataBinding::TypedDataSource<T>*>(
                DataBinding::DataSourceRegistry::instance()->find(name, false));
        }
        // The binding leaves its present source before mOwned is reset, as that source may be the
        // one mOwned holds.
        if (DataBinding::TypedDataSource<T>* source = getDataSource()) source->unregisterForChangeNotifications(&mBinding);
        mOwned.reset();
        if (linked) linked->registerForChangeNotifications(&mBinding, false);
        return;
    }
    if (text.find("proxy-dispatcher:") != std::string::npos) return;
    set(ReadSetting<T>(text));
}

template class PaperSetting<bool>;
template class PaperSetting<float>;

BasePaper::BasePaper() : BasePaper(std::wstring()) {}

BasePaper::BasePaper(const std::wstring& key)
    : DBLibraryItem(key),
      mInvert(false, this, &BasePaper::onInvertChanged),
      mDirection(false, this, &BasePaper::onDirectionChanged),
      mRotation(0.0f, this, &BasePaper::onRotationChanged),
      mScale(1.0f, this, &BasePaper::onScaleChanged),
      mBrightness(0.5f, this, &BasePaper::onBrightnessChanged),
      mContrast(1.0f, this, &BasePaper::onContrastChanged),
      mColumnReport(0.0f, nullptr, nullptr),
      mRowReport(0.0f, nullptr, nullptr) {}

BasePaper::~BasePaper() = default;

// Writes each setting's current value, so a setting linked to a data source is saved as a plain
// value and the link is not kept.
void BasePaper::SaveAttributes(Attributes& attributes) const {
    DBLibraryItem::SaveAttributes(attributes);
    attributes["width"] = std::to_string(mWidth);
    attributes["height"] = std::to_string(mHeight);
    attributes["inverted"] = mInvert.value() ? "1" : "0";
    attributes["direction"] = mDirection.value() ? "1" : "0";
    attributes["rotation"] = FloatText(mRotation.value());
    attributes["scale"] = FloatText(mScale.value());
    attributes["brightness"] = FloatText(mBrightness.value());
    attributes["contrast"] = FloatText(mContrast.value());
}

void BasePaper::LoadAttributes(Attributes& attributes) {
    DBLibraryItem::LoadAttributes(attributes);
    // Both sizes are converted before either is stored, so a conversion that throws leaves the
    // item's size unchanged.
    const short width = QzvPref::FromString<short>(utf8_to_w(attributes["width"]));
    const short height = QzvPref::FromString<short>(utf8_to_w(attributes["height"]));
    // A negative size is no grain at all.
    mWidth = width > 0 ? width : 0;
    mHeight = height > 0 ? height : 0;
    mInvert.fromString(attributes["inverted"]);
    mDirection.fromString(attributes["direction"]);
    // Rotation alone may be missing and then keeps its value. The other lookups add an empty text
    // for a missing field and pass it on, which for the two flags means a throw.
    if (attributes.count("rotation")) mRotation.fromString(attributes["rotation"]);
    mScale.fromString(attributes["scale"]);
    mBrightness.fromString(attributes["brightness"]);
    mContrast.fromString(attributes["contrast"]);
}

// Settings may change while the base copies, when the size is still the old one. With mAssigning
// set, RebuildOnChange only notes the need, and a single rebuild follows once width and height are
// copied. The flag is cleared on a throw too, or later changes would never rebuild.
BasePaper& BasePaper::operator=(BasePaper& other) {
    mRebuildPending = false;
    mAssigning = true;
    try {
        DBLibraryItem::operator=(other);
    } catch (...) {
        mAssigning = false;
        throw;
    }
    mAssigning = false;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    if (mRebuildPending && DataLoaded()) {
        RebuildInstalledGrain();
        SetHeaderChanged(true);
    }
    mRebuildPending = false;
    return *this;
}

// Without loaded data there is nothing to rebuild and the header is not marked; the result then
// tells only whether it was marked before.
bool BasePaper::RebuildOnChange() {
    if (DataLoaded()) {
        if (mAssigning) mRebuildPending = true;
        else RebuildInstalledGrain();
        SetHeaderChanged(true);
    }
    return HeaderChanged();
}

// Grain is one byte per pixel, so a 64 x 32 item needs at least 2048 bytes. Longer data is
// accepted; shorter data or an empty size gives null.
const unsigned char* BasePaper::GrainData() {
    if (mWidth <= 0 || mHeight <= 0) return nullptr;
    unsigned long size = 0;
    const unsigned char* data = GetData(size);
    if (!data || size < static_cast<unsigned long>(mWidth) * static_cast<unsigned long>(mHeight)) return nullptr;
    return data;
}

bool BasePaper::AssignGrain(const unsigned char* bytes, int width, int height) {
    // The sides are kept as 16-bit signed numbers, hence 32767. The largest product, 1073676289,
    // still fits a 32-bit unsigned long.
    if (!bytes || width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    SetData(bytes, static_cast<unsigned long>(width) * static_cast<unsigned long>(height));
    mWidth = int16_t(width);
    mHeight = int16_t(height);
    SetHeaderChanged(true);
    return true;
}

void BasePaper::CreateIcon() {
    unsigned long size = 0;
    // An icon already there is kept, so a custom one is not overwritten.
    if (GetIcon(size) != nullptr) return;
    StandAlonePaperState icon;
    icon.State().CreateGrainBody(this, mScale.value(), mRotation.value());
    // No grain: no icon, rather than one read from a body that is not there.
    if (!icon.State().Storage().body) return;
    const int step = IconStep(icon.State().Storage());
    std::vector<unsigned int> words(64 * 64);
    // Samples a 64 x 64 grid, step apart. With a step of 4, r = 2 and c = 3 read the grain at (8,
    // 12) into word 131.
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            icon.State().GetGrainExpanded(short(r * step), short(c * step), 1, &words[std::size_t(r * 64 + c)]);
    Platform::ImageBuffer image;
    image.fromRawPixels(64, 64, words.data(), 0xFF000000u);
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    // AssignIcon takes over the buffer; on the other path it is still owned here and must be
    // freed.
    if (image.saveToJPG(&jpeg, &length) && jpeg) AssignIcon(jpeg, length);
    else delete[] jpeg;
}

bool BasePaper::SaveDataToPNG(const std::wstring& path) {
    const unsigned char* grain = GrainData();
    if (!grain) return false;
    std::vector<unsigned int> words(std::size_t(mWidth) * std::size_t(mHeight));
    // Repeats the grain byte in all three colour channels under full alpha: 0x80 becomes
    // 0xFF808080.
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000u | unsigned(grain[i]) * 0x010101u;
    Platform::ImageBuffer image;
    image.fromRawPixels(static_cast<unsigned long>(mWidth), static_cast<unsigned long>(mHeight), words.data(), 0xFF000000u);
    return image.saveToPNG(TKvoStringUTF8(w_to_utf8(path).c_str()));
}

} // namespace Zantiq::Orvella::Content
