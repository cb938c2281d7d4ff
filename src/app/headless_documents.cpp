#include "app/headless_documents.h"

#include "app/missing_services.h"
#include "app/startup.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/session.h"
#include "script/stroke_playback.h"
#include "script/vocabulary.h"
#include "utility/queues.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zantiq::Orvella::App {
namespace {

// The document the script steps paint on: the current one.
class CurrentDocumentHost : public Script::IPlaybackHost {
public:
    canvas* ActiveDocument() override { return canvas::GetCanvasMainBuffer(); }
};

struct HeadlessPlayback {
    StrokeTokenPlayer player;
    CurrentDocumentHost host;
};
std::unique_ptr<HeadlessPlayback> gPlayback;

constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kBlackPaint = 0x00000000u;

void report(const std::string& message) {
    Missing<IShellReporter>().report(message);
}

// The brush a new document paints with until the brush palettes exist: a
// round brush of radius 4 in black.
void setUpDefaultBrush() {
    glbOrvella.bdef.profile = 2;
    glbOrvella.bdef.radius = 4.0f;
    glbOrvella.bdef.advance = 0.25f;
    glbOrvella.bdef.min_advance = 1.0f;
    glbOrvella.bdef.pen_type = 2;
    set_brush_state_cur_color(kBlackPaint);
    set_pen_type();
    build_brush(nullptr, nullptr);
}

bool readFile(const std::string& path, std::string& text, long limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > limit) return false;
    in.seekg(0);
    text.resize(std::size_t(size));
    return size == 0 || bool(in.read(text.data(), size));
}

} // namespace

bool InstallHeadlessPlayback() {
    if (gPlayback) return true;
    if (!initialize_scripts()) return false;
    gPlayback = std::make_unique<HeadlessPlayback>();
    Script::RegisterStrokePlayer(&gPlayback->player);
    Script::RegisterPlaybackHost(&gPlayback->host);
    return true;
}

void RemoveHeadlessPlayback() {
    if (!gPlayback) return;
    while (global_pbs) playback_stop(true);
    Script::RegisterPlaybackHost(nullptr);
    Script::RegisterStrokePlayer(nullptr);
    gPlayback.reset();
    terminate_script_tables();
}

canvas* NewHeadlessDocument(short width, short height, const std::string& name) {
    if (width <= 0 || height <= 0) {
        report("a new document needs a width and a height above 0");
        return nullptr;
    }
    TKvoStringUTF8 title;
    title.FromUTF8(name.empty() ? Missing<IDocumentWindowOpener>().newDocumentName().c_str() : name.c_str());
    canvas* document = make_picture(height, width, title, kWhite, false, false);
    if (document == nullptr) {
        report("the new document could not be made");
        return nullptr;
    }
    canvas::SetCanvasMainBuffer(document);
    TrackDocument(document);
    setUpDefaultBrush();
    Missing<IDocumentWindowOpener>().openWindow(document);
    return document;
}

void CloseHeadlessDocument(canvas* document) {
    if (document == nullptr) return;
    UntrackDocument(document);
    if (Missing<IDocumentWindowOpener>().closeWindow(document)) return;
    if (canvas::GetCanvasMainBuffer() == document) canvas::SetCanvasMainBuffer(nullptr);
    document->dispose_undo_redo();
    dispose_picture(document);
}

int HistoryLength(canvas* document) {
    if (document == nullptr) return 0;
    return countqueue(document->get_undo_stack()) + countqueue(document->get_redo_stack());
}

void NoteChanges(canvas* document, int before) {
    if (document && HistoryLength(document) != before) document->changes = true;
}

bool PlayScriptFile(const std::string& path) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) {
        report("not started yet: the script " + path + " is not played");
        return false;
    }
    if (!gPlayback && !InstallHeadlessPlayback()) {
        report("scripts cannot be played: the script tables could not be made");
        return false;
    }
    std::string text;
    if (!readFile(path, text, kMostScriptTextBytes)) {
        report("the script " + path + " cannot be read (larger than " +
               std::to_string(kMostScriptTextBytes >> 20) + " MB, or unreadable)");
        return false;
    }
    if (canvas::GetCanvasMainBuffer() == nullptr && NewHeadlessDocument() == nullptr) return false;

    session_channel* channel = token_start(1, 2);
    if (channel == nullptr) {
        report("no memory for the script " + path);
        return false;
    }
    std::FILE* stream = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "rb");
    bool read = false;
    if (stream) {
        read = text_stream_to_session(channel, stream, long(text.size()));
        std::fclose(stream);
    }
    token_end(channel);
    std::vector<unsigned char> bytes;
    if (read) {
        const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
        bytes.assign(start, start + channel->capacity);
    }
    session_dispose(channel);
    if (!read) {
        report("the script " + path + " is not a script text");
        return false;
    }
    // Painting leaves undo steps; a painted document has changes to keep.
    canvas* document = canvas::GetCanvasMainBuffer();
    const int history = HistoryLength(document);
    const bool played = playback_session(bytes.data(), bytes.size(), path, false);
    NoteChanges(document, history);
    if (!played) {
        report("the script " + path + " stopped before its end");
        return false;
    }
    return true;
}

namespace {

bool endsWith(const std::string& text, const char* ending) {
    const std::size_t n = std::strlen(ending);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != ending[i]) return false;
    return true;
}

// The first bytes of a PNG or a JPEG picture.
bool startsAsPicture(const unsigned char* head, std::size_t size) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::equal(head, head + 8, png)) return true;
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

} // namespace

PictureFormat PictureFormatOf(const std::string& path) {
    if (endsWith(path, ".png")) return PictureFormat::PNG;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return PictureFormat::JPEG;
    return PictureFormat::None;
}

std::string SaveNameProblem(const std::string& path) {
    if (PictureFormatOf(path) != PictureFormat::None) return {};
    return "cannot save as " + path + ": the name must end in .png, .jpg or .jpeg";
}

FileKind KindOfFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing
                                                                                     : FileKind::Unreadable;
    // Only regular files: opening a pipe or a device could wait for ever.
    if (!S_ISREG(info.st_mode)) return FileKind::Unreadable;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return FileKind::Unreadable;
    unsigned char head[8] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got < 0) return FileKind::Unreadable;
    if (got == 0) return FileKind::Empty;
    if (startsAsPicture(head, std::size_t(got))) return FileKind::Picture;
    return PictureFormatOf(path) != PictureFormat::None ? FileKind::NotAPicture : FileKind::Script;
}

std::string FileKindProblem(const std::string& path, FileKind kind) {
    switch (kind) {
    case FileKind::Missing:
        return path + " does not exist";
    case FileKind::Unreadable: {
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return path + " is not a regular file";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const std::string reason = fd < 0 ? std::strerror(errno) : "read error";
        if (fd >= 0) ::close(fd);
        return path + " cannot be read: " + reason;
    }
    case FileKind::Empty:
        return path + " is empty: neither a picture nor a script";
    case FileKind::NotAPicture:
        return path + " is named as a picture but holds no PNG or JPEG picture";
    case FileKind::Picture:
    case FileKind::Script:
        break;
    }
    return {};
}

bool OpenPictureFile(const std::string& path) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) {
        report("not started yet: " + path + " is not opened");
        return false;
    }
    Utility::ImageBuffer image;
    if (!image.fromFile(TKvoStringUTF8(path)) || image.width == 0 || image.height == 0) {
        report("the picture " + path + " cannot be read");
        return false;
    }
    if (image.width > 32000 || image.height > 32000) {
        report("the picture " + path + " is too large for a document");
        return false;
    }
    std::shared_ptr<unsigned int> argb = image.getARGBPixels();
    if (!argb) {
        report("no memory for the picture " + path);
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    canvas* document = NewHeadlessDocument(short(image.width), short(image.height),
                                           slash == std::string::npos ? path : path.substr(slash + 1));
    if (document == nullptr) return false;
    std::vector<unsigned int> row(image.width);
    for (unsigned long y = 0; y < image.height; ++y) {
        const unsigned int* source = argb.get() + y * image.width;
        for (unsigned long x = 0; x < image.width; ++x) row[x] = source[x] & 0x00FFFFFFu;
        if (!tile_store::put_row(document->pixel_db.get(), int(y), 0, int(image.width), row.data())) {
            report("no memory for the picture " + path);
            CloseHeadlessDocument(document);
            return false;
        }
    }
    return true;
}

bool SaveDocumentPicture(canvas* document, const std::string& path) {
    if (document == nullptr) {
        report("no document to save as " + path);
        return false;
    }
    const PictureFormat format = PictureFormatOf(path);
    if (format == PictureFormat::None) {
        report(SaveNameProblem(path));
        return false;
    }
    const int width = document->width, height = document->height;
    std::vector<unsigned int> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        if (!tile_store::get_row(document->pixel_db.get(), y, 0, width, pixels.data() + std::size_t(y) * width)) {
            report("the document's pixels cannot be read for " + path);
            return false;
        }
    }
    // The document's words carry its mask in the top byte; the picture is
    // opaque.
    Utility::ImageBuffer image;
    image.fromRawPixels(unsigned(width), unsigned(height), pixels.data(), 0xFF000000u);
    const bool saved =
        format == PictureFormat::PNG ? image.saveToPNG(TKvoStringUTF8(path)) : image.saveToJPG(TKvoStringUTF8(path));
    if (!saved) {
        report("the document cannot be saved as " + path);
        return false;
    }
    document->changes = false;
    return true;
}

} // namespace Zantiq::Orvella::App

namespace Zantiq::Orvella::App {

namespace {
int gFailedOpens = 0;
} // namespace

int FailedOpens() {
    return gFailedOpens;
}

bool IFileOpener::auto_open_file(const std::string& path, bool print, bool, bool* firstDocument) {
    if (print) {
        report("printing is not available: " + path + " is not printed");
        ++gFailedOpens;
        return false;
    }
    const FileKind kind = KindOfFile(path);
    bool opened = false;
    if (kind == FileKind::Picture)
        opened = OpenPictureFile(path);
    else if (kind == FileKind::Script)
        opened = PlayScriptFile(path);
    else
        report(FileKindProblem(path, kind));
    if (opened && firstDocument) *firstDocument = false;
    if (!opened) ++gFailedOpens;
    return opened;
}

} // namespace Zantiq::Orvella::App
