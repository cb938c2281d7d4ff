// Control procedures by name: a classic palette control carries a name, not
// its procedures; these lookups turn the name into the procedure to install
// (a slider's change and stuffing procedures, a picture's indicator, a colour
// rectangle's or radio group's double click, a list's scroll metrics) through
// the item-name tables. The procedures belong to the areas that own the
// edited values, which register them here under their procedure names
// ("opacity_changeproc"), or bind a slider's two to its command number (the
// brush settings' sliders, whose rows name no procedures); a lookup answers
// null when the control has no procedure of that kind or its owner has not
// registered it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>

struct slider_object;
struct masked_24_bit_object;
struct scroll_bar_object;

namespace Zantiq::Orvella::Commands {

using ChangeProc = void (*)();
using StuffingProc = int32_t* (*)(slider_object*); // the 16.16 variable the slider edits
using IndicatorProc = void (*)(masked_24_bit_object*);
using ColorDoubleClickProc = void (*)();
using ScrollMetricsProc = void (*)(scroll_bar_object*, unsigned long*, unsigned long*,
                                   unsigned long*, unsigned long*);
using GroupDoubleClickProc = void (*)(short);

// The procedures the areas register, by procedure name and type.
class ControlProcedures {
public:
    static ControlProcedures& instance();
    template <class Proc> void add(const std::string& name, Proc proc) {
        mProcs[name] = Entry{&typeid(Proc), reinterpret_cast<void (*)()>(proc)};
    }
    void remove(const std::string& name) { mProcs.erase(name); }
    // A slider's procedures bound to its command number; a slider bound so
    // answers these whatever its row of names says.
    struct SliderProcs {
        ChangeProc change = nullptr;
        StuffingProc stuffer = nullptr;
    };
    void bind_slider(int command, ChangeProc change, StuffingProc stuffer) {
        mSliders[command] = SliderProcs{change, stuffer};
    }
    void unbind_slider(int command) { mSliders.erase(command); }
    // Both null when nothing is bound to the command.
    SliderProcs bound_slider(int command) const {
        const auto found = mSliders.find(command);
        return found == mSliders.end() ? SliderProcs{} : found->second;
    }
    // Null when none of that name and type is registered.
    template <class Proc> Proc find(const std::string& name) const {
        const auto found = mProcs.find(name);
        if (found == mProcs.end() || *found->second.type != typeid(Proc)) return nullptr;
        return reinterpret_cast<Proc>(found->second.proc);
    }

private:
    struct Entry {
        const std::type_info* type;
        void (*proc)();
    };
    std::map<std::string, Entry> mProcs;
    std::map<int, SliderProcs> mSliders;
};

// The procedure names of a command layer slider's command number (null for
// none): the change procedure and the stuffing procedure. False for a number
// without a row of names (the brush settings' sliders bind their procedures
// by number instead).
bool slider_procedure_names(int command, const char** change, const char** stuffing);

} // namespace Zantiq::Orvella::Commands

// Each takes the control's length-prefixed name (a length byte, then up to
// 255 characters).
// Sliders, by command name.
Zantiq::Orvella::Commands::ChangeProc sldr_changeproc_dispatcher(const unsigned char* name);
Zantiq::Orvella::Commands::StuffingProc sldr_stuffingproc_dispatcher(const unsigned char* name);
// Picture objects, by the indicator's category name.
Zantiq::Orvella::Commands::IndicatorProc indicator_proc_dispatcher(const unsigned char* name);
// True for a picture object of its own name "Mixer Palette Click".
bool m24_handles_optionkey_dispatcher(const unsigned char* name);
// Colour rectangles, by command name: the background and current colour.
Zantiq::Orvella::Commands::ColorDoubleClickProc
rect_prog_dblclick_proc_dispatcher(const unsigned char* name);
// Scroll bars, by category name: the layer, mask and palette lists.
Zantiq::Orvella::Commands::ScrollMetricsProc sb_metrics_proc_dispatcher(const unsigned char* name);
// Radio groups, by the radio-button double-click names: "Tool", "Mixer Tool".
Zantiq::Orvella::Commands::GroupDoubleClickProc rb_dblclick_proc_dispatcher(const unsigned char* name);
