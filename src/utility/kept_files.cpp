#include "utility/kept_files.h"

#include <time.h>

#include <algorithm>
#include <fstream>

namespace Zantiq::Orvella::Utility {

bool ChangeHasSettled(const struct stat& info, int seconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t last = std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec);
    return now.tv_sec - last >= seconds;
}

bool SameUnchangedItem(const struct stat& kept, const struct stat& now) {
    return kept.st_dev == now.st_dev && kept.st_ino == now.st_ino && kept.st_size == now.st_size &&
           kept.st_mtim.tv_sec == now.st_mtim.tv_sec && kept.st_mtim.tv_nsec == now.st_mtim.tv_nsec &&
           kept.st_ctim.tv_sec == now.st_ctim.tv_sec && kept.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

bool KeptFiles::read(const std::string& path, std::string& bytes) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    {
        const std::lock_guard<std::mutex> lock(mGuard);
        for (const Kept& kept : mKept)
            if (kept.path == path && SameUnchangedItem(kept.info, info)) {
                bytes = kept.bytes;
                return true;
            }
    }
    std::ifstream in(path, std::ios::binary);
    std::string read(std::size_t(info.st_size), '\0');
    if (!in.read(read.data(), std::streamsize(read.size())) || in.peek() != std::char_traits<char>::eof())
        return false;
    const std::lock_guard<std::mutex> lock(mGuard);
    std::erase_if(mKept, [&path](const Kept& kept) { return kept.path == path; });
    if (ChangeHasSettled(info, mSettled)) {
        if (mKept.size() >= mMost) mKept.erase(mKept.begin());
        mKept.push_back({path, info, read});
    }
    bytes = std::move(read);
    return true;
}

std::size_t KeptFiles::kept() const {
    const std::lock_guard<std::mutex> lock(mGuard);
    return mKept.size();
}

} // namespace Zantiq::Orvella::Utility
