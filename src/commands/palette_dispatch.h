// The palette function dispatcher: a palette control, legacy menu item,
// custom palette command button or plug-in menu entry reports what the user
// did by the control's name ("Set Brush Opacity"). The name gives a command
// number (commands/item_names.h); the dispatcher reads the control's new value
// as that number's action needs it and runs the action. Actions belong to the
// areas that own the edited state, which attach them here by number; numbers
// without an action of their own run through the command table, and names the
// table does not know run as item keys.
#pragma once

#include "commands/command_table.h"
#include "platform/strings/kvo_string.h"

#include <functional>
#include <map>
#include <optional>
#include <span>

namespace Zantiq::Orvella::DataBinding {
class IPaletteObject;
}

namespace Zantiq::Orvella::Commands {

// What the dispatcher reads from the control before an action runs. An
// action that reads a value runs only when the control carries a value of
// that kind (asked with its Has operation), except UncheckedShort.
enum class PaletteValue : unsigned char {
    Fixed,          // a slider's 16.16 value
    Short,          // a pop-up or radio value
    Bool,           // a check box
    Call,           // nothing: a button, or an action that decides alone
    RefreshOnly,    // no action: the menus are refreshed
    UncheckedShort, // the 16-bit value, read without asking (a control must be there)
    StringShort,    // a text and a 16-bit value, both required
    Own,            // the dispatcher's own logic (tool choices and resets)
};

// The number's action kind; nothing for a number without an action of its
// own (it runs through the command table).
std::optional<PaletteValue> palette_action_kind(short number);

// A command number with an action of its own and what its action reads.
struct PaletteActionRow {
    short number;
    PaletteValue kind;
};
// The table of the process, by number: the command layer's rows and the brush
// settings' (read from the brush settings table) from the start, and the rows
// the areas above the command layer add at start-up. The span holds until
// rows are next added.
std::span<const PaletteActionRow> PaletteActionRows();
// Adds an area's rows. A row the table already holds with the same kind is
// taken again without change; a number it holds with another kind, or a
// number repeated in rows with two kinds, refuses the whole call: false,
// nothing added, and the command host is told which number.
bool AddPaletteActionRows(std::span<const PaletteActionRow> rows);

// What an attached action receives: the command parameters built from the
// item code and value, the control (may be null) and the value read.
struct PaletteCall {
    const CMDParams& params;
    DataBinding::IPaletteObject* object;
    int fixed = 0;  // Fixed
    short value = 0; // Short, UncheckedShort, StringShort (after the number's own adjustment)
    bool on = false; // Bool
    TKvoStringUTF8 text; // StringShort
};
using PaletteAction = std::function<void(const PaletteCall&)>;

// The actions the areas attach by command number; a number without one
// does nothing but refresh the menus (the owning area is not there).
class PaletteActions {
public:
    static PaletteActions& instance();
    // False (and nothing attached) for a number that has no action of its
    // own or whose logic the dispatcher keeps (kind Own but the resets that
    // call out), or for an empty action.
    bool attach(short number, PaletteAction action);
    void detach(short number);
    const PaletteAction* find(short number) const;

private:
    std::map<short, PaletteAction> mActions;
};

// What the dispatcher's own tool actions ask of areas not in this library.
// Default: nothing to refresh, no sketch pad.
class IPaletteNeighbours {
public:
    virtual ~IPaletteNeighbours() = default;
    // The brush panels follow a new tool, method or dab type.
    virtual void UpdateBrushContextUI() {}
    // The sketch pad's current brush source (999: the toolbox's tool).
    virtual void SetSketchPadBrush(int) {}
};

} // namespace Zantiq::Orvella::Commands

// Runs the action of the named control. itemCode carries the menu number in
// its high 16 bits and the item index in its low 16 bits; value is passed on
// in the command parameters. A null name does nothing; a name the command
// names do not hold runs as an item key (without a menu refresh); every
// numbered dispatch ends with a menu refresh.
void function_dispatcher(const char* name, Zantiq::Orvella::DataBinding::IPaletteObject* object,
                         int itemCode, short value);
// The same with a length-prefixed name (a length byte, then up to 255 bytes).
void function_dispatcher(const unsigned char* name,
                         Zantiq::Orvella::DataBinding::IPaletteObject* object, int itemCode,
                         short value);
