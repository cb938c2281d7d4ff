// Script library commands and the headless halves of their dialogs.
#include "platform/core/registered.h"
#include "script/script_commands.h"
#include "script/script_steps.h"
#include "script/script_controls.h"

#include "databinding/data_source.h"
#include "platform/core/date_time.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "platform/strings/string_table.h"
#include "utility/fileutils.h"
#include "script/playback.h"
#include "script/pascal_text.h"
#include "script/script_in.h"
#include "content/types/legacy_script_converter.h"
#include "content/types/script_item.h"
#include "script/script_out.h"
#include "script/session.h"

#include <cstring>
#include <memory>

namespace Utility = Zantiq::Orvella::Utility;

using Zantiq::Orvella::Content::ScriptItemLibrary;
using Zantiq::Orvella::DataBinding::DataSource;
namespace store = Zantiq::Orvella::Content::ScriptStore;

namespace Zantiq::Orvella::Script {
// Carries out the script library's commands: playing, describing, renaming, deleting, importing
// and exporting scripts, and converting old libraries. Modal dialogs and file choosers are reached
// through the registered command host, so the code here prepares their values and acts on the
// answers. Playing, renaming and exporting work on the store's current script number, where -1
// stands for none. Names are UTF-8 in the store and wide strings in dialogs, and are cut to a
// length byte and at most 31 bytes before they are looked up or stored. Dialog values travel
// through named data sources, which have to exist while the dialog runs.
IScriptCommandHost& ScriptCommandHost() { return Registered<IScriptCommandHost>::get(); }
void IScriptCommandHost::SessionBegin() { session_begin(); }
void IScriptCommandHost::CaptureThumbnail(short script) {
    // A number without a script is ignored, and a failed capture is not reported, so callers
    // cannot rely on a thumbnail being there.
    if (Zantiq::Orvella::Content::Script* item = Zantiq::Orvella::Content::ScriptStore::GetItemByScriptNo(script))
        (void)item->CaptureThumbnail();
}
} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::ScriptCommandHost;

namespace {

std::wstring wide(const std::string& utf8) {
    TKvoStringUTF8 t;
    t.FromUTF8(utf8.c_str());
    return static_cast<std::wstring>(t);
}

std::string utf8(const std::wstring& w) { return TKvoStringUTF8(w).GetUTF8(); }

std::wstring untitled() {
    std::wstring s;
    GetIndexString(s, 1, 6);
    return s;
}

// A name as the library keeps it: a length byte and at most 31 bytes.
void toPascal(const std::wstring& name, unsigned char* out) {
    // The buffer must hold 32 bytes, the length and up to 31 of text. No terminator is written, so
    // readers have to go by the length byte.
    std::string s = utf8(name);
    if (s.size() > 31) s.resize(31);
    out[0] = uint8_t(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

std::wstring displayName(short number) {
    const std::string name = store::GetScriptName(number);
    // No script, a number the library does not know and an empty name all show as the untitled
    // text, so dialogs have something to display.
    if (number < 0 || !store::GetItemByScriptNo(number) || name.empty()) return untitled();
    return wide(name);
}

// The library's script named so, -1 when none (or no current library).
short namedScript(const unsigned char* name) {
    ScriptItemLibrary* library = ScriptItemLibrary::Current();
    // The name is cut to 31 bytes as stored names are; a longer one could otherwise never match
    // its own stored form.
    return library ? store::LookupNamedScript(*library, Zantiq::Orvella::Script::fromPascal(name).substr(0, 31)) : short(-1);
}

} // namespace

short slib_dialog() { return store::Current(); }

void do_playback_script() {
    const short number = slib_dialog();
    if (number == -1) return;
    auto& host = Zantiq::Orvella::Script::PlaybackHost();
    if (host.ActiveDocument()) host.RestoreSymmetry();
    playback_stop(true);
    // The menus enter their modal state before playback is set up, so a failed playback_init has
    // to switch them back below.
    host.ModalMenuState(true);
    if (playback_init(number, 1))
        ScriptCommandHost().SessionBegin();
    else
        host.ModalMenuState(false);
}

void bundled_session_file() {
    if (script_sessions().session_storage_type != 0) return;
    if (store::GetNumberScripts() == 0) return;
    // With one script there is nothing to choose; with more, the current one.
    short number = store::GetNumberScripts() >= 2 ? store::Current() : store::GetNthItem(0)->GetScriptNo(false);
    // This matters with two or more scripts when none is current; a lone script is taken whether
    // it is current or not.
    if (number == -1) return;
    Zantiq::Orvella::Script::PlaybackHost().ModalMenuState(true);
    if (playback_init(number, 1))
        ScriptCommandHost().SessionBegin();
    else
        ScriptCommandHost().MenuUpdate();
}

long get_session_size(short script) {
    // A size is looked up only for storage type 0; for other types the answer is 0, which does not
    // mean an empty script.
    if (script_sessions().session_storage_type != 0) return 0;
    return store::GetScriptSize(script);
}

bool get_session_info() {
    const short number = slib_dialog();
    const std::wstring name = displayName(number);
    unsigned char stored[256] = {};
    session_channel* c = session_init(script_sessions().session_storage_type, number, 1, stored);
    if (!c) return false;
    std::string artist;
    DateTimeRec started{};
    bool haveArtist = false, haveTime = false;
    // Only the first six tokens are searched for the artist and the start time, so a long script
    // is not read through.
    for (int i = 0; i < 6; ++i) {
        token_header h;
        if (session_get_header(c, &h) != 0) break;
        // The token length includes its 8-byte header, so at most 256 bytes of payload are
        // accepted: a length byte and 255 characters. That fits the 257-byte buffer and leaves a
        // zero at its end.
        if (h.token == 13 && h.length >= 8 && h.length - 8 <= 256) {
            unsigned char s[257] = {};
            if (session_get_pstring(c, &h, s) != 0) break;
            artist.assign(reinterpret_cast<char*>(s + 1), s[0]);
            haveArtist = true;
        } else if (h.token == 11 && h.length == 22) {
            // The length of 22 checked above is the 8-byte header plus these 14 bytes of date
            // record.
            if (session_get_bytes(c, reinterpret_cast<char*>(&started), 14, 1) != 0) break;
            haveTime = true;
        } else {
            // The payload must be passed over too, or the next header would be read from the
            // middle of this token.
            skip_token(c, &h);
        }
    }
    session_dispose(c);
    // Both values are required: if either was not found, no dialog appears and the caller gets
    // false. The channel is already released by then.
    if (!haveArtist || !haveTime) return false;

    using Zantiq::Orvella::Platform::DateTime;
    unsigned int seconds = 0;
    DateTime::DateToSeconds(&started, &seconds);
    unsigned char date[256] = {}, time[256] = {};
    DateTime::DateString(int(seconds), 0, date, nullptr);
    DateTime::TimeString(int(seconds), 0, time, nullptr);
    // Both buffers are length-prefixed, so the text starts at index 1 and byte 0 gives its size.
    const std::string when = std::string(reinterpret_cast<char*>(date + 1), date[0]) + "  " +
                             std::string(reinterpret_cast<char*>(time + 1), time[0]);
    // These four sources stay in scope until the modal dialog below has returned, as it finds its
    // values by their names.
    DataSource<std::wstring> nameSource("Script-Infor-Dialog-Script-Name", L"", false);
    DataSource<std::wstring> dateSource("Script-Infor-Dialog-Date-Recorded", L"", false);
    DataSource<std::wstring> artistSource("Script-Infor-Dialog-Artist-Name", L"", false);
    DataSource<std::wstring> sizeSource("Script-Infor-Dialog-Size-In-Bytes", L"", false);
    nameSource.setValue(name, nullptr);
    dateSource.setValue(wide(when), nullptr);
    artistSource.setValue(wide(artist), nullptr);
    sizeSource.setValue(std::to_wstring(get_session_size(number)), nullptr);
    ScriptCommandHost().RunModalDialog("Script Information");
    return true;
}

bool ShowRenameDialog(std::wstring& name, short script) {
    while (true) {
        std::wstring asked;
        {
            DataSource<std::wstring> source("Dialog-Script-Name", name, false);
            // Any answer but 1 is a cancel. The name may already hold an entry from an earlier
            // round, so a caller must ignore it when the result is false.
            if (ScriptCommandHost().RunModalDialog("Script Name") != 1) return false;
            asked = source.getValue();
        }
        // Keeping the entry makes the next round offer what the user last typed instead of the
        // original name.
        name = asked;
        unsigned char p[32];
        toPascal(name, p);
        // The clash is looked up in the stored form, so two names that differ only after 31 bytes
        // count as the same.
        const short found = namedScript(p);
        // The name is accepted when nobody has it or when it belongs to the script being renamed;
        // passing -1 skips the question of a clash altogether.
        if (found < 0 || script == -1 || found == script) return true;
        if (store::GetScriptFlags(found) & Zantiq::Orvella::Content::kScriptRecording) continue; // ask again
        _ParamText(TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8());
        // Only the answer 1 agrees to replace the other script; any other goes back to the name
        // dialog.
        if (stop_alert(111, 83, TKvoStringUTF8(), 2) != 1) continue;
        delete_session(p);
        return true;
    }
}

// The result does not tell whether a rename happened: -1 means no current script, while 0 covers a
// missing item, a cancelled dialog and a completed rename.
short rename_script() {
    const short number = slib_dialog();
    if (number == -1) return -1;
    if (!store::GetItemByScriptNo(number)) return 0;
    std::wstring name = displayName(number);
    if (ShowRenameDialog(name, number)) {
        unsigned char p[32];
        toPascal(name, p);
        store::SetScriptName(number, p);
        store::SaveScript(number);
    }
    return 0;
}

void delete_session(const unsigned char* name) {
    if (!name) return;
    // The script shown in the step list is kept, since deleting it would leave the list referring
    // to a script that is gone.
    const short found = namedScript(name);
    // DeleteScript itself keeps a script that is being recorded.
    if (found >= 0 && found != script_steps().current_script) store::DeleteScript(found);
}

bool import_script() {
    const std::string path = ScriptCommandHost().AskOpenFile(240, "TEXT");
    if (path.empty()) return false;
    // "/a/b.txt" gives "b.txt". Without a slash, npos + 1 wraps to 0 and the whole text is kept.
    std::string base = path.substr(path.find_last_of('/') + 1);
    std::wstring name = base.empty() ? untitled() : wide(base);
    {
        DataSource<std::wstring> source("Dialog-Script-Name", name, false);
        if (ScriptCommandHost().RunModalDialog("Script Name") != 1) return false;
        // The entry is read before the block ends, because the data source goes away with it.
        name = source.getValue();
    }
    unsigned char p[32];
    toPascal(name, p);
    session_channel* c = token_start(0, 1);
    if (!c) return false;
    const bool ok = text_file_to_session(c, path);
    // The recording is closed before its outcome is examined, whether or not the text could be
    // converted.
    token_end(c);
    if (ok && c->library && store::GetItemByScriptNo(c->script_number)) {
        // The name and the thumbnail are set before the save, so that what is saved includes them.
        store::SetScriptName(c->script_number, p);
        ScriptCommandHost().CaptureThumbnail(c->script_number);
        store::SaveScript(c->script_number);
    } else {
        // A failed conversion may have left a partial script behind, so the new recording is
        // removed instead of being saved under the chosen name.
        delete_last_recording(c);
    }
    // The channel is released last, because the steps above still take the script number from it.
    session_dispose(c);
    return ok;
}

bool export_script() {
    const short number = slib_dialog();
    const std::string proposed = utf8(displayName(number));
    const std::string path = ScriptCommandHost().AskSaveFile(231, proposed);
    if (path.empty()) return false;
    // Only a completely written file goes on to be typed; any other result is reported as a failed
    // export.
    if (export_script(number, path) != kWriteComplete) return false;
    // Text files carry the text editor's creator and the text type.
    TKvoStringUTF8 file;
    file.FromUTF8(path.c_str());
    Utility::SetCreatorAndFiletype(file, FourCC("ttxt"), FourCC("TEXT"));
    return true;
}

bool open_default_script_library() {
    std::string reason;
    if (store::EnsureLibrary(&reason)) return true;
    error(reason.c_str());
    return false;
}

namespace {

// Converts an old-format library file into a new script library and makes
// that current; the file is only read. The converter has said why when it
// could not convert.
bool convert_and_open(const std::string& path) {
    using Zantiq::Orvella::Content::LegacyScriptConverter;
    TKvoStringUTF8 file, name;
    file.FromUTF8(path.c_str());
    // Besides converting, the call fills in the name, which becomes the key under which the new
    // library is opened.
    if (!LegacyScriptConverter::Convertv11Scripts(file, name)) return false;
    const std::wstring key = wide(name.GetUTF8());
    // The temporary library serves only to ask for the default write path.
    ScriptItemLibrary* library = ScriptItemLibrary::Open(ScriptItemLibrary().GetDefaultWritePath(), key, false, true);
    return library && library->MakeCurrentAndSelectItem();
}

} // namespace

bool open_session_file(const std::string& path) { return convert_and_open(path); }

void import_legacy_script_library() {
    using Zantiq::Orvella::Platform::String::Table;
    const std::wstring title =
        Table::instance()->getString(std::string("Open Library Dialog|Title-Import-Old-Script"));
    const std::string path = ScriptCommandHost().AskOpenFileTitled(title, "KWXM");
    // An empty path means the user cancelled. The outcome is dropped because nobody here acts on
    // it and the converter reports its own failures.
    if (!path.empty()) (void)convert_and_open(path);
}
