// The mixer's text-file reader and its line scanner.
#include "color/mixer/text_file.h"

#include "platform/classic/mac_types.h"
#include "resources/file_dialogs.h"
#include "utility/tile_memory.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Room asked of the tile store beyond the file itself.
constexpr unsigned long long kReadHeadroom = 256000;

bool IsLineEnd(unsigned char c) { return c == 0x0A || c == 0x0D; }

} // namespace

short MixerTextFile::start(TKvoStringUTF8& path, const TKvoStringUTF8* title, unsigned int fileType,
                           Zantiq::Orvella::Resources::IFileDialogLocations* locations, bool onlyThisType) {
    // Closing first means that a cancelled or failed start leaves the reader closed and empty, not
    // holding the previous file.
    end();
    if (title && locations) {
        unsigned int types[2] = {fileType, FourCC("TEXT")};
        // When fileType is itself "TEXT" the count is 1, so the dialog is not given the same type
        // twice.
        const int count = onlyThisType || fileType == FourCC("TEXT") ? 1 : 2;
        unsigned int chosen = fileType;
        if (!POpenFileDialogEx(path, chosen, *title, count, types, *locations)) return kCancelled;
    }
    const std::string name = path.GetUTF8();
    if (name.empty()) return kCannotRead;
    // Binary mode keeps CR LF pairs as they are on disk, so the size from ftell matches what fread
    // delivers and afterLineEnd is a true file offset.
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return kCannotRead;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // A failed ftell leaves -1 and is refused here, as is a file above 2147483647 bytes. The seek
    // back to the start must succeed too, or the read would begin at the end.
    if (size < 0 || size > long(INT32_MAX) || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return kCannotRead;
    }
    if (!Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)size + kReadHeadroom)) {
        std::fclose(file);
        return kNoMemory;
    }
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return kNoMemory;
    }
    // An empty file skips fread; 0 equals the size 0, so it opens as kReady and the first nextLine
    // answers kEnd.
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    // A short read counts as a failure, so a partly read file is not handed out.
    const bool failed = got != bytes.size() || std::ferror(file);
    std::fclose(file);
    if (failed) return kCannotRead;
    startWithBytes(std::move(bytes));
    return kReady;
}

void MixerTextFile::startWithBytes(std::vector<unsigned char> bytes) {
    m_bytes = std::move(bytes);
    m_cursor = 0;
    m_afterLineEnd = 0;
    m_open = true;
}

size_t MixerTextFile::lineEnd() const {
    size_t at = m_cursor;
    while (at < m_bytes.size() && !IsLineEnd(m_bytes[at])) ++at;
    return at;
}

// Keeps two positions. For "ab", CR LF, CR LF, "cd" with end 2, m_afterLineEnd becomes 4, just
// past the first pair, while m_cursor goes on to 6 where "cd" starts. Blank lines between texts
// are therefore not delivered, though a line end at the very start of the file gives one empty
// line.
void MixerTextFile::passLine(size_t end) {
    size_t at = end;
    // The line's own end: LF, CR, or CR then LF.
    if (at < m_bytes.size()) {
        if (m_bytes[at] == 0x0D && at + 1 < m_bytes.size() && m_bytes[at + 1] == 0x0A)
            at += 2;
        else
            at += 1;
    }
    m_afterLineEnd = at;
    while (at < m_bytes.size() && IsLineEnd(m_bytes[at])) ++at;
    m_cursor = at;
}

// A null line or a size of 0 copies nothing but still passes the line, which lets a caller skip
// it. The cursor moves by the line's real end, not by the bytes copied, so a cut line's remainder
// does not come back as the next one.
short MixerTextFile::nextLine(char* line, size_t size) {
    if (!m_open || m_cursor >= m_bytes.size()) return kEnd;
    const size_t end = lineEnd();
    if (line && size > 0) {
        size_t n = 0;
        // The copy also ends at a zero byte inside the line.
        while (m_cursor + n < end && n + 1 < size && m_bytes[m_cursor + n] != 0) {
            line[n] = char(m_bytes[m_cursor + n]);
            ++n;
        }
        line[n] = 0;
    }
    passLine(end);
    return kLine;
}

short MixerTextFile::nextLine(std::string& line) {
    if (!m_open || m_cursor >= m_bytes.size()) return kEnd;
    const size_t end = lineEnd();
    const unsigned char* from = m_bytes.data() + m_cursor;
    // As in the buffer form, a zero byte ends the delivered text while the rest of the line is
    // skipped.
    const void* zero = std::memchr(from, 0, end - m_cursor);
    const size_t length = zero ? size_t(static_cast<const unsigned char*>(zero) - from) : end - m_cursor;
    line.assign(reinterpret_cast<const char*>(from), length);
    passLine(end);
    return kLine;
}

// The cursor goes back to the start even when 1 is answered. The size must be below length to
// leave room for the zero: 10 bytes need a length of at least 11.
short MixerTextFile::getAll(char* buffer, unsigned int length) {
    m_cursor = 0;
    if (!m_open || m_bytes.size() >= length) return 1;
    // As a bounded string copy: up to a zero byte, the rest zero-filled.
    size_t n = 0;
    while (n < m_bytes.size() && m_bytes[n] != 0) {
        buffer[n] = char(m_bytes[n]);
        ++n;
    }
    std::memset(buffer + n, 0, length - n);
    return 0;
}

void MixerTextFile::end() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<unsigned char>().swap(m_bytes);
    m_cursor = 0;
    m_afterLineEnd = 0;
    m_open = false;
}

// With "%d,%d", the text "12, 7" stores 12 and 7 and answers 2, because a conversion skips leading
// white space; "12;7" stops at the comma and answers 1. Values stored before a mismatch stay
// written, so the caller must compare the count.
int MixerScanLine(const char* text, const char* format, std::initializer_list<MixerScanValue> values) {
    const char* s = text;
    const char* f = format;
    auto value = values.begin();
    int stored = 0;
    while (*f) {
        if (std::isspace(static_cast<unsigned char>(*f))) {
            while (std::isspace(static_cast<unsigned char>(*s))) ++s;
            ++f;
            continue;
        }
        if (f[0] == '%' && (f[1] == 'd' || f[1] == 'f')) {
            if (value == values.end()) return stored;
            while (std::isspace(static_cast<unsigned char>(*s))) ++s;
            char* after = nullptr;
            if (f[1] == 'd') {
                // A value of the wrong kind for the conversion ends the scan as a mismatch would,
                // before anything is written through it.
                if (!value->integer) return stored;
                errno = 0;
                long long n = std::strtoll(s, &after, 10);
                if (after == s) return stored;
                // Out-of-range numbers are held, not refused: 3000000000 is stored as 2147483647
                // and counted.
                if (n > INT32_MAX) n = INT32_MAX;
                if (n < INT32_MIN) n = INT32_MIN;
                *value->integer = n;
            } else {
                if (!value->real) return stored;
                // strtof follows the C locale's decimal point and also takes forms such as "inf"
                // and "nan", so a caller that needs a finite number has to check.
                const float x = std::strtof(s, &after);
                if (after == s) return stored;
                *value->real = x;
            }
            s = after;
            ++value;
            ++stored;
            f += 2;
            continue;
        }
        // The end of the text also stops here, since its zero differs from any format character
        // left. A '%' before a letter other than d or f is matched as itself.
        if (*s != *f) return stored;
        ++s;
        ++f;
    }
    return stored;
}
