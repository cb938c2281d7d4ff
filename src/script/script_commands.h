// Commands on the script library: play the current script, show its
// information, import and export script text, rename and delete scripts,
// and convert library files of the old single-file form. The
// dialogs own their data sources; the user interface shows them.
#pragma once

#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::Script {

// What the commands ask of the user interface. The default is headless:
// every dialog answers as if cancelled.
class IScriptCommandHost {
public:
    virtual ~IScriptCommandHost() = default;
    // Shows a dialog layout modally over its data sources; 1 is OK.
    virtual int RunModalDialog(const std::string&) { return 0; }
    // Open and save file dialogs (prompt from string list 1); empty on cancel.
    virtual std::string AskOpenFile(short, const std::string&) { return std::string(); }
    virtual std::string AskSaveFile(short, const std::string&) { return std::string(); }
    // An open dialog with a title of its own, for one file of the type.
    virtual std::string AskOpenFileTitled(const std::wstring&, const std::string&) {
        return std::string();
    }
    // The playback controls take over a started playback (by default the
    // program's own controls).
    virtual void SessionBegin();
    virtual void MenuUpdate() {}
    // The script's thumbnail from the current document (by default through
    // the script item itself).
    virtual void CaptureThumbnail(short script);
    // The palettes and menus follow the state through numbered update
    // categories ("Script Playing" 292 ...).
    virtual void UpdateBool(short, bool) {}
    virtual void UpdateText(short, const std::wstring&) {}
    // The current tool's consent to a change of state (change code 842 for
    // the script controls); the default consents.
    virtual bool AcceptStateChange(int) { return true; }
    // Ends a stroke the running playback has open (before it is stopped).
    virtual void EndPlaybackStroke() {}
    // The busy cursor while the step clipboard works (0 puts back the arrow).
    virtual void SetCursor(short) {}
    // The folder last used for script libraries, and a new one to remember.
    virtual std::string ScriptsFolder() { return std::string(); }
    virtual void SetScriptsFolder(const std::string&) {}
};
// Registered by the library that implements it; tests register their own.
using ScriptCommandHostSlot = Registered<IScriptCommandHost>;
IScriptCommandHost& ScriptCommandHost();

} // namespace Zantiq::Orvella::Script

void do_playback_script();
void bundled_session_file();
short slib_dialog();
// Shows the Script Information dialog; false when the script lacks its
// artist name or start time among its first six tokens (nothing shown).
bool get_session_info();
long get_session_size(short script);
// Asks for a text file and a name and imports it; false when cancelled or
// the text does not read.
bool import_script();
// Asks for a file and writes the selected script to it.
bool export_script();
short rename_script();
bool ShowRenameDialog(std::wstring& name, short script);
void delete_session(const unsigned char* name);
// Asks for an old-format library file, converts it into a new script
// library and makes that current.
void import_legacy_script_library();
// Converts the old-format library file into a new script library and makes
// it current; the file is only read. False (with the reason shown) when it
// is not such a file or converts nothing.
bool open_session_file(const std::string& path);
// Makes sure a script library is current: the user's default one is made
// on first use. False (with the reason shown) when none can be.
bool open_default_script_library();
