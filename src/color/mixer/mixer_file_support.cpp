// The mixer files' shared helpers: paths, the replacing writer, texts and
// error messages.
#include "color/mixer/mixer_file_support.h"

#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "utility/fileutils.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Zantiq::Orvella::Color::MixerFiles {

// Moves text between the program's string class and std::string, and builds the mixer's file
// writing and messages on that. WriteReplacing hands an open file to the caller's callback and
// returns any failure as text, which callers can pass to ReportError as its detail. Default file
// names are looked up through IndexText on each call.
std::string Utf8(const TKvoStringUTF8& text) {
    const char* s = text.GetUTF8();
    return s ? std::string(s) : std::string();
}

TKvoStringUTF8 FromUtf8(const std::string& text) {
    TKvoStringUTF8 out;
    out.FromUTF8(text.c_str());
    return out;
}

bool WriteReplacing(const std::string& path, unsigned int type, const std::function<bool(FILE*)>& body,
                    std::string& reason) {
    if (path.empty()) {
        reason = "no file name was given";
        return false;
    }
    // Beside the target, so the rename normally stays within one file system.
    const std::string temporary = path + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        reason = path + " cannot be written: " + std::strerror(errno);
        return false;
    }
    bool ok = body(file);
    int error = ok ? 0 : errno;
    // Flushing comes before fsync, which syncs only what has left stdio's buffer; both precede the
    // rename.
    if (ok && std::fflush(file) != 0) ok = false, error = errno;
    if (ok && ::fsync(fileno(file)) != 0) ok = false, error = errno;
    // Closes even after a failure, but keeps the first error.
    if (std::fclose(file) != 0 && ok) ok = false, error = errno;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
        std::remove(temporary.c_str());
        // EIO stands in when errno was zero, so the reason never reads as success.
        reason = path + " could not be written completely: " + std::strerror(error ? error : EIO);
        return false;
    }
    // The Finder codes are a label only; a file system that keeps none
    // loses nothing.
    (void)Utility::SetCreatorAndFiletype(FromUtf8(path), kCreator, type);
    return true;
}

TKvoStringUTF8 IndexText(short list, short index) {
    TKvoStringUTF8 text;
    if (!GetIndexString(text, list, index)) text.Empty();
    return text;
}

TKvoStringUTF8 DefaultColoursFileName() { return IndexText(3, 69); }
TKvoStringUTF8 DefaultPadFileName() { return IndexText(3, 71); }

void ReportError(const wchar_t* key, const std::string& detail) {
    std::wstring text = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Error Messages", key);
    const std::wstring with = utf8_to_w(detail);
    // Searching resumes after the inserted text, so a detail containing "{1}" cannot loop forever.
    for (size_t at = text.find(L"{1}"); at != std::wstring::npos; at = text.find(L"{1}", at + with.size()))
        text.replace(at, 3, with);
    error(w_to_utf8(text).c_str());
}

} // namespace Zantiq::Orvella::Color::MixerFiles
