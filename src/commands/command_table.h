// The command table: every user-interface item key ("Toolbox|Brush",
// "MenuFile|Quit") bound to the handler that runs it and the update function
// that reports whether it is enabled, checked and what caption it shows; some
// rows also carry a legacy command number (7777 for none) through which the
// number-driven parts of the program reach the same commands.
//
// Commands whose area supplies no implementation yet are bound to
// CMDNotAvailable, which tells the user so; an area attaches its handler and
// update function by the row's key (attach_command).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/menu_update_manager.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

struct CMDParams {
    CMDParams() = default;
    CMDParams(short menuId, short itemIndex, std::string guid, const std::string& context,
              const std::string& invokedName, Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);

    short menuId = 0;    // menu number of a menu or palette click
    short itemIndex = 0; // the item's index within that menu
    int32_t value = 0;   // extra value from the palette function dispatcher
    uint64_t reserved = 0;
    bool reservedFlag = false;
    std::string guid;        // the key of the row that runs
    std::string context;     // the caller's context
    std::string invokedName; // the name the command was asked by, before aliases
    // The chosen brush, as the caller hands it to the command (null: the
    // caller handed none, and the command runs without one).
    Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr;
};

struct CMDUpdateParams {
    std::string name;             // the key asked about, before aliases
    const char* guid = nullptr;   // the key of the row whose update runs
    std::wstring caption;         // out: caption to show; empty leaves it
    uint8_t checkState = 0;       // out: 0 none, 1 checked, 2 checkable, not checked
    uint32_t shortcutKey = 0;     // out: keyboard shortcut code
    // in: whether the caller reads shortcutKey; the table's own queries
    // (enabled, checked, caption) do not, and leave it unasked.
    bool wantsShortcut = true;
    std::string context;
    short subIndex = -1;
    // The chosen brush the caller of the query (or of the run the update
    // precedes) handed (null: none).
    Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr;
};

using CMDHandler = void (*)(const CMDParams&);
using CMDUpdate = bool (*)(CMDUpdateParams&);

constexpr uint32_t kNoCommandNumber = 7777;

struct UIITEM_DATA {
    const char* guid;
    uint32_t commandId;
    CMDHandler handler;
    CMDUpdate update;
};

// The rows in table order (the order decides which row a shared command
// number runs).
UIITEM_DATA* command_table_rows(size_t* count);

class UIItemMap {
public:
    // Hashed: the menus' states are refreshed by looking every item up by name.
    using Map = std::unordered_map<std::string, UIITEM_DATA*>;
    UIItemMap() = default;
    UIItemMap(UIITEM_DATA* rows, unsigned int count);
    // The row under its key, unless a row holds that key already.
    void add(UIITEM_DATA* row);
    // The row of name, following the aliases the item catalogue declares
    // (unless exactOnly) up to depth levels; end() when there is none.
    Map::const_iterator find(const std::string& name, bool exactOnly, int depth) const;
    Map::const_iterator end() const { return mMap.end(); }

private:
    Map mMap;
};

namespace Zantiq::Orvella::Commands {

// What the table asks of the rest of the program. The defaults are those of a
// program without a user interface and without tools: editing is never
// blocked, every state change is accepted, no item has an alias or shortcut,
// and an item the table does not know is not run.
class ICommandHost {
public:
    // A host made or gone may answer the aliases otherwise: the rows kept by
    // key are found again (see KeptCommandRow).
    ICommandHost();
    ICommandHost(const ICommandHost&) = delete;
    ICommandHost& operator=(const ICommandHost&) = delete;
    virtual ~ICommandHost();
    // True while editing is blocked (a mask being adjusted, the dropper, a
    // tool that suspends editing).
    virtual bool EditNullActive() { return false; }
    // The current tool's consent to a command (its number, 7777 for none).
    virtual bool AcceptStateChange(uint32_t /*commandId*/) { return true; }
    // The idle machinery is told that an event was received.
    virtual void EventReceived() {}
    // The item catalogue: false when it knows no item of that key; otherwise
    // alias is the key it stands for (empty for none). A host whose answers
    // change says so with note_command_lookup_changed().
    virtual bool ItemAlias(const std::string& /*key*/, std::string& /*alias*/) { return false; }
    virtual uint32_t ItemShortcut(const std::string& /*key*/) { return 0; }
    // Runs an item only the user interface knows; false when it knows none.
    virtual bool RunUnknownItem(const std::string& /*key*/, const std::string& /*context*/) {
        return false;
    }
    // Runs entry index of a dynamic menu bound to the named data source.
    virtual bool DynamicMenuCommand(const std::string& /*source*/, short /*index*/) { return false; }
    // The menus follow a change of state (after a palette dispatch).
    virtual void MenuUpdate() {}
    // One line about a fault the command layer recovered from (a control the
    // update table could not take). Default: standard error.
    virtual void Report(const std::string& line);
    // The shell's brush session, which the program's callers of the table
    // (menus, palettes, requests, the palette dispatcher) hand the commands
    // they run and the updates they ask, in CMDParams::brush and
    // CMDUpdateParams::brush. The table itself never reads it: a call that
    // was handed no brush runs without one. Default: none.
    virtual Brush::IChosenBrush* BrushToHand() { return nullptr; }
};
// The shell registers its host; the caller keeps ownership.
using CommandHostSlot = Registered<ICommandHost>;
inline ICommandHost& CommandHost() { return CommandHostSlot::get(); }

} // namespace Zantiq::Orvella::Commands

namespace Zantiq::Orvella::Commands {

// A row a higher library adds to the table at start, after the rows written
// here. False, and nothing added, when a row already has its key or it has
// none.
bool add_command_row(const UIITEM_DATA& row);

// A menu bar item a higher library adds at start: the key of the title of
// the submenu (or menu of the bar) it sits in, its own key (the key of its
// command row) and the key of the item it follows there (empty: it comes
// first). Where the submenu holds no item of that key it comes last. Its text is the item
// strings' entry of its key, as every item's is.
struct AddedMenuItem {
    std::string submenu;
    std::string key;
    std::string after;
};
// Adds the item's command row and the item, which every menu bar holding its
// submenu then shows. False, and nothing added, when the row is refused, the
// item names no submenu or the row's key is not the item's.
bool add_menu_item(const UIITEM_DATA& row, const AddedMenuItem& item);
// The items added, in the order they were added.
const std::vector<AddedMenuItem>& added_menu_items();

// The command table in one object: the rows written in the program followed
// by those added at start, the items added to the menus, the look-up of the
// rows by key (kept current as rows are added) and the registrations of the
// command numbers for the menus' updates. The free functions of the table
// answer from the program's one table; a table made anew holds only the
// written rows and registrations.
class CommandTable {
public:
    CommandTable();
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    // The program's table, made on first use and never destroyed, so that a
    // menu refreshed while static objects are torn down still finds it.
    static CommandTable& instance();

    // The rows in table order.
    std::vector<UIITEM_DATA>& rows() { return mRows; }
    // The row of the key, following the item catalogue's aliases unless
    // exactOnly; null when there is none.
    UIITEM_DATA* find(const std::string& key, bool exactOnly = false) const;
    // The first row with the number; null when none has it.
    UIITEM_DATA* findNumber(uint32_t number);
    // As add_command_row and add_menu_item.
    bool addRow(const UIITEM_DATA& row);
    bool addMenuItem(const UIITEM_DATA& row, const AddedMenuItem& item);
    const std::vector<AddedMenuItem>& addedItems() const { return mAdded; }

    // The registrations, the written ones first.
    const std::vector<CommandRegistration>& registrations() const { return mRegistrations; }
    // The registration of a number; null when it has none.
    const CommandRegistration* registration(int command) const;
    // As add_command_registration.
    bool addRegistration(short command, Rule rule);
    // A registration of numbers none of which is filed yet, with records of
    // its own (a rule alone files under add_command_registration). False, and
    // nothing filed, when a number is filed already, it names no number or it
    // has no records, or its primary category is none.
    bool addRegistration(const CommandRegistration& row);

private:
    std::vector<UIITEM_DATA> mRows;
    std::vector<AddedMenuItem> mAdded;
    UIItemMap mMap;
    std::vector<CommandRegistration> mRegistrations;
};

// The rows and registrations written in the program, which every table
// starts from.
std::vector<UIITEM_DATA> written_command_rows();
std::vector<CommandRegistration> written_command_registrations();

} // namespace Zantiq::Orvella::Commands

// ---- execution and queries (main thread)

// Runs the item named name. False when nothing ran: editing blocked, the
// update function or the current tool refused, or the name is unknown to the
// table and the user interface (then the user is told).
bool execute_command(const std::string& name, const CMDParams& params);
// Runs the first row with that number; false when none has it (nothing is
// shown) or the current tool refused.
bool execute_command(unsigned int commandId, const CMDParams& params);
// Whether the item may run now: never while editing is blocked. The queries
// hand their update the brush they are given (none unless given).
bool is_command_enabled(const std::string& name, const std::string& context,
                        Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);
bool is_command_checked(const std::string& name, const std::string& context,
                        Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);
std::wstring get_command_caption(const std::string& name, const std::string& context,
                                 Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);
// The three answers above at once, from one look-up of the row and one call
// of its update function: what a menu shows of its items on every refresh.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    std::wstring caption;
};
CommandState get_command_state(const std::string& name, const std::string& context,
                               Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);

namespace Zantiq::Orvella::Commands {

// Said by whatever may make a key find another row: a row added to a table,
// a command host made or gone, a change of what the host's ItemAlias answers
// (the item catalogue filled or emptied, the framework made or ended).
void note_command_lookup_changed();

// A key and the row it finds, for a caller that asks about the same key again
// and again (a menu item on every refresh): the row is looked up again only
// when the look-up may answer otherwise (a change noted as above since, or
// another host registered), so it is always the row the key finds now.
class KeptCommandRow {
public:
    // The key's row in that table (the program's unless given).
    explicit KeptCommandRow(std::string key, const CommandTable& table = CommandTable::instance())
        : mKey(std::move(key)), mTable(&table) {}
    const std::string& key() const { return mKey; }
    // Null when the key finds no row.
    UIITEM_DATA* row() const;

private:
    std::string mKey;
    const CommandTable* mTable;
    mutable UIITEM_DATA* mRow = nullptr;
    mutable uint64_t mRevision = 0; // 0: not looked up yet
    mutable const ICommandHost* mHost = nullptr;
};

} // namespace Zantiq::Orvella::Commands

// As get_command_state by the kept row's key.
CommandState get_command_state(const Zantiq::Orvella::Commands::KeptCommandRow& item, const std::string& context,
                               Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);
// 0 when the name finds no row.
uint32_t get_command_id(const std::string& name);
CMDHandler get_handler(const std::string& name);
std::string get_aliased_guid(const std::string& name);
// The key of the first row with the number; empty when none.
std::string get_guid(unsigned int commandId);
bool hasEntry(const std::string& name, bool exactOnly);

bool CanExecute(UIITEM_DATA& row, const std::string& context, const std::string& name,
                Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);
bool IsChecked(UIITEM_DATA& row, const std::string& context, const std::string& name,
               Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr);

// Binds an area's implementation to the row of exactly that key (a null
// update keeps the row's). False when no row has the key or handler is null.
bool attach_command(const std::string& key, CMDHandler handler, CMDUpdate update);
// One command of an area's list: the item key, its handler and its update
// (null keeps the row's).
struct CommandRow {
    const char* key;
    CMDHandler handler;
    CMDUpdate update = nullptr;
};
// Binds every command of an area's list, in order.
template <size_t N> void attach_commands(const CommandRow (&rows)[N]) {
    for (const CommandRow& row : rows) (void)attach_command(row.key, row.handler, row.update);
}
// True when the name finds a row whose area has supplied its handler (the
// row no longer answers that it is not available).
bool command_available(const std::string& name);

// ---- the tool state guard: only the outermost scope asks the current tool;
// a command run from inside another is accepted.
class CommandStateScope {
public:
    CommandStateScope();
    ~CommandStateScope();
    CommandStateScope(const CommandStateScope&) = delete;
    CommandStateScope& operator=(const CommandStateScope&) = delete;
    bool AcceptStateChange(uint32_t commandId);

private:
    bool mOutermost;
};

// ---- shared handlers and update functions
// Enabled when no modal menu state is active; fills the shortcut key (when
// the caller wants it).
bool CMDGenericUpdate(CMDUpdateParams& params);
// Enabled as CMDGenericUpdate, and only with an open document.
bool CMDNoDocumentUpdate(CMDUpdateParams& params);
// Panel toggles: as CMDGenericUpdate; checkable.
bool CMDTogglePanelUpdate(CMDUpdateParams& params);
bool CMDStubUpdateTODO(CMDUpdateParams& params);
bool CMDStubUpdateCheckedTODO(CMDUpdateParams& params);
void CMDStubTODO(const CMDParams& params);
// Tells the user that the command of params.guid is not available.
void CMDNotAvailable(const CMDParams& params);

// Tracing-paper opacity and drawing mode (0 anywhere, 1 outside, 2 inside the
// selection), reached through the menus' forwarding instances below.
void CMDSetTracingOpacity(const CMDParams& params, int percent);
bool CMDSetTracingOpacityUpdate(CMDUpdateParams& params, int percent);
void CMDSetFrisketMode(const CMDParams& params, int mode);
bool CMDSetFrisketModeUpdate(CMDUpdateParams& params, int mode);

template <int N> void CMDSetTracingOpacityTo(const CMDParams& p) { CMDSetTracingOpacity(p, N); }
template <int N> bool CMDSetTracingOpacityUpdateTo(CMDUpdateParams& p) { return CMDSetTracingOpacityUpdate(p, N); }
template <int M> void CMDSetFrisketModeTo(const CMDParams& p) { CMDSetFrisketMode(p, M); }
template <int M> bool CMDSetFrisketModeUpdateTo(CMDUpdateParams& p) { return CMDSetFrisketModeUpdate(p, M); }

// Entry itemIndex of the dynamic filter plug-in menu N; nothing for a
// menuId of 0.
void CMDFilterPluginClick(const CMDParams& params, int n);
template <int N> void CMDFilterPluginClickN(const CMDParams& p) { CMDFilterPluginClick(p, N); }
