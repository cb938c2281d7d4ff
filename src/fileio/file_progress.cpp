// The document's write and read as a progress report.
#include "fileio/file_progress.h"

#include <algorithm>

#include "resources/progress.h"

namespace Zantiq::Orvella::FileIO {

namespace {
thread_local FileProgress* tCurrent = nullptr;
// A report is told its fraction every this much of the work (a step of the
// progress bar is 1/201), so that a line costs next to nothing.
constexpr double kToldEvery = 1.0 / 400.0;
} // namespace

FileProgress::FileProgress(const std::wstring& title) : mOuter(tCurrent) {
    tCurrent = this;
    wk_start(title);
}

FileProgress::~FileProgress() {
    wk_done();
    tCurrent = mOuter;
}

void FileProgress::setTotal(double total) {
    if (tCurrent == nullptr) return;
    tCurrent->mTotal = total;
    tCurrent->mDone = 0.0;
    tCurrent->mToldAt = 0.0;
}

void FileProgress::advance(double units) {
    if (tCurrent == nullptr) return;
    tCurrent->mDone += units;
    tCurrent->told();
}

void FileProgress::reach(double units) {
    if (tCurrent == nullptr) return;
    tCurrent->mDone = std::max(tCurrent->mDone, units);
    tCurrent->told();
}

void FileProgress::told() {
    if (!(mTotal > 0.0)) return;
    const double fraction = std::min(mDone / mTotal, 1.0);
    if (fraction < mToldAt + kToldEvery) return;
    mToldAt = fraction;
    (void)wk_fraction(float(fraction), false);
}

} // namespace Zantiq::Orvella::FileIO
