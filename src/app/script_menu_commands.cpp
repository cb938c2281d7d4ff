// Recording, playing and exporting the user's scripts from the menus: each
// makes sure the script tables exist first (they are made on first use).
#include "app/script_menu_commands.h"
#include "app/shell_parts.h"

#include "app/headless_documents.h"
#include "commands/command_table.h"
#include "commands/menu_more_rules.h"
#include "script/script_commands.h"
#include "script/script_controls.h"
#include "content/types/script_icons.h"
#include "content/types/script_item.h"

namespace {

using Zantiq::Orvella::App::InstallHeadlessPlayback;

void RecordScriptItem(const CMDParams& params) {
    if (InstallHeadlessPlayback()) CMDRecordScript(params);
}

void PlaybackScriptItem(const CMDParams&) {
    (void)Zantiq::Orvella::App::PlayLibraryScript(Zantiq::Orvella::Content::ScriptStore::Current());
}

void ExportScriptItem(const CMDParams&) {
    if (InstallHeadlessPlayback()) (void)export_script();
}

// The player the kept script commands of custom palettes start.
class LibraryScriptPlayer : public Zantiq::Orvella::Content::IScriptPlayer {
public:
    bool playCurrentScript() override {
        return Zantiq::Orvella::App::PlayLibraryScript(Zantiq::Orvella::Content::ScriptStore::Current());
    }
};

} // namespace

namespace Zantiq::Orvella::App {

void attach_script_menu_commands() {
    Registered<Zantiq::Orvella::Content::IScriptPlayer>::set(&TheShellParts().held<LibraryScriptPlayer>());
    attach_command("MenuScriptsPal|Record_Script", &RecordScriptItem, nullptr);
    attach_command("MenuScriptsPal|Playback_Script", &PlaybackScriptItem, nullptr);
    attach_command("MenuScriptsPal|ExportScript", &ExportScriptItem, nullptr);
}

} // namespace Zantiq::Orvella::App
