// Script library commands and the headless halves of their dialogs.
#include "platform/core/registered.h"
#include "script/script_commands.h"
#include "script/script_steps.h"
#include "script/script_controls.h"

#include "databinding/data_source.h"
#include "platform/core/date_time.h"
#include "platform/linux/lnx_replace_file.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "platform/strings/string_table.h"
#include "utility/fileutils.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_library.h"
#include "script/script_out.h"
#include "script/session.h"

#include <cstring>
#include <memory>

using Zantiq::Orvella::Content::ScriptLibrary;
using Zantiq::Orvella::DataBinding::DataSource;

namespace Zantiq::Orvella::Script {
IScriptCommandHost& ScriptCommandHost() { return Registered<IScriptCommandHost>::get(); }
void IScriptCommandHost::SessionBegin() { session_begin(); }
ILegacyScriptConverter& LegacyScriptConverter() { return Registered<ILegacyScriptConverter>::get(); }
} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::LegacyScriptConverter;
using Zantiq::Orvella::Script::ScriptCommandHost;

namespace {

// What the script commands keep: the library they opened and the path of
// the last session file.
struct script_commands_state {
    std::unique_ptr<ScriptLibrary> opened;
    std::string session_file_path;
};

script_commands_state& script_commands() {
    static script_commands_state state;
    return state;
}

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
    std::string s = utf8(name);
    if (s.size() > 31) s.resize(31);
    out[0] = uint8_t(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

std::wstring displayName(ScriptLibrary* lib, short number) {
    if (!lib || number < 0 || !lib->HasScript(number)) return untitled();
    return wide(lib->GetDisplayName(number));
}

void makeCurrent(std::unique_ptr<ScriptLibrary> lib) {
    ScriptLibrary::SetCurrent(lib.get());
    if (lib->GetNumberScripts() > 0) lib->SetSelected(lib->ScriptNumbers().front());
    script_commands().opened = std::move(lib);
}

} // namespace

short slib_dialog() {
    ScriptLibrary* lib = ScriptLibrary::Current();
    return lib ? lib->GetSelected() : 0;
}

void do_playback_script() {
    const short number = slib_dialog();
    if (number == -1) return;
    auto& host = Zantiq::Orvella::Script::PlaybackHost();
    if (host.ActiveDocument()) host.RestoreSymmetry();
    playback_stop(true);
    host.ModalMenuState(true);
    if (playback_init(number, 1))
        ScriptCommandHost().SessionBegin();
    else
        host.ModalMenuState(false);
}

void bundled_session_file() {
    if (script_sessions().session_storage_type != 0) return;
    ScriptLibrary* lib = ScriptLibrary::Current();
    if (!lib) return;
    short number = 0;
    if (lib->GetNumberScripts() >= 2) {
        number = lib->GetSelected();
        if (number == -1) return;
    }
    Zantiq::Orvella::Script::PlaybackHost().ModalMenuState(true);
    if (playback_init(number, 1))
        ScriptCommandHost().SessionBegin();
    else
        ScriptCommandHost().MenuUpdate();
}

long get_session_size(short script) {
    ScriptLibrary* lib = ScriptLibrary::Current();
    if (script_sessions().session_storage_type != 0 || !lib) return 0;
    return lib->GetScriptSize(script);
}

bool get_session_info() {
    ScriptLibrary* lib = ScriptLibrary::Current();
    const short number = slib_dialog();
    const std::wstring name = displayName(lib, number);
    unsigned char stored[256] = {};
    session_channel* c = session_init(script_sessions().session_storage_type, number, 1, stored);
    if (!c) return false;
    std::string artist;
    DateTimeRec started{};
    bool haveArtist = false, haveTime = false;
    for (int i = 0; i < 6; ++i) {
        token_header h;
        if (session_get_header(c, &h) != 0) break;
        if (h.token == 13 && h.length >= 8 && h.length - 8 <= 256) {
            unsigned char s[257] = {};
            if (session_get_pstring(c, &h, s) != 0) break;
            artist.assign(reinterpret_cast<char*>(s + 1), s[0]);
            haveArtist = true;
        } else if (h.token == 11 && h.length == 22) {
            if (session_get_bytes(c, reinterpret_cast<char*>(&started), 14, 1) != 0) break;
            haveTime = true;
        } else {
            skip_token(c, &h);
        }
    }
    session_dispose(c);
    if (!haveArtist || !haveTime) return false;

    using Zantiq::Orvella::Utility::DateTime;
    unsigned int seconds = 0;
    DateTime::DateToSeconds(&started, &seconds);
    unsigned char date[256] = {}, time[256] = {};
    DateTime::DateString(int(seconds), 0, date, nullptr);
    DateTime::TimeString(int(seconds), 0, time, nullptr);
    const std::string when = std::string(reinterpret_cast<char*>(date + 1), date[0]) + "  " +
                             std::string(reinterpret_cast<char*>(time + 1), time[0]);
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
    ScriptLibrary* lib = ScriptLibrary::Current();
    while (true) {
        std::wstring asked;
        {
            DataSource<std::wstring> source("Dialog-Script-Name", name, false);
            if (ScriptCommandHost().RunModalDialog("Script Name") != 1) return false;
            asked = source.getValue();
        }
        name = asked;
        if (!lib) return true;
        unsigned char p[32];
        toPascal(name, p);
        const short found = lib->LookupNamedScript(p);
        if (found < 0 || script == -1 || found == script) return true;
        if (lib->GetScriptFlags(found) & 256) continue; // being recorded: ask again
        _ParamText(TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8());
        if (stop_alert(111, 83, TKvoStringUTF8(), 2) != 1) continue;
        delete_session(p);
        return true;
    }
}

short rename_script() {
    ScriptLibrary* lib = ScriptLibrary::Current();
    const short number = slib_dialog();
    if (number == -1) return -1;
    if (!lib || !lib->HasScript(number)) return 0;
    std::wstring name = displayName(lib, number);
    if (ShowRenameDialog(name, number)) {
        unsigned char p[32];
        toPascal(name, p);
        lib->SetScriptName(number, p);
        if (!lib->Path().empty()) lib->Save();
    }
    return 0;
}

void delete_session(const unsigned char* name) {
    ScriptLibrary* lib = ScriptLibrary::Current();
    if (!lib || !name) return;
    const short found = lib->LookupNamedScript(name);
    if (found >= 0 && found != script_steps().current_script && !(lib->GetScriptFlags(found) & 256))
        lib->DeleteScript(found);
}

bool import_script() {
    const std::string path = ScriptCommandHost().AskOpenFile(240, "TEXT");
    if (path.empty()) return false;
    std::string base = path.substr(path.find_last_of('/') + 1);
    std::wstring name = base.empty() ? untitled() : wide(base);
    {
        DataSource<std::wstring> source("Dialog-Script-Name", name, false);
        if (ScriptCommandHost().RunModalDialog("Script Name") != 1) return false;
        name = source.getValue();
    }
    unsigned char p[32];
    toPascal(name, p);
    session_channel* c = token_start(0, 1);
    if (!c) return false;
    const bool ok = text_file_to_session(c, path);
    token_end(c);
    ScriptLibrary* lib = c->library;
    if (ok && lib && lib->HasScript(c->script_number)) {
        lib->SetScriptName(c->script_number, p);
        ScriptCommandHost().CaptureThumbnail(c->script_number);
        if (!lib->Path().empty()) lib->Save();
    } else {
        delete_last_recording(c);
    }
    session_dispose(c);
    return ok;
}

bool export_script() {
    ScriptLibrary* lib = ScriptLibrary::Current();
    const short number = slib_dialog();
    const std::string proposed = utf8(displayName(lib, number));
    const std::string path = ScriptCommandHost().AskSaveFile(231, proposed);
    if (path.empty()) return false;
    if (export_script(number, path) != kWriteComplete) return false;
    // Text files carry the text editor's creator and the text type.
    TKvoStringUTF8 file;
    file.FromUTF8(path.c_str());
    SetCreatorAndFiletype(file, FourCC("ttxt"), FourCC("TEXT"));
    return true;
}

bool export_script_library() {
    ScriptLibrary* lib = ScriptLibrary::Current();
    if (!lib) return false;
    const std::string path = ScriptCommandHost().AskSaveFile(231, "Scripts");
    if (path.empty()) return false;
    return Zantiq::Orvella::Platform::Linux::ReplaceFileContents(path, lib->Serialize()) == 0;
}

namespace {

// "The script library “^0” could not be opened."
void AlertNotOpened(const std::string& path) {
    TKvoStringUTF8 shown;
    shown.FromUTF8(path.c_str());
    _ParamText(shown, TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8());
    stop_alert(174);
}

} // namespace

bool import_script_library() {
    const std::string path = ScriptCommandHost().AskOpenFile(240, "ZK7W");
    if (path.empty()) return false;
    auto lib = ScriptLibrary::Open(path);
    if (!lib) {
        AlertNotOpened(path);
        return false;
    }
    makeCurrent(std::move(lib));
    return true;
}

void import_legacy_script_library() {
    using Zantiq::Orvella::Utility::String::Table;
    const std::wstring title =
        Table::instance()->getString(std::string("Open Library Dialog|Title-Import-Old-Script"));
    const std::string path = ScriptCommandHost().AskOpenFileTitled(title, "KWXM");
    if (path.empty()) return;
    const std::string converted = LegacyScriptConverter().Convertv11Scripts(path);
    if (converted.empty()) return;
    auto lib = ScriptLibrary::Open(converted);
    if (!lib) return;
    makeCurrent(std::move(lib));
}

bool open_session_file(const std::string& path) {
    script_sessions().session_storage_type = 0;
    auto lib = ScriptLibrary::Open(path);
    if (!lib) {
        // Only a missing file is made anew; a file that is not a library is
        // left as it is.
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe && create_script_file(path)) lib = ScriptLibrary::Open(path);
        if (probe) std::fclose(probe);
    }
    if (!lib) {
        AlertNotOpened(path);
        return false;
    }
    makeCurrent(std::move(lib));
    script_commands().session_file_path = path;
    return true;
}

bool open_default_script_library() {
    const std::string path = default_script_library_path();
    return !path.empty() && open_session_file(path);
}

const std::string& GetSessionFilePath() { return script_commands().session_file_path; }
