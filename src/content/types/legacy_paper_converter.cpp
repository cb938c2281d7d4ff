// Reading paper libraries of older releases and the FSPG paper record. The
// record's width, height and grain offset are outside input: the grain is
// taken only when every row of it lies inside the record.
#include "content/types/legacy_paper_converter.h"

#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/types/legacy_library_converter.h"
#include "content/types/paper.h"
#include "content/types/typed_libraries.h"
#include "platform/core/main_thread.h"
#include "platform/image/native_picture.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/progress.h"

#include <cstring>
#include <exception>
#include <memory>

namespace Zantiq::Orvella::Content {

namespace {

// Turns an old paper resource file into a paper library in the user's workspace, and packs a
// paper's grain back into the same record layout. ImportLegacy runs ConvertAndLoad, whose Convert
// step makes the library and hands GetPaper to ConvertLegacyEntries, which stores the papers; the
// stored library is then opened afresh. GetPaper joins one record, read by GetData, with its icon,
// read by GetIcon. Refusals gather in mProblems and reach the user in one alert after the progress
// display has closed.
constexpr ResType kPaperType = FourCC("FSPG");
constexpr ResType kPaperIconType = FourCC("FSPI");
constexpr const wchar_t* kImportedStore = L"imported.paper";
// The alert for a paper record without a grain size.
constexpr short kNoGrainSizeAlert = 91;

template <class T> T Native(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Copying bytes avoids a misaligned write: CreateHandle puts 32-bit values at offsets 10 and 14,
// neither a multiple of four. The caller must have sized the vector to hold the value.
template <class T> void Put(std::vector<unsigned char>& out, std::size_t at, T value) {
    std::memcpy(&out[at], &value, sizeof value);
}

} // namespace

LegacyPaperConverter::LegacyPaperConverter(const std::wstring& path)
    : mFile(std::make_unique<LegacyResourceFile>(path)) {}

// Defined here because unique_ptr needs the complete LegacyResourceFile type to delete it.
LegacyPaperConverter::~LegacyPaperConverter() = default;

bool LegacyPaperConverter::IsOpen() const { return mFile->IsOpen(); }

// Counts paper records, not icons as the weave and gradient converters do, so a paper lacking an
// icon is still converted.
int LegacyPaperConverter::GetCount() const {
    return mFile->Count(kPaperType);
}

// Null only when the index has no record. A refused record still yields a named paper, without
// grain, and the reason goes to mProblems. The caller owns the result.
Paper* LegacyPaperConverter::GetPaper(int index) {
    const LegacyResourceFile& file = *mFile;
    const LegacyResource record = file.ByIndex(kPaperType, index);
    if (!record.found) return nullptr;
    auto paper = std::make_unique<Paper>(record.name);
    std::string error;
    if (!GetData(record.bytes.data(), record.bytes.size(), *paper, error))
        mProblems.push_back("the paper \"" + w_to_utf8(record.name) + "\" was kept without grain: " + error);
    // The icon is sought by the record's id, then by the stored bytes of its name; if neither
    // gives a usable picture, CreateIcon steps in.
    LegacyResource icon = file.ById(kPaperIconType, record.id);
    if (!icon.found) icon = file.ByRawName(kPaperIconType, record.rawName);
    if (!icon.found || !GetIcon(icon.bytes.data(), icon.bytes.size(), *paper)) paper->CreateIcon();
    return paper.release();
}

bool LegacyPaperConverter::Convert(const std::wstring& key) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mProblems.clear();
    if (!IsOpen()) return false;
    // Checked before wk_start, so this return needs no wk_done; every exit after the start must
    // call it.
    if (!Paths::UsableFolderKey(key)) {
        ContentReporter().alert("The old paper library was not converted: \"" + w_to_utf8(key) +
                                 "\" cannot name a library folder");
        return false;
    }
    wk_start(std::string("Content|Import Paper Library"));
    int converted = 0;
    try {
        PaperLibrary library;
        // No key: the collection never takes this temporary library for an
        // open library of the same key when it goes.
        if (!library.Create(key)) {
            wk_done();
            ContentReporter().alert("The old paper library was not converted: the folder " +
                                     w_to_utf8(library.GetWritePath()) + " could not be made");
            return false;
        }
        converted = int(ConvertLegacyEntries(library, kImportedStore, GetCount(),
                                             [this](int index) { return GetPaper(index); }));
    } catch (const std::exception& failure) {
        // Catching here lets wk_done and the closing alert still run; converted stays 0, so the
        // result is false.
        mProblems.push_back(std::string("the converted papers could not be stored: ") + failure.what());
    }
    wk_done();
    AlertLegacyProblems(key, mProblems);
    return converted > 0;
}

bool LegacyPaperConverter::ConvertAndLoad(const std::wstring& key) {
    return Convert(key) && OpenConvertedLibrary<PaperLibrary>(key, "paper library");
}

// Writes the layout GetData reads, in this machine's byte order. A 4 x 3 grain gives 22 + 12 = 34
// bytes. A null paper, or one without grain or size, gives an empty vector.
std::vector<unsigned char> LegacyPaperConverter::CreateHandle(Paper* paper) {
    if (!paper) return {};
    const unsigned char* grain = paper->GrainData();
    const int16_t width = paper->Width(), height = paper->Height();
    if (!grain || width <= 0 || height <= 0) return {};
    const std::size_t bytes = std::size_t(width) * std::size_t(height);
    std::vector<unsigned char> record(PaperRecord::kHeaderSize + bytes);
    Put<int16_t>(record, 0, 2);
    Put<int16_t>(record, PaperRecord::kWidth, width);
    Put<int16_t>(record, PaperRecord::kHeight, height);
    Put<int16_t>(record, 6, 0);
    Put<int16_t>(record, 8, 1);
    Put<int32_t>(record, 10, 0x480000);
    Put<int32_t>(record, 14, 0);
    Put<int32_t>(record, PaperRecord::kDataOffset, int32_t(PaperRecord::kHeaderSize));
    std::memcpy(&record[PaperRecord::kHeaderSize], grain, bytes);
    return record;
}

bool LegacyPaperConverter::GetData(const unsigned char* record, std::size_t size, Paper& paper,
                                   std::string& error) {
    if (!record || size < PaperRecord::kHeaderSize) {
        error = "its record is " + std::to_string(size) + " bytes, shorter than the 22-byte header";
        return false;
    }
    const int16_t width = Native<int16_t>(record + PaperRecord::kWidth);
    const int16_t height = Native<int16_t>(record + PaperRecord::kHeight);
    const int32_t offset = Native<int32_t>(record + PaperRecord::kDataOffset);
    // Must precede the casts below, which would turn a negative side into a huge size.
    if (width <= 0 || height <= 0) {
        (void)stop_alert(kNoGrainSizeAlert);
        error = "its grain is " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    const std::size_t bytes = std::size_t(width) * std::size_t(height);
    // The offset is compared with the size first, so the subtraction cannot wrap. A 100 x 50 grain
    // at offset 22 needs 5022 bytes; with 5021 only 4999 remain and it is refused.
    if (offset < 0 || std::size_t(offset) > size || bytes > size - std::size_t(offset)) {
        error = "its " + std::to_string(width) + " x " + std::to_string(height) + " grain at offset " +
                std::to_string(offset) + " lies beyond its " + std::to_string(size) + " bytes";
        return false;
    }
    if (!paper.AssignGrain(record + offset, width, height)) {
        (void)stop_alert(kOutOfMemoryAlert);
        error = "its grain could not be taken";
        return false;
    }
    return true;
}

bool LegacyPaperConverter::GetIcon(const unsigned char* record, std::size_t size, Paper& paper) {
    if (!record || size < PaperIconRecord::kPixelsAt + PaperIconRecord::kPixelBytes) return false;
    const int side = PaperIconRecord::kSide;
    std::unique_ptr<Platform::NativePicture> picture(Platform::NativePicture::Load(
        record + PaperIconRecord::kPixelsAt, int(PaperIconRecord::kPixelBytes), side, side, side, false, false,
        false));
    if (!picture) return false;
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (!picture->SaveToJPG(&jpeg, &length) || !jpeg) return false;
    paper.SetIcon(jpeg, length);
    // SaveToJPG's array is released here, so it must not be used after SetIcon returns.
    delete[] jpeg;
    return true;
}

// The temporary converter keeps the resource file until ConvertAndLoad returns; its problem list
// goes with it, already shown by then.
template <>
bool TypedLibrary<PaperLibraryTraits>::ImportLegacy(const std::wstring& path, const std::wstring& key) {
    return LegacyPaperConverter(path).ConvertAndLoad(key);
}

} // namespace Zantiq::Orvella::Content
