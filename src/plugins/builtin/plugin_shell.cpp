// The built-in plug-ins' shared shell.
#include "plugins/builtin/plugin_shell.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Zantiq::Orvella::Plugins::Builtin {

// The count is capped at kMaxImports because restore() and start-up use the same index for the
// import table and the record's fixed suites array.
BrushShell::BrushShell(const SuiteImport* imports, int count, BrushHandlers handlers)
    : imports_(imports), count_(count < kMaxImports ? count : kMaxImports), handlers_(handlers) {}

int32_t BrushShell::acquireSuites(XqzBasicSuite* basic) {
    for (int i = 0; i < count_; ++i) {
        if (imports_[i].pointer == nullptr) continue;
        if (int32_t result = basic->AcquireSuite(imports_[i].name, imports_[i].version, imports_[i].pointer))
            return result;
    }
    return kXqzNoError;
}

// An import whose suite pointer is still null was not acquired, so it is passed over; the first
// failing release ends the loop.
int32_t BrushShell::releaseSuites(XqzBasicSuite* basic) {
    for (int i = 0; i < count_; ++i) {
        if (imports_[i].pointer == nullptr || *imports_[i].pointer == nullptr) continue;
        if (int32_t result = basic->ReleaseSuite(*imports_[i].pointer)) return result;
    }
    return kXqzNoError;
}

// Copies the record's suite pointers back through the import table, so a plug-in's own suite
// variables are usable again after a reload. The record's seed replaces the shell's, so a draw
// that changes only the shell's seed is lost at the next restore.
void BrushShell::restore(void* globals) {
    g = static_cast<BrushGlobals*>(globals);
    if (g == nullptr) return;
    for (int i = 0; i < count_; ++i)
        if (imports_[i].pointer != nullptr) *imports_[i].pointer = g->suites[i];
    seed = g->seed;
    random_going = g->random_going != 0;
}

int32_t BrushShell::entry(const char* selector, void* raw) {
    auto* message = static_cast<XqzPluginMessage*>(raw);
    if (selector == nullptr || message == nullptr) return kXqzBadParameter;
    if (std::strcmp(selector, kXqzUnloadSelector) == 0) {
        message->globals = g;
        return kXqzNoError;
    }
    if (std::strcmp(selector, kXqzReloadSelector) == 0) {
        restore(message->globals);
        return kXqzNoError;
    }
    if (std::strcmp(selector, kXqzStartupSelector) == 0) {
        if (message->basic == nullptr) return kXqzBadParameter;
        // Suites come before the record, since the record is allocated from the first import's
        // suite.
        if (int32_t result = acquireSuites(message->basic)) return result;
        const auto* memory = static_cast<const XqzBlockSuite*>(*imports_[0].pointer);
        // A new start by the host that allocated the record before (the
        // program empties its registry and starts the plug-ins again) takes
        // that record again, so that no start leaves one behind.
        void* block = g != nullptr && g_memory_ == memory ? g : nullptr;
        if (block == nullptr) {
            if (int32_t result = memory->AllocateBlock(int64_t(sizeof(BrushGlobals)), &block)) return result;
            g_memory_ = memory;
        }
        g = static_cast<BrushGlobals*>(block);
        // A reused record still holds its old contents; clearing it leaves null in the slots that
        // no import fills.
        std::memset(g, 0, sizeof *g);
        for (int i = 0; i < count_; ++i)
            if (imports_[i].pointer != nullptr) g->suites[i] = *imports_[i].pointer;
        g->seed = seed;
        g->random_going = random_going ? 1 : 0;
        message->globals = g;
        return handlers_.add_brush(message);
    }
    if (std::strcmp(selector, kXqzShutdownSelector) == 0) {
        (void)releaseSuites(message->basic);
        return kXqzNoError;
    }
    if (std::strcmp(selector, kXqzAboutSelector) == 0) return kXqzNoError;
    // The globals are not restored here; a lock handler that needs them calls restore() itself, as
    // SuiteBrushPlugin's does.
    if (std::strcmp(selector, kXqzLockSelector) == 0) return handlers_.lock(message);
    if (std::strcmp(selector, kXqzUnlockSelector) == 0) return handlers_.unlock(message);
    return kXqzNoError;
}

// The number travels as the pointer-sized reference, and locked_brush_number() keeps only its low
// 31 bits, so a number must fit in those to be matched at lock. Zeroing the record first matters
// because fill_item_names() writes no terminator after the name.
int32_t register_dab_method(const XqzBrushSuite& suite, uintptr_t number, const char* name,
                            const char* identifier) {
    XqzAddBrushData data;
    std::memset(&data, 0, sizeof data);
    fill_item_names(data.name, data.identifier, name, identifier);
    data.flags = kXqzMethodBrush;
    return suite.add_brush(reinterpret_cast<void*>(number), &data);
}

// A length byte of 5 copies 6 bytes; the destination needs up to 256, and the two must not
// overlap.
void pstrcopy(const unsigned char* source, unsigned char* destination) {
    std::memcpy(destination, source, size_t(source[0]) + 1);
}

Plugin::~Plugin() = default;

int32_t builtin_interface_version() { return kXqzInterfaceVersion; }

} // namespace Zantiq::Orvella::Plugins::Builtin
