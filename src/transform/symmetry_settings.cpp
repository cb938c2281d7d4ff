// The owner of the symmetry settings' record in native documents.
#include "transform/symmetry_settings.h"

#include "fileio/native_content.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "platform/core/registered.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::Transform {

namespace {

constexpr size_t kSymmetrySegmentsAt = 22;

int32_t SymmetrySigned(const std::vector<uint8_t>& r, size_t at) {
    return int32_t(uint32_t(r[at]) << 24 | uint32_t(r[at + 1]) << 16 | uint32_t(r[at + 2]) << 8 |
                   uint32_t(r[at + 3]));
}

void SymmetryPutSigned(std::vector<uint8_t>& r, size_t at, int32_t value) {
    const auto v = uint32_t(value);
    r[at] = uint8_t(v >> 24);
    r[at + 1] = uint8_t(v >> 16);
    r[at + 2] = uint8_t(v >> 8);
    r[at + 3] = uint8_t(v);
}

class SymmetryRecords final : public FileIO::OneTypeNativeDocumentRecords {
public:
    SymmetryRecords() : OneTypeNativeDocumentRecords(Picture::kSymmetryType) {}

private:
    bool packRecord(Picture::canvas& c, std::vector<uint8_t>& record) override { return PackSymmetrySettings(c, record); }
    bool unpackRecord(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note) override {
        return UnpackSymmetrySettings(c, record, note);
    }
};

} // namespace

bool PackSymmetrySettings(Picture::canvas& c, std::vector<uint8_t>& record) {
    return write_guide_record(c, Picture::kSymmetryType, record);
}

bool UnpackSymmetrySettings(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note) {
    note.clear();
    if (record.size() != Picture::kSymmetryBytes) {
        note = "it is " + std::to_string(record.size()) + " bytes long, not " + std::to_string(Picture::kSymmetryBytes);
        return false;
    }
    // The plane table holds 12 planes: the segment number is mended in a copy
    // of the stored form, which is then read as it stands.
    std::vector<uint8_t> mended = record;
    const int32_t stored = SymmetrySigned(mended, kSymmetrySegmentsAt);
    const int32_t kept = std::clamp(stored, int32_t(0), int32_t(Picture::CSymmetryData::kMostPlanes));
    if (kept != stored) {
        SymmetryPutSigned(mended, kSymmetrySegmentsAt, kept);
        note = "a number of segments " + std::to_string(stored) + " became " + std::to_string(kept);
    }
    const Picture::guide_record_status status = read_guide_record(c, Picture::kSymmetryType, mended.data(), mended.size());
    if (status == Picture::guide_record_status::ok) return true;
    note = status == Picture::guide_record_status::out_of_range ? std::string("the rotation or the centre is not a number")
                                                       : std::string(guide_record_status_text(status));
    return false;
}

void AttachSymmetryRecords() {
    // Kept for the life of the process: documents read while static objects
    // are torn down still find their owner.
    static SymmetryRecords* records = new SymmetryRecords;
    join_chain(*records, &FileIO::ChainedNativeDocumentRecords::before);
}

} // namespace Zantiq::Orvella::Transform
