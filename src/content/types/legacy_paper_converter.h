// Paper libraries of older releases: a classic resource file of "FSPG" paper
// records (each named after its paper) with "FSPI" icons becomes a new paper
// library in the user's workspace. The FSPG record is also how a native
// document keeps its paper texture; its layout is owned here.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

class LegacyResourceFile;
class Paper;

// The FSPG record: a 22-byte header of five 16-bit words and three 32-bit
// values (native order once the resource layer has turned it), then the
// grain, width x height bytes row after row, from the stored offset.
struct PaperRecord {
    static constexpr std::size_t kHeaderSize = 22;
    static constexpr std::size_t kWidth = 2, kHeight = 4, kDataOffset = 18;
};

// The FSPI record: an 8-byte bounds rectangle and 30 x 30 32-bit pixels.
struct PaperIconRecord {
    static constexpr std::size_t kPixelsAt = 8;
    static constexpr int kSide = 30;
    static constexpr std::size_t kPixelBytes = std::size_t(kSide) * kSide * 4;
};

class LegacyPaperConverter {
public:
    // Opens the file as a resource file for reading; an empty path, or a
    // file that is not one, leaves the converter without a file.
    explicit LegacyPaperConverter(const std::wstring& path);
    ~LegacyPaperConverter();
    LegacyPaperConverter(const LegacyPaperConverter&) = delete;
    LegacyPaperConverter& operator=(const LegacyPaperConverter&) = delete;

    bool IsOpen() const;
    // A new paper library under the key, in the papers' default write folder,
    // holding one paper per FSPG resource (saved into "imported.paper");
    // true when at least one paper was converted. False, nothing made, when
    // no file is open or the library cannot be created.
    bool Convert(const std::wstring& key);
    // Convert, then opens the new library and makes it current with its
    // item selected; false when nothing was converted or it holds no item.
    bool ConvertAndLoad(const std::wstring& key);
    // A new paper of the index-th FSPG resource (from 1), owned by the
    // caller; null when there is none.
    Paper* GetPaper(int index);
    // The number of FSPG resources of the file (0 without one).
    int GetCount() const;

    // The paper's grain as a new FSPG record; empty for a paper without a
    // whole grain.
    static std::vector<unsigned char> CreateHandle(Paper* paper);
    // The paper's grain from an FSPG record: false, with the reason and the
    // paper unchanged, for a record shorter than its header, a width or
    // height of 0 or below, or grain rows that would lie beyond the record.
    static bool GetData(const unsigned char* record, std::size_t size, Paper& paper, std::string& error);
    // The paper's icon from an FSPI record; false when the record is too
    // short or the icon cannot be encoded.
    static bool GetIcon(const unsigned char* record, std::size_t size, Paper& paper);

    // What went wrong with papers of the last Convert (kept, without grain).
    const std::vector<std::string>& Problems() const { return mProblems; }

private:
    // The open file (the reference number of the Part: -1 when none).
    std::unique_ptr<LegacyResourceFile> mFile;
    std::vector<std::string> mProblems;
};

} // namespace Zantiq::Orvella::Content
