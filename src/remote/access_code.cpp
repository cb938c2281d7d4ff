/*
 * Makes, stores, reads and compares the access code, which lives as one line in a file under the
 * user's configuration folder. Loading returns the stored code, or makes and writes a new one when
 * the file does not exist. New and chosen codes reach the disk through the same write-then-rename
 * step. Failure comes back as an empty string or false, and the functions that take an error
 * string put the reason there.
 */
#include "remote/access_code.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zantiq::Orvella::Remote {

namespace {

// Loops because getrandom may deliver fewer bytes than asked or be interrupted by a signal; on
// false the buffer may be partly filled.
bool fillRandom(unsigned char* bytes, size_t count) {
    size_t got = 0;
    while (got < count) {
        ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// Accepts bytes 0x21 to 0x7e only. The unsigned char keeps bytes from 0x80 up from turning
// negative and passing as small values.
bool validCode(const std::string& code) {
    if (code.empty() || code.size() > kMaxAccessCode) return false;
    for (unsigned char c : code)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

// Writes a temporary file beside the target, syncs it and renames it over the path, so a reader
// finds either the old code or the whole new one. The path needs a slash, as what precedes the
// last one is the folder.
bool writeCodeFile(const std::string& path, const std::string& code, std::string& error) {
    if (!make_private_folder(path.substr(0, path.rfind('/')), error)) return false;
    std::string temporary = path + ".new";
    // A leftover from an interrupted run would make O_EXCL fail.
    unlink(temporary.c_str());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    std::string line = code + "\n";
    bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even after a failed
    // write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool make_private_folder(const std::string& folder, std::string& error) {
    // Each missing folder on the way, the user's alone (a fresh user has no
    // configuration folder yet); one that is there is left as it is.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        // For "/home/u/.config" the parts are "/home", "/home/u" and, once find returns npos, the
        // whole path.
        const std::string part = folder.substr(0, at);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
        if (at == std::string::npos) return true;
    }
}

std::string access_code_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative value is passed over in favour of HOME, so the result never depends on the
    // working directory.
    if (config && *config == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/orvella/remote-access-code";
}

std::string random_access_code() {
    static const char kAlphabet[] = "23456789abcdefghjkmnpqrstuvwxyz"; // 31 characters
    std::string code;
    // Bytes from 248 up are dropped, so a round may yield fewer than 16 characters. Byte 40 gives
    // index 9, "b".
    while (code.size() < kAccessCodeLength) {
        unsigned char bytes[16];
        if (!fillRandom(bytes, sizeof bytes)) return {};
        for (unsigned char b : bytes)
            if (b < 248 && code.size() < kAccessCodeLength) code += kAlphabet[b % 31]; // 248 = 8 * 31: no bias
    }
    return code;
}

std::string random_session_id() {
    unsigned char bytes[16];
    if (!fillRandom(bytes, sizeof bytes)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

// Runs over the longer length without an early exit, so the time taken does not show where the
// first difference lies. Two empty strings do not match, so a code that failed to load admits
// nothing.
bool same_code(const std::string& a, const std::string& b) {
    size_t longest = a.size() > b.size() ? a.size() : b.size();
    // Without the length bit, a code followed by zero bytes would equal the shorter one, since
    // missing positions read as 0.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < longest; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0 && !a.empty();
}

std::string renew_access_code(const std::string& path, std::string& error) {
    std::string code = random_access_code();
    if (code.empty()) {
        error = "the system's random generator failed";
        return {};
    }
    if (!writeCodeFile(path, code, error)) return {};
    return code;
}

bool set_access_code(const std::string& path, const std::string& code, std::string& error) {
    // The minimum length binds chosen codes only; loading checks with validCode alone.
    if (code.size() < kMinChosenAccessCode || !validCode(code)) {
        error = "an access code is " + std::to_string(kMinChosenAccessCode) + " to " + std::to_string(kMaxAccessCode) +
                " letters, digits or signs, without spaces";
        return false;
    }
    if (path.empty()) {
        error = "no configuration folder for the access code";
        return false;
    }
    return writeCodeFile(path, code, error);
}

std::string load_or_make_access_code(const std::string& path, std::string& error) {
    error.clear();
    if (path.empty()) {
        error = "no configuration folder for the access code";
        return {};
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Only a missing file leads to a new code; any other failure, such as a symbolic link
        // refused by O_NOFOLLOW, leaves what is there untouched.
        if (errno != ENOENT) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return {};
        }
        return renew_access_code(path, error);
    }
    struct stat info {};
    // Checks the open descriptor, not the path, so the file examined is the one read. Mode 0600
    // passes; 0644 leaves 044 and is refused.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        close(fd);
        error = path + " must be a file only its owner may read";
        return {};
    }
    // Two spare bytes hold a line ending after the longest code, and let an overlong code show up
    // as too long.
    char buffer[kMaxAccessCode + 2] = {};
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    std::string code(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.pop_back();
    if (!validCode(code)) {
        error = path + " holds no valid access code";
        return {};
    }
    return code;
}

} // namespace Zantiq::Orvella::Remote
