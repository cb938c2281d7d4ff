/*
 * Answers the calls that lower layers make into the shell. InstallShellCallbacks hands the raster
 * store a host object that forwards to ReportError and GivenFSRefReturnUnicodeChar, and ties the
 * "change_file" line to proc_change_file. The start-up step for document formats runs it before
 * the native format starts. Replay reads a name from the token, looks it up among the open
 * documents and then puts the same line out again.
 */
#include "app/shell_callbacks.h"
#include "app/shell_parts.h"
#include "app/tool_services.h"
#include "app/resize_script.h"
#include "resample/rotate_document.h"

#include "app/missing_services.h"
#include "app/ux_bridge.h"
#include "picture/canvas.h"
#include "rip/orvella_rip.h"
#include "rip/rip_host.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/frisket_backup.h"
#include "utility/queues.h"

#include <cstring>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr short kChangeFileToken = kChangeFileScriptLine.token;
constexpr short kChangeFileListLabel = 93;

// "change_file NAME": the open document of that file name becomes current.
// The token's whole body is the name (a length-prefixed string); a body
// longer than 512 bytes is damaged.
struct ChangeFileLine {
    std::string name;
};

// The lambda sets the two flags before the descriptor becomes const. HandleToken reads with this
// object and PutToken writes with it, so both follow one layout.
const Zantiq::Orvella::Script::TokenDescriptor<ChangeFileLine> kChangeFileLine = [] {
    namespace S = Zantiq::Orvella::Script;
    S::TokenField<ChangeFileLine> name{"", &ChangeFileLine::name, {0, 255}, {0, 512}, "%d",
                                       S::PascalString(kChangeFileListLabel)};
    name.fills_token = true;
    S::TokenDescriptor<ChangeFileLine> d{kChangeFileToken, "change_file", {name}};
    d.lists_read = true;
    return d;
}();

// The document's file name as set when it was saved or opened.
std::string fileNameOf(const Picture::canvas* document) {
    const char* name = document->file_name.GetUTF8();
    // A std::string cannot be built from a null pointer, so a document without a name gives an
    // empty string.
    return name ? std::string(name) : std::string();
}

// The raster store shows its errors and converts its paths through the shell.
class ShellRipHost : public RIP::IRipShellHost {
public:
    void ReportRipError(short code) override { ReportError(code); }
    // The leading :: picks the free function; without it this member would call itself without
    // end.
    void GivenFSRefReturnUnicodeChar(FSRef& file, char* buffer) override { ::GivenFSRefReturnUnicodeChar(file, buffer); }
};

} // namespace

namespace Zantiq::Orvella::App {

void InstallShellCallbacks() {
    // The host is registered by address, so it is kept in the shell's parts, which live as long as
    // the process.
    RIP::RipShellHost::set(&TheShellParts().held<ShellRipHost>());
    attach_script_handler("proc_change_file", &proc_change_file);
    InstallResizeImageScript();
    Resample::attach_rotate_script_handlers();
    InstallToolServices();
}

} // namespace Zantiq::Orvella::App

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

void ReportError(short code) {
    const std::string key = "Str#|1_" + std::to_string(code);
    // Without the bridge there is no message box to ask for, so code 5 goes to the shell's
    // reporter as "raster store error 5" instead of showing the text keyed "Str#|1_5".
    if (UXBridge::sInstance == nullptr) {
        Registered<IShellReporter>::get().report("raster store error " + std::to_string(code));
        return;
    }
    Gantry<Framework::IMessageBox>()->keyed(key, 1);
}

// No size is passed in, so the caller's buffer must hold the full 2048 bytes: at most 2047 of path
// and the closing NUL.
void GivenFSRefReturnUnicodeChar(FSRef& file, char* buffer) {
    if (buffer == nullptr) return;
    const OSStatus status =
        FSRefMakePath(&file, reinterpret_cast<UInt8*>(buffer), kRasterStorePathBufferSize);
    if (status == noErr) return;
    // Every failure leaves an empty string, but only a path that is too long is also reported.
    buffer[0] = '\0';
    if (status == pathTooLongErr)
        Registered<IShellReporter>::get().report(
            "a path of the picture's tile store is longer than " +
            std::to_string(kRasterStorePathBufferSize - 1) + " bytes");
}

bool RIP_init() {
    return RIP::IRIP::init();
}

bool proc_change_file(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kChangeFileLine,
        [](const ChangeFileLine& line) {
            IOpenDocuments& open = Registered<IOpenDocuments>::get();
            for (Picture::canvas* document : open.documents()) {
                // The first match wins when two open documents share a name. With no match the
                // current document stays, and the line is still put out below.
                if (document == nullptr || fileNameOf(document) != line.name) continue;
                open.makeCurrent(document);
                break;
            }
            Script::PutToken(kChangeFileLine, nullptr, line);
            return true;
        },
        request, channel, header, text);
}

bool can_reselect() {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return false;
    // A backup, when there is one, decides alone; the queue and the visible flag count only
    // without it.
    if (document->selection_backup) return document->selection_backup->can_reselect();
    return !emptyqueue(&document->frisket_queue) || document->selection_visible;
}

bool AppHandleSpecialKey(char, bool, bool, bool, bool) {
    return false;
}
