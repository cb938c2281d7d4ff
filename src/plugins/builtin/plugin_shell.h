// The shell every built-in plug-in shares: the entry function's selector
// dispatch, the import table of suites acquired by name and version, and
// the globals record that keeps the plug-in's state while the host unloads
// and reloads it. A built-in reaches the host only through its entry
// function and the suites it acquires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "plugins/builtin/suite_calls.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/plugin_registry.h"

namespace Zantiq::Orvella::Plugins::Builtin {

// One suite a plug-in uses; a null `pointer` is skipped by every loop.
struct SuiteImport {
    const char* name;
    int32_t version;
    const void** pointer;
};

constexpr int kMaxImports = 6;

// A brush plug-in's globals: the suite pointers in import order, then its
// random generator's state (the seed it derives its draws from and whether
// it was started).
struct BrushGlobals {
    const void* suites[kMaxImports];
    uint32_t seed;
    uint8_t random_going;
};

struct BrushHandlers {
    int32_t (*add_brush)(XqzPluginMessage* message);
    int32_t (*lock)(XqzPluginMessage* message);
    int32_t (*unlock)(XqzPluginMessage* message);
};

// The suites a brush plug-in that reworks the paint imports, in the order
// its shell acquires them: the block suite first (see BrushShell), the brush
// engine's and the picture suite. Kept where the shell was made, so not
// copied.
struct BrushSuites {
    const XqzBlockSuite* memory = nullptr;
    const XqzBrushSuite* brush = nullptr;
    const XqzPictureSuite* picture = nullptr;
    const SuiteImport imports[3] = {
        {kXqzBlockSuite, kXqzBlockSuiteVersion, reinterpret_cast<const void**>(&memory)},
        {kXqzBrushSuite, kXqzBrushSuiteVersion, reinterpret_cast<const void**>(&brush)},
        {kXqzPictureSuite, kXqzPictureSuiteVersion, reinterpret_cast<const void**>(&picture)},
    };

    BrushSuites() = default;
    BrushSuites(const BrushSuites&) = delete;
    BrushSuites& operator=(const BrushSuites&) = delete;
};

class BrushShell {
public:
    // `imports` lives as long as the shell; its first entry is the block
    // suite the globals record is allocated from.
    BrushShell(const SuiteImport* imports, int count, BrushHandlers handlers);
    int32_t entry(const char* selector, void* message);
    int32_t acquireSuites(XqzBasicSuite* basic);
    int32_t releaseSuites(XqzBasicSuite* basic);
    // Sets the statics again from a globals record; nothing for null.
    void restore(void* globals);

    BrushGlobals* g = nullptr;
    uint32_t seed = 1;
    bool random_going = false;

private:
    const SuiteImport* imports_;
    const void* g_memory_ = nullptr; // the block suite the record came from
    int count_;
    BrushHandlers handlers_;
};

// Fills a registration record's display name (32-bit characters, the last
// left 0) and its length-prefixed identifier (cut to the field).
template <size_t N, size_t M>
void fill_item_names(int32_t (&name)[N], uint8_t (&identifier)[M], const char* display, const char* id) {
    for (size_t i = 0; i + 1 < N && display[i] != 0; ++i) name[i] = int32_t(static_cast<unsigned char>(display[i]));
    size_t length = 0;
    while (length + 1 < M && length < 255 && id[length] != 0) ++length;
    identifier[0] = uint8_t(length);
    for (size_t i = 0; i < length; ++i) identifier[1 + i] = uint8_t(id[i]);
}

// Registers one dab method (flags: a method) under its brush number. The
// name is cut to the record's 127 characters.
int32_t register_dab_method(const XqzBrushSuite& suite, uintptr_t number, const char* name,
                            const char* identifier);

// Registers a plug-in's brushes in table order (each entry has a number, a
// name and an identifier), stopping at the first failure.
template <typename Info, int N>
int32_t register_dab_methods(const XqzBrushSuite& suite, const Info (&brushes)[N]) {
    for (const Info& brush : brushes) {
        if (int32_t result = register_dab_method(suite, uintptr_t(brush.number), brush.name, brush.identifier))
            return result;
    }
    return kXqzNoError;
}

// The brush number a lock or unlock message names, its top bit cleared.
inline uint32_t locked_brush_number(const XqzPluginMessage* message) {
    return uint32_t(reinterpret_cast<uintptr_t>(message->plugin_ref)) & 0x7FFFFFFFu;
}

// The lock of a plug-in whose brushes each paint through a vector procedure
// (`proc`, drawn as `pen`) or else a store procedure (`store`): installs the
// procedure of the brush numbered `number`, handing a store procedure its
// suites first; nothing for a number the table lacks.
template <typename Info, int N, typename StoreSuites>
int32_t lock_vector_or_store_brush(const Info (&brushes)[N], uint32_t number, const BrushSuites& suites, int32_t pen,
                                   StoreSuites& storeSuites) {
    for (const Info& brush : brushes) {
        if (brush.number != number) continue;
        if (brush.proc) return builtin_set_vector_proc(suites.brush, brush.proc, pen);
        storeSuites = StoreSuites{suites.brush, suites.picture, suites.memory};
        return builtin_set_store_proc(suites.brush, brush.store);
    }
    return kXqzNoError;
}

// The entry side every brush plug-in over the block, brush and picture suites
// shares: its suites and shell, its brushes registered in table order
// (`Brushes::brushes()`), and a lock that restores the globals and then
// installs the locked brush's procedure (`Brushes::lock(number, suites)`).
// One `Brushes` type per plug-in; `entry` is its entry function.
template <class Brushes>
class SuiteBrushPlugin {
public:
    static int32_t entry(const char* selector, void* message) { return shell.entry(selector, message); }

private:
    static int32_t add(XqzPluginMessage*) { return register_dab_methods(*suites.brush, Brushes::brushes()); }
    static int32_t lock(XqzPluginMessage* message) {
        const uint32_t number = locked_brush_number(message);
        shell.restore(message->globals);
        return Brushes::lock(number, suites);
    }
    static int32_t unlock(XqzPluginMessage*) { return kXqzNoError; }

    // The shell keeps only the address of the suites' import table.
    static inline BrushSuites suites;
    static inline BrushShell shell{suites.imports, int(std::size(suites.imports)), {add, lock, unlock}};
};

// Copies a length-prefixed string: its length byte and that many bytes.
void pstrcopy(const unsigned char* source, unsigned char* destination);

// The registration object: constructing it lists the plug-in for start-up,
// with its entry function and the interface version it was built for.
class Plugin final : public Plugins::Host::AI_Integrated_Plugin {
public:
    Plugin(XqzEntryFunction entry, XqzVersionFunction version) : AI_Integrated_Plugin(entry, version) {}
    ~Plugin() override;
};

// The interface version the built-ins are compiled against.
int32_t builtin_interface_version();

} // namespace Zantiq::Orvella::Plugins::Builtin
