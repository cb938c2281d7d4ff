/*
 * Keeps the document types in one vector and finds them by number, code, name ending or content;
 * the native RIFF type is wired up here too. Lookups scan in order of registration and the first
 * match wins, so the order of adding matters where endings or sniffers overlap. They return
 * pointers into that vector, which a later add or remove can leave dangling.
 */
#include "fileio/file_types.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <istream>

#include "fileio/file_progress.h"
#include "fileio/riff_container.h"
#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "platform/services/app_services.h"

namespace Zantiq::Orvella::FileIO {

namespace {

std::string lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which the
    // bytes of a UTF-8 name can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The name of a file as the progress report shows it.
std::wstring shownName(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    TKvoStringUTF8 name;
    name.FromUTF8(path.substr(path.find_last_of('/') + 1).c_str());
    return static_cast<std::wstring>(name);
}

ReadOutcome readNative(const std::string& path, std::istream& stream, long length, const ReadRequest& request) {
    FileProgress progress(L"Opening " + shownName(path));
    // Must follow the construction of the report: setTotal acts on the thread's innermost one, and
    // would otherwise reset an outer report or do nothing.
    FileProgress::setTotal(double(length));
    TKvoStringUTF8 name;
    name.FromUTF8(path.c_str());
    RiffReadOptions options;
    options.with_resources = request.with_resources;
    options.strip_mask = request.strip_mask;
    // What the edition offers of layers.
    options.layer_groups = _AppServices()->FeatureEnabled("LayerGroups");
    options.no_special_layers = _AppServices()->FeatureEnabled("NoSpecialLayers");
    RiffReadResult r = open_RIFF(stream, length, name, options);
    return {r.document, r.has_selection, r.error, std::move(r.warnings)};
}

bool writeNative(Picture::canvas* document, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "it cannot be opened for writing";
        return false;
    }
    RiffWriteOptions options;
    options.with_preview = true;
    if (!write_RIFF(out, document, options, error)) return false;
    // Closing flushes the last buffered bytes, so a full disk may show only now; left to the
    // destructor, that failure would go unnoticed.
    out.close();
    if (!out) {
        error = "it could not be written whole (is the disk full?)";
        return false;
    }
    return true;
}

} // namespace

void FileTypes::add(FileType type) {
    // Keeps numbers unique; a replaced type moves to the end of the search order.
    remove(type.number);
    mTypes.push_back(std::move(type));
}

void FileTypes::remove(int16_t number) {
    mTypes.erase(std::remove_if(mTypes.begin(), mTypes.end(), [&](const FileType& t) { return t.number == number; }),
                 mTypes.end());
}

const FileType* FileTypes::by_number(int16_t number) const {
    for (const FileType& t : mTypes)
        if (t.number == number) return &t;
    return nullptr;
}

const FileType* FileTypes::by_code(uint32_t code) const {
    for (const FileType& t : mTypes)
        if (t.code == code) return &t;
    return nullptr;
}

const FileType* FileTypes::by_name(const std::string& path) const {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot in a folder name is no ending: in "/tmp/a.b/pic" the last dot (6) comes before the
    // last slash (8), so nothing matches.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    const std::string ending = lower(path.substr(dot + 1));
    for (const FileType& t : mTypes)
        for (const std::string& e : t.endings)
            if (lower(e) == ending) return &t;
    return nullptr;
}

const FileType* FileTypes::by_content(const unsigned char* head, size_t size) const {
    // The null test comes first because calling an empty std::function throws.
    for (const FileType& t : mTypes)
        if (t.sniff && t.sniff(head, size)) return &t;
    return nullptr;
}

FileType native_file_type() {
    // Its code and the endings its panels show (without their dots) are its
    // row's in the table of file types.
    const Utility::FileTypeRow& row = *Utility::FileTypeOfNumber(kNativeFileType);
    FileType t;
    t.code = Utility::FileTypeCode(row);
    t.number = kNativeFileType;
    t.name = "native document";
    // Drops the leading dot, since by_name compares only what follows it.
    for (const std::string& ending : Utility::FileTypeEndingList(row, true)) t.endings.push_back(ending.substr(1));
    t.sniff = looks_like_RIFF;
    t.read = readNative;
    t.write = writeNative;
    return t;
}

FileTypes& file_types() {
    // Built on the first call, so foreign formats always register after the native type.
    static FileTypes registry = [] {
        FileTypes types;
        types.add(native_file_type());
        return types;
    }();
    return registry;
}

} // namespace Zantiq::Orvella::FileIO
