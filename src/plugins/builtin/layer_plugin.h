// What the built-in lens layer plug-ins share: the selectors of a layer
// plug-in carried to its handlers around the shell, the menu item, a new
// lens layer made under an undo checkpoint, the render of a lens whose
// output pixel depends only on the pixel beneath it (one tone table per
// render), the update-area answer, and the settings block read from the
// layer with its size checked. Settings blocks are big-endian in the layer
// and in documents; the plug-ins read them into their own records and never
// reorder the layer's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "plugins/builtin/plugin_shell.h"

namespace Zantiq::Orvella::Plugins::Builtin {

// The suites a lens plug-in imports, in import order.
struct LensSuites {
    const XqzBlockSuite* memory = nullptr;
    const XqzFloaterSuite* floater = nullptr;
    const XqzPictureSuite* picture = nullptr;
    const XqzLensHostSuite* host = nullptr;
};

// The suites a dialog's calls need, kept acquired while the dialog is open,
// past the handler that opened it (at most eight).
class HeldSuites {
public:
    struct Wanted {
        const char* name;
        int32_t version;
    };
    // Acquires each wanted suite (one that cannot be had is held as null).
    void hold(XqzBasicSuite* basic, std::span<const Wanted> wanted);
    // Gives every held suite back.
    void release();

private:
    XqzBasicSuite* mBasic = nullptr;
    const void* mHeld[8] = {};
};

// Calls `call` with the suite `name` acquired through `basic` and gives the
// suite back after it: the call's answer. The acquire's code when the
// suite cannot be had; 0, with nothing called, when it comes back empty.
template <class Suite, class Call>
int32_t call_with_suite(XqzBasicSuite* basic, const char* name, int32_t version, Call&& call) {
    const Suite* suite = nullptr;
    int32_t result = basic->AcquireSuite(name, version, reinterpret_cast<const void**>(&suite));
    if (result == kXqzNoError && suite != nullptr) {
        result = call(*suite);
        (void)basic->ReleaseSuite(suite);
    }
    return result;
}

// The handlers of the layer selectors; the shell's selectors go to the shell.
struct LensHandlers {
    int32_t (*menu_hit)(XqzFloaterMessage* message);
    int32_t (*options)(XqzFloaterMessage* message);
    int32_t (*render)(XqzFloaterMessage* message);
    // The part of the layer a change beneath affects; null: the part the
    // change covers (an output pixel depends only on the pixel beneath it).
    int32_t (*update_rect)(XqzFloaterUpdateMessage* message) = nullptr;
};

// Registers the menu item of a layer kind under `ref`, the reference the host
// hands back in every message about a layer of that kind.
int32_t add_layer_menu_item(const XqzFloaterSuite& floater, void* ref, const char* name, const char* identifier);

// A lens plug-in's shell: its suites, acquired for every layer selector and
// released after it, and its start-up, which registers its menu item.
class LensShell {
public:
    // `suites` and the names live as long as the shell.
    LensShell(LensSuites& suites, const char* menu_name, const char* identifier, LensHandlers handlers)
        : LensShell(suites, menu_name, identifier, handlers, std::span<const SuiteImport>{}) {}
    // The same with `more` imported after the four lens suites.
    template <size_t N>
    LensShell(LensSuites& suites, const char* menu_name, const char* identifier, LensHandlers handlers,
              const SuiteImport (&more)[N])
        : LensShell(suites, menu_name, identifier, handlers, std::span<const SuiteImport>(more)) {
        static_assert(4 + N <= kMaxImports, "the globals record keeps at most kMaxImports suites");
    }
    int32_t entry(const char* selector, void* message);

private:
    LensShell(LensSuites& suites, const char* menu_name, const char* identifier, LensHandlers handlers,
              std::span<const SuiteImport> more);

    LensSuites& suites_;
    const char* menu_name_;
    const char* identifier_;
    LensHandlers handlers_;
    SuiteImport imports_[kMaxImports] = {};
    BrushShell shell_;
};

// Big-endian fields of a settings block.
inline int16_t be16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }
inline int32_t be32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
inline void put_be16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v) >> 8);
    p[1] = uint8_t(v);
}
inline void put_be32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}
inline float be_float(const uint8_t* p) {
    const uint32_t bits = uint32_t(be32(p));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void put_be_float(uint8_t* p, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_be32(p, int32_t(bits));
}

// The layer's settings block, when it has one of exactly `size` bytes: 0
// and the bytes in `out`; 'CANT' without one or with another size.
int32_t read_settings(const LensSuites& suites, void* layer, size_t size, uint8_t* out);
// A new settings handle holding `bytes`; null when it cannot be made.
XqzHandle new_settings(const LensSuites& suites, const uint8_t* bytes, size_t size);

// Makes a lens layer of the canvas's (or the selection's) size holding a new
// settings block of `defaults`, under an undo checkpoint (`checkpoint`). On
// any failure the document goes back to the checkpoint, the handle is
// freed and the code answered (0 when only the layer is missing, with
// `*layer` null).
int32_t new_lens_layer(const LensSuites& suites, void* plugin_ref, const char* name, const uint8_t* defaults,
                       size_t size, void** layer, void** checkpoint);

// The new lens layer a menu hit asks for: new_lens_layer for the message's
// plug-in, the layer handed to the message. Null, with `*code` the menu
// hit's answer and the message untouched, when no layer was made.
void* new_menu_hit_layer(const LensSuites& suites, XqzFloaterMessage* message, const char* name,
                         const uint8_t* defaults, size_t size, void** checkpoint, int32_t* code);

// Renders the whole layer: the composite beneath it, each colour channel
// through `table`, 0 in the top byte. A row beneath that lies off the canvas
// reads white. Nothing is written unless the row buffer can be had ('!MEM');
// a failed row call is answered with its code.
int32_t render_through_table(const LensSuites& suites, void* layer, const uint8_t table[256]);

// Renders the layer through the tone table of a settings block of a kind
// (`usable`, `table` as in LensSettingsKind); 'CANT', with nothing written,
// for a block the kind cannot render.
int32_t render_settings(const LensSuites& suites, void* layer, const uint8_t* block, bool (*usable)(const uint8_t*),
                        void (*table)(const uint8_t*, uint8_t[256]));
// The same from the layer's stored block of `size` bytes ('CANT' without one).
int32_t render_stored_settings(const LensSuites& suites, void* layer, size_t size, bool (*usable)(const uint8_t*),
                               void (*table)(const uint8_t*, uint8_t[256]));

// The dialog of a tone-table lens that previews on the layer itself: while it
// is open, renders of its layer read its working copy.
struct PreviewingDialog {
    bool open = false;
    void* layer = nullptr;
    XqzHandle copy = nullptr;
    // Runs `show` (its answer returned) with `working` previewed on `on` meanwhile.
    template <class Show> int32_t run(void* on, XqzHandle working, Show&& show) {
        open = true;
        layer = on;
        copy = working;
        const int32_t result = show();
        *this = PreviewingDialog{};
        return result;
    }
};
// A render of a layer of a tone-table lens kind (as render_settings) while
// `dialog` may be open: its working copy for its layer, nothing for another
// layer, and the stored block of `size` bytes when no dialog is open.
int32_t render_with_dialog(const LensSuites& suites, const PreviewingDialog& dialog, void* layer, size_t size,
                           bool (*usable)(const uint8_t*), void (*table)(const uint8_t*, uint8_t[256]));
// A Render message as render_with_dialog answers it for the message's
// layer; 'PARM' when it names none.
int32_t render_message_with_dialog(const LensSuites& suites, const PreviewingDialog& dialog,
                                   const XqzFloaterMessage* message, size_t size, bool (*usable)(const uint8_t*),
                                   void (*table)(const uint8_t*, uint8_t[256]));

// The part of the asked area the layer covers (an output pixel depends only
// on the pixel beneath it).
int32_t answer_covered_area(const LensSuites& suites, XqzFloaterUpdateMessage* message);

// The whole layer (0, 0, height, width), for a lens whose every pixel may
// show what lies anywhere beneath it.
int32_t answer_whole_layer(const LensSuites& suites, XqzFloaterUpdateMessage* message);

// Redraws the whole layer.
inline void redraw_layer(const LensSuites& suites, void* layer) { (void)suites.floater->Redraw(layer, nullptr); }

// A settings block check as documents and scripts are checked: the kind's
// identifier, its block size and whether the block's values can be rendered.
struct LensSettingsKind {
    const char* identifier;
    size_t size;
    bool (*usable)(const uint8_t* block);
    // Fills a tone table from a usable block.
    void (*table)(const uint8_t* block, uint8_t out[256]);
};
// The built-in lens kinds whose settings blocks are checked this way.
std::span<const LensSettingsKind> lens_settings_kinds();
// Whether a block of `size` bytes is a usable block of the kind.
bool lens_settings_usable(const LensSettingsKind& kind, const uint8_t* block, size_t size);

} // namespace Zantiq::Orvella::Plugins::Builtin
