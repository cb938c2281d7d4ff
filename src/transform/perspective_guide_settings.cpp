// The owner of the perspective guides' record in native documents.
#include "transform/perspective_guide_settings.h"

#include "fileio/native_content.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "platform/core/registered.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::Transform {

namespace {

// Where the header's counts and the vanishing-point entries lie.
constexpr size_t kGuidePointCountAt = 6;
// The offsets fit together: the four-byte count at 54 ends where the entries begin at 58, and
// three entries of 30 bytes end at 148, the full length of the record.
constexpr size_t kGuideEntryCountAt = 54;
constexpr size_t kGuideEntriesAt = 58;
constexpr size_t kGuideEntryBytes = 30;
// Relative to the start of an entry, so the three control point counts lie at 60, 90 and 120.
constexpr size_t kGuideControlCountInEntry = 2;
constexpr int32_t kGuideMostEntries = 3;
constexpr int32_t kGuideMostControlPoints = 2;

// Reads four bytes, highest first, without a bounds check: the caller makes sure that at + 3 lies
// inside the record. The bytes FF FF FF FE give -2.
int32_t GuideSigned(const std::vector<uint8_t>& r, size_t at) {
    return int32_t(uint32_t(r[at]) << 24 | uint32_t(r[at + 1]) << 16 | uint32_t(r[at + 2]) << 8 | uint32_t(r[at + 3]));
}

// The exact inverse of GuideSigned. Going through uint32_t keeps the bit pattern of a negative
// value while it is shifted.
void GuidePutSigned(std::vector<uint8_t>& r, size_t at, int32_t value) {
    const auto v = uint32_t(value);
    r[at] = uint8_t(v >> 24);
    r[at + 1] = uint8_t(v >> 16);
    r[at + 2] = uint8_t(v >> 8);
    r[at + 3] = uint8_t(v);
}

void GuideAddNote(std::string& note, const std::string& what) {
    if (!note.empty()) note += "; ";
    note += what;
}

// Brings a count into low..high in place, noting the change.
void GuideClampCount(std::vector<uint8_t>& r, size_t at, int32_t low, int32_t high, const std::string& what,
                     std::string& note) {
    const int32_t stored = GuideSigned(r, at);
    const int32_t kept = std::clamp(stored, low, high);
    // A count already in range touches neither bytes nor note, so an empty note means nothing was
    // mended. A control point count of 5 is stored as 2 and noted as "5 became 2".
    if (kept == stored) return;
    GuidePutSigned(r, at, kept);
    GuideAddNote(note, what + " " + std::to_string(stored) + " became " + std::to_string(kept));
}

// Ties the record type to the pack and unpack functions below, which do the work.
class PerspectiveGuideRecords final : public FileIO::OneTypeNativeDocumentRecords {
public:
    PerspectiveGuideRecords() : OneTypeNativeDocumentRecords(Picture::kPerspectiveGridType) {}

private:
    bool packRecord(Picture::canvas& c, std::vector<uint8_t>& record) override { return PackPerspectiveGuides(c, record); }
    bool unpackRecord(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note) override {
        return UnpackPerspectiveGuides(c, record, note);
    }
};

} // namespace

bool PackPerspectiveGuides(Picture::canvas& c, std::vector<uint8_t>& record) {
    return write_guide_record(c, Picture::kPerspectiveGridType, record);
}

bool UnpackPerspectiveGuides(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note) {
    note.clear();
    // Has to come first: the reads below use fixed offsets, and the subtraction for `held` is
    // unsigned and would wrap on a record shorter than 58 bytes.
    if (record.size() < Picture::kPerspectiveGridMinimum) {
        note = "it is " + std::to_string(record.size()) + " bytes long, shorter than " +
               std::to_string(Picture::kPerspectiveGridMinimum);
        return false;
    }
    // The counts are mended in a copy of the stored form, which is then read
    // as it stands: the rest of the guides is kept.
    std::vector<uint8_t> mended = record;
    // With INT32_MAX as the upper end only negative counts change, -1 becoming 0; a large count is
    // left as stored.
    GuideClampCount(mended, kGuidePointCountAt, 0, INT32_MAX, "a number of vanishing points", note);
    GuideClampCount(mended, kGuideEntryCountAt, 0, INT32_MAX, "a count of vanishing-point entries", note);
    // Whole entries only, as the division drops a partial one: 148 bytes give (148 - 58) / 30 = 3.
    const size_t held = (mended.size() - kGuideEntriesAt) / kGuideEntryBytes;
    // The loop must stay inside the record whatever count is stored: a count of 7 in a 148-byte
    // record still visits 3 entries. The cast relies on the clamp above, since a negative count
    // would turn into a huge size.
    const auto entries =
        std::min<size_t>({size_t(GuideSigned(mended, kGuideEntryCountAt)), held, size_t(kGuideMostEntries)});
    for (size_t i = 0; i < entries; ++i)
        GuideClampCount(mended, kGuideEntriesAt + i * kGuideEntryBytes + kGuideControlCountInEntry, 0,
                        kGuideMostControlPoints,
                        "vanishing point " + std::to_string(i + 1) + "'s number of control points", note);
    const Picture::guide_record_status status = read_guide_record(c, Picture::kPerspectiveGridType, mended.data(), mended.size());
    if (status == Picture::guide_record_status::ok) return true;
    // Replaces the mending notes, since the mended copy was not taken over.
    note = status == Picture::guide_record_status::out_of_range ? std::string("an opacity or the density is not a number")
                                                       : std::string(guide_record_status_text(status));
    return false;
}

void AttachPerspectiveGuideRecords() {
    // Kept for the life of the process: documents read while static objects
    // are torn down still find their owner.
    static PerspectiveGuideRecords* records = new PerspectiveGuideRecords;
    // The chain goes on referring to this object, linked through its `before` member, so it must
    // not be destroyed.
    join_chain(*records, &FileIO::ChainedNativeDocumentRecords::before);
}

} // namespace Zantiq::Orvella::Transform
