// How far the write or read of a document has come, told to the program's
// progress report: the busy cursor at once and, for long work, the progress
// panel. The line coders step it; without a report open they do nothing.
#pragma once

#include <string>

namespace Zantiq::Orvella::FileIO {

class FileProgress {
public:
    // Opens the report under the title; the total comes later (setTotal).
    explicit FileProgress(const std::wstring& title);
    ~FileProgress();
    FileProgress(const FileProgress&) = delete;
    FileProgress& operator=(const FileProgress&) = delete;

    // The work to come, in the unit of the steps (lines or bytes) of the
    // thread's innermost report; nothing without one.
    static void setTotal(double total);
    // So many more units done.
    static void advance(double units);
    // Done up to this many units.
    static void reach(double units);

private:
    void told();

    FileProgress* mOuter;
    double mTotal = 0.0;
    double mDone = 0.0;
    double mToldAt = 0.0;
};

} // namespace Zantiq::Orvella::FileIO
