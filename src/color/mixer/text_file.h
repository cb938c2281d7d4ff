// Reads one whole text file into memory and hands it out line by line (any
// run of CR and LF ends a line); the mixer's pad file, colours file and pads
// list read their lines through it. Also a bounded scanner for one line
// against a scanf-like format.
#pragma once

#include "platform/strings/kvo_string.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Resources {
class IFileDialogLocations;
}

class MixerTextFile {
public:
    enum Status : short { kReady = 0, kCancelled = 1, kNoMemory = 2, kCannotRead = 3 };
    enum LineStatus : short { kLine = 0, kEnd = 1 };

    // Reads the whole file into memory (replacing what was held). With a
    // title and locations, the open dialog chooses the file first (path
    // becomes the chosen one); its types are fileType, then "TEXT" unless
    // onlyThisType.
    short start(TKvoStringUTF8& path, const TKvoStringUTF8* title, unsigned int fileType,
                Zantiq::Orvella::Resources::IFileDialogLocations* locations, bool onlyThisType);
    // Holds the given bytes as if read from a file.
    void startWithBytes(std::vector<unsigned char> bytes);
    // Copies the next line into line (at most size - 1 bytes, then a zero;
    // longer lines are cut, the rest skipped) and passes over the run of
    // line ends after it. kEnd when nothing is left.
    short nextLine(char* line, size_t size);
    // The next line whole.
    short nextLine(std::string& line);
    void restart() { m_cursor = 0; m_afterLineEnd = 0; }
    // Copies the whole file and a terminating zero; 1 when length is not
    // above the file size.
    short getAll(char* buffer, unsigned int length);
    void end();

    bool isOpen() const { return m_open; }
    size_t size() const { return m_bytes.size(); }
    const unsigned char* data() const { return m_bytes.data(); }
    // Where the last delivered line's own line end (LF, CR or CR LF) ends:
    // a binary block written right after one line feed starts here, even
    // when its first byte is itself a CR or LF.
    size_t afterLineEnd() const { return m_afterLineEnd; }

private:
    // Finds the line at the cursor: its end and the end of its line end.
    size_t lineEnd() const;
    void passLine(size_t end);

    std::vector<unsigned char> m_bytes;
    size_t m_cursor = 0;
    size_t m_afterLineEnd = 0;
    bool m_open = false;
};

// Scans text against a format the way sscanf does for "%d" (into long long,
// held to the 32-bit range) and "%f" (into float): a blank in the format
// matches any white space, none included; other characters match
// themselves. Answers how many values were stored before the first mismatch.
struct MixerScanValue {
    long long* integer = nullptr;
    float* real = nullptr;
    MixerScanValue(long long* i) : integer(i) {}
    MixerScanValue(float* f) : real(f) {}
};
int MixerScanLine(const char* text, const char* format, std::initializer_list<MixerScanValue> values);
