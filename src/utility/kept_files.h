// Files read once and kept in memory while they stay as they were: each is
// kept with its identity, size and change times, and read again when any of
// them moves. A change time is trusted only once it has settled: an item
// changed again within the same tick of the file system's clock would keep
// its times, so what was read within a few seconds of its last change (its
// status change, which no program can set back) is read again next time.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Utility {

// Seconds a change must lie in the past to be trusted; more than any file
// system's clock tick.
constexpr int kSettledSeconds = 3;
// Whether the item's last change (its stat record) lies at least `seconds`
// in the past, so that a later change would show in its change times.
bool ChangeHasSettled(const struct stat& info, int seconds = kSettledSeconds);
// Whether two stat records of one path name the same item, unchanged.
bool SameUnchangedItem(const struct stat& kept, const struct stat& now);

class KeptFiles {
public:
    // At most `most` files kept, each once its last change is `settled`
    // seconds old.
    explicit KeptFiles(std::size_t most, int settled = kSettledSeconds)
        : mMost(most < 1 ? 1 : most), mSettled(settled) {}
    // The bytes of the regular file at path as it is now (the kept copy when
    // the file is unchanged); false, bytes untouched, when there is none or
    // it cannot be read.
    bool read(const std::string& path, std::string& bytes);
    // Files kept for reuse now.
    std::size_t kept() const;

private:
    struct Kept {
        std::string path;
        struct stat info;
        std::string bytes;
    };
    const std::size_t mMost;
    const int mSettled;
    mutable std::mutex mGuard;
    // The most recently read last.
    std::vector<Kept> mKept;
};

} // namespace Zantiq::Orvella::Utility
