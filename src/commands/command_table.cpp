/*
 * Turns an item key or command number into a table row, then runs the row's handler or asks its
 * update function for state. A name goes through the key map and the host's aliases; running it
 * then passes the editing block, the row's update and the current tool before the handler is
 * called. The map holds pointers into the row vector, so adding rows must keep the two in step.
 * Lookup revision and scope depth are plain globals without locking, which suits the main thread
 * only.
 */
#include "commands/command_table.h"

#include "commands/menu_gantry.h"

#include "commands/menu_state.h"
#include "commands/ui_item_strings.h"
#include "picture/canvas.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

#include <cstdio>
#include <string_view>

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Commands::CommandHost;
using Zantiq::Orvella::Platform::String::Table;

namespace Zantiq::Orvella::Commands {

namespace {

// Starts at 1: a kept row at 0 has never been looked up.
uint64_t gLookupRevision = 1;

} // namespace

// Kept rows are not told of a change; each compares its stored revision with this one the next
// time it is asked.
void note_command_lookup_changed() { ++gLookupRevision; }

// Counting hosts made and gone also covers a new host built at the address of an old one, which a
// comparison of pointers would miss.
ICommandHost::ICommandHost() { ++gLookupRevision; }
ICommandHost::~ICommandHost() { ++gLookupRevision; }
void ICommandHost::Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

} // namespace Zantiq::Orvella::Commands

CMDParams::CMDParams(short menuId_, short itemIndex_, std::string guid_, const std::string& context_,
                     const std::string& invokedName_, Zantiq::Orvella::Brush::IChosenBrush* brush_)
    : menuId(menuId_), itemIndex(itemIndex_), guid(std::move(guid_)), context(context_),
      invokedName(invokedName_), brush(brush_) {}

// emplace leaves an existing entry alone, so of two rows with one key the earlier answers. The map
// stores addresses, so the rows must outlive it and stay where they are.
UIItemMap::UIItemMap(UIITEM_DATA* rows, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        if (rows[i].guid) mMap.emplace(rows[i].guid, &rows[i]);
    }
}

void UIItemMap::add(UIITEM_DATA* row) {
    if (row->guid) mMap.emplace(row->guid, row);
}

// An alias is tried even when the name has a row of its own. If A stands for B and B for C, and
// only B has a row, the search for C fails and B's row answers for A.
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

namespace Zantiq::Orvella::Commands {

namespace {

constexpr int kAliasDepth = 100;

} // namespace

// The map takes addresses inside mRows, so mRows must stay declared before mMap: members are
// initialised in the order of declaration.
CommandTable::CommandTable()
    : mRows(written_command_rows()), mMap(mRows.data(), static_cast<unsigned int>(mRows.size())),
      mRegistrations(written_command_registrations()) {}

CommandTable& CommandTable::instance() {
    static CommandTable* const table = new CommandTable;
    return *table;
}

UIITEM_DATA* CommandTable::find(const std::string& key, bool exactOnly) const {
    const auto it = mMap.find(key, exactOnly, kAliasDepth);
    return it == mMap.end() ? nullptr : it->second;
}

// 7777 is compared like any other number, so asking for it gives the first row that carries it.
UIITEM_DATA* CommandTable::findNumber(uint32_t number) {
    for (UIITEM_DATA& row : mRows)
        if (row.commandId == number) return &row;
    return nullptr;
}

// The key is tested without aliases, so a key that so far only stood for another row can still get
// its own. The row keeps the guid pointer, not a copy of the text, so the string must last as long
// as the table. Growth may move the rows, so a row pointer held from before must not be used
// afterwards.
bool CommandTable::addRow(const UIITEM_DATA& row) {
    if (row.guid == nullptr || *row.guid == '\0' || find(row.guid, true) != nullptr) return false;
    const UIITEM_DATA* before = mRows.data();
    mRows.push_back(row);
    // The new key may be one an alias or a kept row looked for in vain.
    note_command_lookup_changed();
    // A move of the rows moves every row the look-up points to.
    if (mRows.data() != before)
        mMap = UIItemMap(mRows.data(), static_cast<unsigned int>(mRows.size()));
    else
        mMap.add(&mRows.back());
    return true;
}

bool CommandTable::addMenuItem(const UIITEM_DATA& row, const AddedMenuItem& item) {
    if (item.submenu.empty() || item.key != row.guid) return false;
    // The row goes in first, so a refused row leaves no menu item behind without a command.
    if (!addRow(row)) return false;
    mAdded.push_back(item);
    return true;
}

const CommandRegistration* CommandTable::registration(int command) const {
    for (const CommandRegistration& row : mRegistrations)
        for (short n : row.commands)
            if (n == command) return &row;
    return nullptr;
}

// Only a registration without groups takes the number in; one with groups has records of its own,
// which a number filed by rule alone must not inherit.
bool CommandTable::addRegistration(short command, Rule rule) {
    if (rule == Rule::None || registration(command) != nullptr) return false;
    for (CommandRegistration& row : mRegistrations)
        if (row.rule == rule && row.groups.empty()) {
            row.commands.push_back(command);
            return true;
        }
    // The first number of a rule no written number follows opens its row.
    mRegistrations.push_back({{command}, rule, {}, rule_primary_category(rule)});
    return true;
}

bool CommandTable::addRegistration(const CommandRegistration& row) {
    if (row.commands.empty() || row.groups.empty() || row.primary < 0) return false;
    for (size_t i = 0; i < row.commands.size(); ++i) {
        if (registration(row.commands[i]) != nullptr) return false;
        // registration() cannot see numbers of a row not yet filed, so repeats within it are
        // sought here: {5, 9, 5} is refused at the third number. All checks precede the push, so a
        // refusal files nothing.
        for (size_t j = 0; j < i; ++j)
            if (row.commands[j] == row.commands[i]) return false;
    }
    mRegistrations.push_back(row);
    return true;
}

} // namespace Zantiq::Orvella::Commands

namespace {

using Zantiq::Orvella::Commands::CommandTable;

UIITEM_DATA* findRow(const std::string& name, bool exactOnly = false) {
    return CommandTable::instance().find(name, exactOnly);
}

// guid is the key of the row found and name the key asked for; they differ when an alias led to
// the row.
CMDUpdateParams updateParams(const UIITEM_DATA& row, const std::string& context, const std::string& name,
                             Zantiq::Orvella::Brush::IChosenBrush* brush) {
    CMDUpdateParams p;
    p.brush = brush;
    p.guid = row.guid;
    p.name = name;
    p.context = context;
    // What the queries answer holds no shortcut.
    p.wantsShortcut = false;
    return p;
}

// A string_view need not end in a null character, so the text is copied to a std::string before
// its pointer is passed on.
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
    // The item's text must be set before the alert opens. The other three parameters get the
    // placeholder.
    _ParamText(TKvoStringUTF8(itemText), unset, unset, unset);
    stop_alert(1, 0, text, 0);
}

int gStateScopes = 0;

} // namespace

// mOutermost is set before the body raises the count: the first scope reads 0 and is outermost,
// one opened inside it reads 1 and is not.
CommandStateScope::CommandStateScope() : mOutermost(gStateScopes == 0) { ++gStateScopes; }
CommandStateScope::~CommandStateScope() { --gStateScopes; }
bool CommandStateScope::AcceptStateChange(uint32_t commandId) {
    return !mOutermost || CommandHost().AcceptStateChange(commandId);
}

// Tear-off mode is tested before availability, so a command that cannot run can still be picked. A
// row without an update function is refused here, although execute_command and is_command_enabled
// let such a row through; both test for it before calling.
bool CanExecute(UIITEM_DATA& row, const std::string& context, const std::string& name,
                Zantiq::Orvella::Brush::IChosenBrush* brush) {
    if (!row.guid) return false;
    if (isTearOffMenuMode()) return true;
    // A command whose area is not part of the program is disabled.
    if (row.handler == &CMDNotAvailable) return false;
    if (!row.update) return false;
    CMDUpdateParams p = updateParams(row, context, name, brush);
    return row.update(p);
}

// The update's return value is ignored, so a disabled item can still show as checked. A state of
// 2, checkable but off, gives false.
bool IsChecked(UIITEM_DATA& row, const std::string& context, const std::string& name,
               Zantiq::Orvella::Brush::IChosenBrush* brush) {
    if (!row.guid || !row.update) return false;
    CMDUpdateParams p = updateParams(row, context, name, brush);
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
            // The row's own key is recorded, so a choice made through an alias is stored under the
            // key it led to.
            tear_off_menu_guid = row->guid;
            MenuTearOffPick::get().SelectMenuCallBack();
            ran = true;
        } else if (row->handler == &CMDNotAvailable) {
            // Reached by name (a script, a shortcut): said plainly, refused.
            tellUser(L"NotAvailable", row->guid);
        } else {
            // A refusal here or by the tool returns at once and skips EventReceived, which the
            // unavailable and unknown cases below do reach.
            if (row->update && !CanExecute(*row, params.context, name, params.brush)) return false;
            // The scope lives until the handler has returned, so commands the handler runs count
            // as nested and the tool is not asked again.
            CommandStateScope scope;
            if (!scope.AcceptStateChange(row->commandId)) return false;
            // The caller's parameters are const, so a copy receives the row's key. A name the
            // caller already set is kept, which preserves the first name asked for.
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

// Unlike the form by name, this one asks no update function, has no tear-off case and sends no
// EventReceived.
bool execute_command(unsigned int commandId, const CMDParams& params) {
    if (CommandHost().EditNullActive()) return false;
    UIITEM_DATA* row = CommandTable::instance().findNumber(commandId);
    if (row == nullptr) return false;
    if (row->handler == &CMDNotAvailable) {
        tellUser(L"NotAvailable", row->guid);
        return false;
    }
    CommandStateScope scope;
    if (!scope.AcceptStateChange(commandId)) return false;
    CMDParams call = params;
    call.guid = row->guid;
    if (call.invokedName.empty()) call.invokedName = row->guid;
    if (row->handler) row->handler(call);
    return true;
}

bool is_command_enabled(const std::string& name, const std::string& context, Zantiq::Orvella::Brush::IChosenBrush* brush) {
    // While editing is blocked (a semi-modal dialog works on the document)
    // every command is refused, so none shows as available.
    if (CommandHost().EditNullActive() && !tearing_off_menu) return false;
    UIITEM_DATA* row = findRow(name);
    // A name the table lacks may still be an item the host can run, so it reads as enabled.
    if (!row) return true;
    if (row->handler == &CMDNotAvailable && !isTearOffMenuMode()) return false;
    if (!row->update) return true;
    return CanExecute(*row, context, name, brush);
}

bool is_command_checked(const std::string& name, const std::string& context, Zantiq::Orvella::Brush::IChosenBrush* brush) {
    UIITEM_DATA* row = findRow(name);
    if (!row || !row->update) return false;
    return IsChecked(*row, context, name, brush);
}

// The caption is returned whatever the update answers, so a disabled item can still show its text.
std::wstring get_command_caption(const std::string& name, const std::string& context,
                                 Zantiq::Orvella::Brush::IChosenBrush* brush) {
    UIITEM_DATA* row = findRow(name);
    if (!row || !row->update) return std::wstring();
    CMDUpdateParams p = updateParams(*row, context, name, brush);
    row->update(p);
    return p.caption;
}

namespace {

// The state of the row the name found (null: none).
CommandState stateOf(UIITEM_DATA* row, const std::string& name, const std::string& context,
                     Zantiq::Orvella::Brush::IChosenBrush* brush) {
    CommandState state;
    const bool blocked = CommandHost().EditNullActive() && !tearing_off_menu;
    if (!row) {
        state.enabled = !blocked;
        return state;
    }
    if (!row->update) {
        state.enabled = !blocked && !(row->handler == &CMDNotAvailable && !isTearOffMenuMode());
        return state;
    }
    CMDUpdateParams p = updateParams(*row, context, name, brush);
    // The update runs even while editing is blocked, because caption and check mark are still
    // shown; the block affects only enabled.
    const bool updatable = row->update(p);
    state.caption = p.caption;
    state.checked = row->guid && p.checkState == 1;
    // The same order of tests as in CanExecute. An unavailable row whose update returns true is
    // enabled in tear-off mode and disabled otherwise.
    if (blocked || !row->guid) {
        state.enabled = false;
    } else if (isTearOffMenuMode()) {
        state.enabled = true;
    } else {
        state.enabled = row->handler != &CMDNotAvailable && updatable;
    }
    return state;
}

} // namespace

CommandState get_command_state(const std::string& name, const std::string& context, Zantiq::Orvella::Brush::IChosenBrush* brush) {
    return stateOf(findRow(name), name, context, brush);
}

CommandState get_command_state(const Zantiq::Orvella::Commands::KeptCommandRow& item, const std::string& context,
                               Zantiq::Orvella::Brush::IChosenBrush* brush) {
    return stateOf(item.row(), item.key(), context, brush);
}

// The host pointer is compared as well because registering a host made earlier need not change the
// revision. A null result is kept too, so a missing key is not searched for again until something
// changes.
UIITEM_DATA* Zantiq::Orvella::Commands::KeptCommandRow::row() const {
    const ICommandHost* host = &CommandHost();
    if (mRevision != gLookupRevision || mHost != host) {
        mRow = mTable->find(mKey);
        mRevision = gLookupRevision;
        mHost = host;
    }
    return mRow;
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
    const UIITEM_DATA* row = CommandTable::instance().findNumber(commandId);
    return row != nullptr ? row->guid : std::string();
}

bool hasEntry(const std::string& name, bool exactOnly) { return findRow(name, exactOnly) != nullptr; }

// The exact key is required, or an alias could bind the handler to another command's row. The row
// is changed in place, so pointers to it stay valid and no lookup change needs noting.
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
    // Filled in even when a modal state disables the item, so the shortcut can still be shown.
    if (params.guid && params.wantsShortcut) params.shortcutKey = CommandHost().ItemShortcut(params.guid);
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
    // A panel reported as 1 is checked and 0 is unchecked but enabled; a negative answer gives
    // unchecked and disabled.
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

// For n = 3 the host is asked for the source "Filter-Plugins-List-Datasource-3" with the clicked
// index. If it does not run the entry, the user is told the command is not available.
void CMDFilterPluginClick(const CMDParams& params, int n) {
    if (params.menuId == 0) return;
    const std::string source = "Filter-Plugins-List-Datasource-" + std::to_string(n);
    if (!CommandHost().DynamicMenuCommand(source, params.itemIndex)) CMDNotAvailable(params);
}
