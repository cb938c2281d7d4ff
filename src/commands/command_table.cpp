#include "commands/command_table.h"

#include "commands/menu_gantry.h"

#include "commands/menu_state.h"
#include "commands/ui_item_strings.h"
#include "picture/canvas.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Commands::CommandHost;
using Zantiq::Orvella::Utility::String::Table;

namespace Zantiq::Orvella::Commands {
void ICommandHost::Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }
} // namespace Zantiq::Orvella::Commands

CMDParams::CMDParams(short menuId_, short itemIndex_, std::string guid_, const std::string& context_,
                     const std::string& invokedName_)
    : menuId(menuId_), itemIndex(itemIndex_), guid(std::move(guid_)), context(context_),
      invokedName(invokedName_) {}

UIItemMap::UIItemMap(UIITEM_DATA* rows, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        if (rows[i].guid) mMap.emplace(rows[i].guid, &rows[i]);
    }
}

UIItemMap::Map::const_iterator UIItemMap::find(const std::string& name, bool exactOnly, int depth) const {
    if (depth <= 0) return mMap.end();
    const auto direct = mMap.find(name);
    if (exactOnly) return direct;
    std::string alias;
    if (!CommandHost().ItemAlias(name, alias) || alias.empty()) return direct;
    // An alias that reaches a row wins; a chain that never does, or a cycle,
    // ends at the depth limit and falls back to the nearest row of its own.
    const auto aliased = find(alias, false, depth - 1);
    return aliased != mMap.end() ? aliased : direct;
}

namespace {

constexpr int kAliasDepth = 100;

// Built again after rows were added, which may have moved every row.
const UIItemMap& itemMap() {
    static unsigned builtAt = 0;
    static std::optional<UIItemMap> map;
    if (!map || builtAt != command_table_generation()) {
        size_t count = 0;
        UIITEM_DATA* rows = command_table_rows(&count);
        map.emplace(rows, static_cast<unsigned int>(count));
        builtAt = command_table_generation();
    }
    return *map;
}

UIITEM_DATA* findRow(const std::string& name, bool exactOnly = false) {
    const UIItemMap& map = itemMap();
    const auto it = map.find(name, exactOnly, kAliasDepth);
    return it == map.end() ? nullptr : it->second;
}

CMDUpdateParams updateParams(const UIITEM_DATA& row, const std::string& context, const std::string& name) {
    CMDUpdateParams p;
    p.guid = row.guid;
    p.name = name;
    p.context = context;
    return p;
}

TKvoStringUTF8 utf8(std::string_view s) {
    TKvoStringUTF8 t;
    t.FromUTF8(std::string(s).c_str());
    return t;
}

// A message of the "Commands" strings with "^0" replaced by the item's text.
void tellUser(const wchar_t* message, const std::string& key) {
    std::wstring itemText;
    GetUIItemString(key, itemText);
    TKvoStringUTF8 text(Table::instance()->getString(L"Commands", message));
    const TKvoStringUTF8 unset = utf8(CParamText::kPlaceholder);
    _ParamText(TKvoStringUTF8(itemText), unset, unset, unset);
    stop_alert(1, 0, text, 0);
}

int gStateScopes = 0;

} // namespace

CommandStateScope::CommandStateScope() : mOutermost(gStateScopes == 0) { ++gStateScopes; }
CommandStateScope::~CommandStateScope() { --gStateScopes; }
bool CommandStateScope::AcceptStateChange(uint32_t commandId) {
    return !mOutermost || CommandHost().AcceptStateChange(commandId);
}

bool CanExecute(UIITEM_DATA& row, const std::string& context, const std::string& name) {
    if (!row.guid) return false;
    if (isTearOffMenuMode()) return true;
    // A command whose area is not part of the program is disabled.
    if (row.handler == &CMDNotAvailable) return false;
    if (!row.update) return false;
    CMDUpdateParams p = updateParams(row, context, name);
    return row.update(p);
}

bool IsChecked(UIITEM_DATA& row, const std::string& context, const std::string& name) {
    if (!row.guid || !row.update) return false;
    CMDUpdateParams p = updateParams(row, context, name);
    row.update(p);
    return p.checkState == 1;
}

bool execute_command(const std::string& name, const CMDParams& params) {
    auto& host = CommandHost();
    // A tear-off runs nothing (it only captures), so the Add Command dialog,
    // itself semi-modal, still gets the choices.
    if (host.EditNullActive() && !tearing_off_menu) return false;
    bool ran = false;
    if (UIITEM_DATA* row = findRow(name)) {
        if (tearing_off_menu) {
            tear_off_menu_guid = row->guid;
            MenuTearOffPick::get().SelectMenuCallBack();
            ran = true;
        } else if (row->handler == &CMDNotAvailable) {
            // Reached by name (a script, a shortcut): said plainly, refused.
            tellUser(L"NotAvailable", row->guid);
        } else {
            if (row->update && !CanExecute(*row, params.context, name)) return false;
            CommandStateScope scope;
            if (!scope.AcceptStateChange(row->commandId)) return false;
            CMDParams call = params;
            call.guid = row->guid;
            if (call.invokedName.empty()) call.invokedName = name;
            if (row->handler) row->handler(call);
            ran = true;
        }
    } else if (host.RunUnknownItem(name, params.context)) {
        ran = true;
    } else {
        tellUser(L"Unknown", name);
    }
    host.EventReceived();
    return ran;
}

bool execute_command(unsigned int commandId, const CMDParams& params) {
    if (CommandHost().EditNullActive()) return false;
    size_t count = 0;
    UIITEM_DATA* rows = command_table_rows(&count);
    for (size_t i = 0; i < count; ++i) {
        UIITEM_DATA& row = rows[i];
        if (row.commandId != commandId) continue;
        if (row.handler == &CMDNotAvailable) {
            tellUser(L"NotAvailable", row.guid);
            return false;
        }
        CommandStateScope scope;
        if (!scope.AcceptStateChange(commandId)) return false;
        CMDParams call = params;
        call.guid = row.guid;
        if (call.invokedName.empty()) call.invokedName = row.guid;
        if (row.handler) row.handler(call);
        return true;
    }
    return false;
}

bool is_command_enabled(const std::string& name, const std::string& context) {
    // While editing is blocked (a semi-modal dialog works on the document)
    // every command is refused, so none shows as available.
    if (CommandHost().EditNullActive() && !tearing_off_menu) return false;
    UIITEM_DATA* row = findRow(name);
    if (!row) return true;
    if (row->handler == &CMDNotAvailable && !isTearOffMenuMode()) return false;
    if (!row->update) return true;
    return CanExecute(*row, context, name);
}

bool is_command_checked(const std::string& name, const std::string& context) {
    UIITEM_DATA* row = findRow(name);
    if (!row || !row->update) return false;
    return IsChecked(*row, context, name);
}

std::wstring get_command_caption(const std::string& name, const std::string& context) {
    UIITEM_DATA* row = findRow(name);
    if (!row || !row->update) return std::wstring();
    CMDUpdateParams p = updateParams(*row, context, name);
    row->update(p);
    return p.caption;
}

CommandState get_command_state(const std::string& name, const std::string& context) {
    CommandState state;
    const bool blocked = CommandHost().EditNullActive() && !tearing_off_menu;
    UIITEM_DATA* row = findRow(name);
    if (!row) {
        state.enabled = !blocked;
        return state;
    }
    if (!row->update) {
        state.enabled = !blocked && !(row->handler == &CMDNotAvailable && !isTearOffMenuMode());
        return state;
    }
    CMDUpdateParams p = updateParams(*row, context, name);
    const bool updatable = row->update(p);
    state.caption = p.caption;
    state.checked = row->guid && p.checkState == 1;
    if (blocked || !row->guid) {
        state.enabled = false;
    } else if (isTearOffMenuMode()) {
        state.enabled = true;
    } else {
        state.enabled = row->handler != &CMDNotAvailable && updatable;
    }
    return state;
}

uint32_t get_command_id(const std::string& name) {
    UIITEM_DATA* row = findRow(name);
    return row ? row->commandId : 0;
}

CMDHandler get_handler(const std::string& name) {
    UIITEM_DATA* row = findRow(name);
    return row ? row->handler : nullptr;
}

std::string get_aliased_guid(const std::string& name) {
    UIITEM_DATA* row = findRow(name);
    return row && row->guid ? std::string(row->guid) : std::string();
}

std::string get_guid(unsigned int commandId) {
    size_t count = 0;
    const UIITEM_DATA* rows = command_table_rows(&count);
    for (size_t i = 0; i < count; ++i)
        if (rows[i].commandId == commandId) return rows[i].guid;
    return std::string();
}

bool hasEntry(const std::string& name, bool exactOnly) { return findRow(name, exactOnly) != nullptr; }

bool attach_command(const std::string& key, CMDHandler handler, CMDUpdate update) {
    if (!handler) return false;
    UIITEM_DATA* row = findRow(key, true);
    if (!row) return false;
    row->handler = handler;
    if (update) row->update = update;
    return true;
}

bool command_available(const std::string& name) {
    UIITEM_DATA* row = findRow(name);
    return row && row->handler && row->handler != &CMDNotAvailable;
}

// ---- shared handlers and update functions

bool CMDGenericUpdate(CMDUpdateParams& params) {
    const bool modal = in_modal_menu_state;
    if (params.guid) params.shortcutKey = CommandHost().ItemShortcut(params.guid);
    return !modal;
}

bool CMDNoDocumentUpdate(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    return Picture::canvas::GetCanvasMainBuffer() != nullptr;
}

bool CMDTogglePanelUpdate(CMDUpdateParams& params) {
    // The framework reports the panel named by the item's key; a panel it
    // does not have reads as hidden and cannot be toggled.
    const int shown = Zantiq::Orvella::Commands::MenuGantry::get().PanelShown(params.name);
    params.checkState = shown == 1 ? 1 : 2;
    return CMDGenericUpdate(params) && shown >= 0;
}

bool CMDStubUpdateTODO(CMDUpdateParams&) { return true; }

bool CMDStubUpdateCheckedTODO(CMDUpdateParams& params) {
    params.checkState = 1;
    return true;
}

void CMDStubTODO(const CMDParams&) {}

void CMDNotAvailable(const CMDParams& params) { tellUser(L"NotAvailable", params.guid); }

void CMDSetTracingOpacity(const CMDParams& params, int) { CMDNotAvailable(params); }

bool CMDSetTracingOpacityUpdate(CMDUpdateParams& params, int) {
    params.checkState = 2;
    return CMDNoDocumentUpdate(params);
}

void CMDSetFrisketMode(const CMDParams& params, int) { CMDNotAvailable(params); }

bool CMDSetFrisketModeUpdate(CMDUpdateParams& params, int) {
    params.checkState = 2;
    return CMDNoDocumentUpdate(params);
}

void CMDFilterPluginClick(const CMDParams& params, int n) {
    if (params.menuId == 0) return;
    const std::string source = "Filter-Plugins-List-Datasource-" + std::to_string(n);
    if (!CommandHost().DynamicMenuCommand(source, params.itemIndex)) CMDNotAvailable(params);
}
