#include "app/shell_callbacks.h"
#include "app/tool_services.h"
#include "app/resize_script.h"
#include "resample/rotate_document.h"

#include "app/missing_services.h"
#include "app/ux_bridge.h"
#include "picture/canvas.h"
#include "rip/orvella_rip.h"
#include "selection/frisket_backup.h"
#include "rip/rip_host.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "utility/queues.h"

#include <cstring>
#include <string>

namespace {

constexpr short kChangeFileToken = 59;
constexpr short kChangeFileListLabel = 93;

// Reads the recorded name (a length-prefixed string) into name; false for a
// damaged token, whose length would not fit a name.
bool readRecordedName(session_channel* channel, token_header* header, unsigned char (&name)[512]) {
    if (!header || header->length < 8 || header->length - 8 > sizeof name) return false;
    return session_get_pstring(channel, header, name) == 0;
}

std::string nameText(const unsigned char* name) {
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The document's file name as set when it was saved or opened.
std::string fileNameOf(const canvas* document) {
    const char* name = document->file_name.GetUTF8();
    return name ? std::string(name) : std::string();
}

// The raster store shows its errors and converts its paths through the shell.
class ShellRipHost : public IRipShellHost {
public:
    void ReportRipError(short code) override { ReportError(code); }
    void GivenFSRefReturnUnicodeChar(FSRef& file, char* buffer) override { ::GivenFSRefReturnUnicodeChar(file, buffer); }
};

} // namespace

namespace Zantiq::Orvella::App {

void InstallShellCallbacks() {
    static ShellRipHost ripHost;
    RipShellHost::set(&ripHost);
    attach_script_handler("proc_change_file", &proc_change_file);
    InstallResizeImageScript();
    resample::attach_rotate_script_handlers();
    InstallToolServices();
}

} // namespace Zantiq::Orvella::App

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

void ReportError(short code) {
    const std::string key = "Str#|1_" + std::to_string(code);
    if (UXBridge::sInstance == nullptr) {
        Missing<IShellReporter>().report("raster store error " + std::to_string(code));
        return;
    }
    Gantry<Framework::IMessageBox>()->keyed(key, 1);
}

void GivenFSRefReturnUnicodeChar(FSRef& file, char* buffer) {
    if (buffer == nullptr) return;
    const OSStatus status =
        FSRefMakePath(&file, reinterpret_cast<UInt8*>(buffer), kRasterStorePathBufferSize);
    if (status == noErr) return;
    buffer[0] = '\0';
    if (status == pathTooLongErr)
        Missing<IShellReporter>().report("a path of the picture's tile store is longer than " +
                                         std::to_string(kRasterStorePathBufferSize - 1) + " bytes");
}

bool RIP_init() {
    return IRIP::init();
}

bool proc_change_file(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        unsigned char name[257] = {};
        if (!input_qstring(text, name) || !assure_eol(text)) return false;
        rec_pascal_string_direct(channel, kChangeFileToken, name);
        return true;
    }
    case kRequestWrite: {
        unsigned char name[512] = {};
        if (!readRecordedName(channel, header, name)) return false;
        const std::string line = "change_file \"" + nameText(name) + "\"\n";
        script_output(line.c_str());
        return true;
    }
    case kRequestReplay: {
        unsigned char name[512] = {};
        if (!readRecordedName(channel, header, name)) return false;
        const std::string wanted = nameText(name);
        IOpenDocuments& open = Missing<IOpenDocuments>();
        for (canvas* document : open.documents()) {
            if (document == nullptr || fileNameOf(document) != wanted) continue;
            open.makeCurrent(document);
            break;
        }
        rec_pascal_string(kChangeFileToken, name);
        return true;
    }
    case kRequestList: {
        if (!header || header->length < 8) return false;
        const int offset = get_session_offset(channel);
        unsigned char name[512] = {};
        if (!readRecordedName(channel, header, name)) return false;
        add_sl_pascal_string(kChangeFileListLabel, offset, short(get_session_offset(channel) - offset));
        return true;
    }
    default:
        return true;
    }
}

bool can_reselect() {
    canvas* document = canvas::GetCanvasMainBuffer();
    if (document == nullptr) return false;
    if (document->selection_backup) return document->selection_backup->can_reselect();
    return !emptyqueue(&document->frisket_queue) || document->selection_visible;
}

bool AppHandleSpecialKey(char, bool, bool, bool, bool) {
    return false;
}
