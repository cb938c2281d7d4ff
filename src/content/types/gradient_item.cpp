// The gradient item's eight header keys, its colour data read within its data
// block, its copy (which keeps the stored row) and its installation.
#include "content/types/gradient_item.h"

#include "content/content_services.h"
#include "content/types/current_gradient.h"
#include "content/types/typed_libraries.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

#include <cstring>
#include <new>

namespace Zantiq::Orvella::Content {

namespace {

// The text is widened from UTF-8 before conversion, and a conversion failure leaves as an
// exception, so a caller gets either a value or a throw and no default.
template <class T> T ReadKey(LibraryItem::Attributes& attributes, const char* key) {
    // A missing key reads as empty text, which does not convert.
    auto found = attributes.find(key);
    const std::string text = found == attributes.end() ? std::string() : found->second;
    return QzvPref::FromString<T>(utf8_to_w(text));
}

} // namespace

// A control-point block has one segment fewer than it has points, hence the subtraction: 5 points
// take 5 x 24 - 8 = 112 bytes. Each other revision number is measured as plain samples, so 256
// samples take 1024 bytes. The result is signed because -1 means "no layout"; test for that before
// converting it to an unsigned size.
long GradientDataBytes(int16_t revision, int16_t samples) {
    if (samples == -1) return 0;
    if (samples < 1) return -1;
    if (revision == kGradientControlPoints) return long(samples) * (kGradientStopBytes + kGradientBlendBytes) - kGradientBlendBytes;
    return long(samples) * 4;
}

void Gradient::SaveAttributes(Attributes& attributes) const {
    DBLibraryItem::SaveAttributes(attributes);
    attributes["Revision"] = std::to_string(Revision);
    attributes["Type"] = std::to_string(Type);
    attributes["Samples"] = std::to_string(Samples);
    attributes["GradOrder"] = std::to_string(GradOrder);
    attributes["Angle"] = std::to_string(Angle);
    attributes["Spirality"] = std::to_string(Spirality);
    attributes["RevOneBgColor"] = std::to_string(RevOneBgColor);
    attributes["RevOneFgColor"] = std::to_string(RevOneFgColor);
}

void Gradient::LoadAttributes(Attributes& attributes) {
    DBLibraryItem::LoadAttributes(attributes);
    Revision = ReadKey<short>(attributes, "Revision");
    Type = ReadKey<short>(attributes, "Type");
    Samples = ReadKey<short>(attributes, "Samples");
    GradOrder = ReadKey<short>(attributes, "GradOrder");
    Angle = ReadKey<int>(attributes, "Angle");
    Spirality = ReadKey<int>(attributes, "Spirality");
    // Colours are unsigned: a sign is no colour.
    for (const char* key : {"RevOneBgColor", "RevOneFgColor"}) {
        // A key that is absent passes this test and is refused by ReadKey below. The letter at
        // index 6, B or F, then picks the field to fill, so a key added to this list needs that
        // choice extended.
        auto found = attributes.find(key);
        if (found != attributes.end() && found->second.find_first_of("+-") != std::string::npos)
            throw QzvPref::Detail::BadConversion();
        (key[6] == 'B' ? RevOneBgColor : RevOneFgColor) = ReadKey<unsigned int>(attributes, key);
    }
}

// The parameter is not const because reading the other gradient's data goes through its non-const
// GetData. None of the eight header fields is assigned in this body; they are left to the base
// assignment.
Gradient& Gradient::operator=(Gradient& other) {
    if (this == &other) return *this;
    unsigned long size = 0;
    // A gradient without colour data leaves none behind in the copy.
    if (!other.GetData(size) && HasData()) SetData(nullptr, 0);
    DBLibraryItem::operator=(other);
    // The file name and index are what tie the copy to the same stored row, so they are set after
    // the base assignment and have the last word.
    SetFileName(other.GetFileName());
    SetIndex(other.GetIndex());
    return *this;
}

LibraryItem* Gradient::Clone() {
    auto copy = std::make_unique<Gradient>();
    *copy = *this;
    // The unique_ptr frees the half-made copy if the assignment throws. From here on the caller
    // owns the object.
    return copy.release();
}

std::unique_ptr<IContentCommand> Gradient::GetCommand() const {
    return CommandFor<GradientLibraryTraits>(*this);
}

// A block longer than needed also counts as complete. With 256 samples in revision 1, 1024 bytes
// pass and 1000 do not; a count of -1 needs no bytes and passes without the block being read.
bool Gradient::DataComplete() {
    const long need = GradientDataBytes(Revision, Samples);
    if (need < 0) return false;
    if (need == 0) return true;
    unsigned long size = 0;
    GetData(size);
    return long(size) >= need;
}

std::vector<uint32_t> Gradient::ColourSamples() {
    std::vector<uint32_t> colours;
    // This also covers -1, so the need computed below is positive and the conversions to size_t
    // cannot wrap.
    if (Revision == kGradientControlPoints || Samples < 1) return colours;
    unsigned long size = 0;
    const unsigned char* data = GetData(size);
    const long need = GradientDataBytes(Revision, Samples);
    if (data == nullptr || long(size) < need) return colours;
    colours.resize(size_t(Samples));
    // The need is exactly four bytes per sample, the same as the resized vector holds, so surplus
    // bytes in the block are left out.
    std::memcpy(colours.data(), data, size_t(need));
    return colours;
}

bool Gradient::ControlPoints(GradientPointRow& row) {
    if (Revision != kGradientControlPoints) return false;
    unsigned long size = 0;
    const unsigned char* data = GetData(size);
    // Null data, a short block and an unusable count are refused by the reader itself, which
    // leaves the row untouched.
    return ReadGradientPoints(data, size, Samples, row);
}

bool Gradient::SetControlPoints(const GradientPointRow& row) {
    if (row.count < kGradientLeastPoints || row.count > kGradientMostPoints) return false;
    std::vector<unsigned char> bytes;
    // The bytes are built before any field changes, so running out of memory here leaves the old
    // revision, count and data in agreement.
    try {
        bytes = WriteGradientPoints(row);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Revision = kGradientControlPoints;
    Samples = row.count;
    SetData(bytes.data(), (unsigned long)bytes.size());
    SetDataChanged(true);
    return true;
}

void Gradient::SetColourSamples(const std::vector<uint32_t>& colours) {
    // 32767 is the largest count the 16-bit field can hold. An empty or longer list drops the data
    // and sets -1, which makes the ramp run between the current colours.
    if (colours.empty() || colours.size() > 32767) {
        Samples = -1;
        SetData(nullptr, 0);
        return;
    }
    // Revision 2 has the same four-byte layout and is kept. Revision 3 has to go, or the new
    // samples would be read as control points.
    if (Revision != kGradientCaptured) Revision = kGradientSampled;
    Samples = int16_t(colours.size());
    SetData(reinterpret_cast<const unsigned char*>(colours.data()), (unsigned long)(colours.size() * 4));
    SetDataChanged(true);
}

void Gradient::Select() {
    Library* library = GetLibrary();
    // The cast gives null for a null library as well as for another kind of library. In both cases
    // the edit item is not overwritten and is installed as it stands.
    if (dynamic_cast<GradientLibrary*>(library) != nullptr) {
        Gradient& edit = GetEditItem();
        if (&edit != this) edit = *this;
    }
    // A short block is reported but does not stop the installation, since test_update_ramp falls
    // back to the two current colours.
    if (!DataComplete()) {
        ContentReporter().report("The gradient \"" + w_to_utf8(GetKey()) + "\" holds fewer colours than its " +
                                 std::to_string(Samples) + " samples call for; it shows the current colours.");
    }
    // The edit item is installed, not this object, while the library is notified with this item's
    // own id.
    set_ramp_internal(&GetEditItem());
    if (library != nullptr) library->onItemInstalledId(GetUniqueId());
}

bool ReadGradient(const std::string& header, const unsigned char* data, std::size_t size, Gradient& out,
                  std::string& error) {
    LibraryItem::Attributes attributes;
    if (!LibraryItem::ReadHeader(header, attributes)) {
        error = "the header does not parse";
        return false;
    }
    try {
        // LoadAttributes fills the fields as it goes, so on failure the gradient may hold some of
        // the new values. Callers should discard it when this function returns false.
        out.LoadAttributes(attributes);
    } catch (const QzvPref::Detail::BadConversion&) {
        error = "a gradient key is missing or malformed";
        return false;
    }
    const long need = GradientDataBytes(out.Revision, out.Samples);
    // This test must come before the size comparison: -1 converted to size_t would be a huge
    // number and give the wrong reason.
    if (need < 0) {
        error = "the samples count " + std::to_string(out.Samples) + " calls for no colour layout";
        return false;
    }
    if (size < std::size_t(need)) {
        error = "the data block holds " + std::to_string(size) + " bytes where " + std::to_string(need) +
                " are called for";
        return false;
    }
    out.SetData(size ? data : nullptr, (unsigned long)size);
    return true;
}

} // namespace Zantiq::Orvella::Content
