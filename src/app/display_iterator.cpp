/*
 * Reads a folder's native document names once, at construction, and then walks them against fixed
 * lists of zoom levels and angles, much as an odometer turns. Next moves the indices and sets
 * flags describing the combination just reached; the getters look up the lists at those indices.
 * Reset rewinds without reading the folder again.
 */
#include "app/display_iterator.h"

#include "app/shell_folders.h"
#include "platform/classic/fix_math.h"
#include "platform/file/file_iterator.h"
#include "platform/strings/kvo_string_bytes.h"

#include <cctype>
#include <memory>
#include <sys/stat.h>

namespace Zantiq::Orvella::App {
namespace {

// A failed stat counts as no folder, so a missing path lists nothing.
bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The file name of a native document without its extension; empty for any
// other entry.
std::string nativeDocumentName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last dot splits the name: "a.b.rif" gives "a.b", while ".rif" gives an empty name,
    // which the constructor skips.
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == "RIF" ? fileName.substr(0, dot) : std::string();
}

const TKvoStringUTF8& emptyName() {
    // Never freed, so the returned reference stays valid until the process ends.
    static const TKvoStringUTF8* const empty = new TKvoStringUTF8;
    return *empty;
}

} // namespace

DisplayIterator::DisplayIterator(const TKvoStringUTF8& folder) : mFolder(folder) {
    const std::string where = folder.IsEmpty() ? std::string() : std::string(folder.GetUTF8());
    // An empty folder name lists nothing (never the working folder).
    if (!where.empty() && isFolder(where)) {
        std::unique_ptr<Platform::FileIterator> entries(Platform::FileIterator::Create(folder));
        for (TKvoStringUTF8 entry = entries->First(); entries->More(); entry = entries->Next()) {
            if (entry.IsEmpty()) continue;
            const std::string path = entry.GetUTF8();
            if (isFolder(path)) continue;
            const std::string name = nativeDocumentName(path);
            if (name.empty()) continue;
            mDocuments.push_back(Platform::KvoStringFromUtf8(name));
            ++mDocumentCount;
        }
    }
    mZoomLevels = {FixRatio(1, 20), FixRatio(1, 10), FixRatio(1, 4), FixRatio(1, 3), FixRatio(1, 2),
                   FixRatio(2, 3),  FixRatio(3, 4),  1 << 16,         FixRatio(3, 2), 2 << 16,
                   4 << 16,         5 << 16,         6 << 16,         8 << 16,        10 << 16,
                   12 << 16,        16 << 16};
    // Radians for 0, 30, 45 and 90 degrees.
    mAngles = {0.0, 0.5235987755982991, 0.7853981633974487, 1.5707963267948974};
}

void DisplayIterator::Reset() {
    mDocumentIndex = 0;
    mCurrentDocument = 0;
    mCurrentZoom = 0;
    mCurrentAngle = 0;
    mNewDocument = true;
    mLastZoom = false;
    mLastZoomOfLastAngle = false;
}

void DisplayIterator::Next() {
    // Cleared before the end check, so a call past the end leaves all three flags false.
    mNewDocument = false;
    mLastZoom = false;
    mLastZoomOfLastAngle = false;
    if (AtEnd()) return;
    if (++mCurrentZoom < mZoomLevels.size()) {
        // The flag is set on arriving at the last zoom, index 16 of 17, not on leaving it.
        if (mCurrentZoom + 1 == mZoomLevels.size()) {
            mLastZoom = true;
            mLastZoomOfLastAngle = mCurrentAngle + 1 == mAngles.size();
        }
        return;
    }
    mCurrentZoom = 0;
    if (++mCurrentAngle < mAngles.size()) return;
    mCurrentAngle = 0;
    // Past the last document only mDocumentIndex advances, which makes AtEnd true. With 2
    // documents there are 2 * 4 * 17 = 136 combinations, and the 136th call ends the walk.
    if (++mDocumentIndex >= mDocumentCount) return;
    mNewDocument = true;
    ++mCurrentDocument;
}

const TKvoStringUTF8& DisplayIterator::GetCurrentFileName() {
    // The end check must come first: with no documents, index 0 would already be out of range.
    return AtEnd() ? emptyName() : mDocuments[mCurrentDocument];
}

double DisplayIterator::GetCurrentZoomLevel() {
    return AtEnd() ? 0.0 : static_cast<double>(mZoomLevels[mCurrentZoom]);
}

double DisplayIterator::GetCurrentRotAngle() {
    return AtEnd() ? 0.0 : mAngles[mCurrentAngle];
}

} // namespace Zantiq::Orvella::App
