// The host's general suites: plug-in queries, blocks and handles, progress
// and text, modal state, and file-format registration.
#include "plugins/host/basic_suites.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <string>

#include "document/pointer_entry.h"
#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "plugins/host/host_services.h"
#include "plugins/host/output_preview_suite.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "tools/tool_selector.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// ---- the plug-in queries: stubs kept for the slot order.
int32_t stub_plugin_out(void*, void*) { return kXqzNoError; }
// These stubs report success and write nothing through their pointer arguments, so a caller's out
// variable keeps whatever it held before the call.
int32_t stub_plugin_arch(void*, uint8_t*) { return kXqzNoError; }
int32_t stub_plugin_i64_out(void*, int64_t*) { return kXqzNoError; }
int32_t stub_plugin_i64(void*, int64_t) { return kXqzNoError; }
int32_t stub_plugin_ptr_out(void*, void**) { return kXqzNoError; }
int32_t stub_count(int64_t*) { return kXqzNoError; }
int32_t stub_nth(int64_t, void**) { return kXqzNoError; }
int32_t stub_running(void**) { return kXqzNoError; }
int32_t stub_call(void*, const char*, void*) { return kXqzNoError; }

constexpr XqzMacPluginSuite kMacPluginFunctions = {stub_plugin_out, stub_plugin_arch};
// The tables are filled by position, so an entry's place decides which slot it serves; one stub
// can stand in several slots that share a signature.
constexpr XqzPluginSuite kPluginFunctions = {
    stub_plugin_i64_out, stub_plugin_i64, stub_plugin_i64_out, stub_plugin_ptr_out,
    stub_plugin_out,     stub_plugin_i64_out, stub_count,     stub_nth,
    stub_running,        stub_plugin_out,  stub_call,         stub_plugin_out,
};

// ---- blocks. The size field sits in the last 4 of 16 leading bytes, so
// the address handed out keeps the heap's alignment.
constexpr size_t kBlockHeader = 16;
// Requests above this many bytes need TileMemoryPrep's agreement before the heap is tried. Smaller
// ones go to the heap first and turn to TileMemoryPrep only after a failure.
constexpr int64_t kAskFirstAbove = 8192;

// The header field is an int32_t, so 2147483647 is the largest size accepted and 2147483648 is
// refused. Passing this check also keeps the later addition of the 16 header bytes from
// overflowing.
bool storable(int64_t size) { return size >= 0 && size <= INT32_MAX; }
// Valid only for an address that hand_out returned: it steps back over the header to the pointer
// that the heap knows and that free and realloc need.
unsigned char* base_of(void* block) { return static_cast<unsigned char*>(block) - kBlockHeader; }
// Gives the size the plug-in asked for, not the capacity, which can be larger when a kept block
// was reused.
int32_t stored_size(void* block) {
    int32_t size;
    std::memcpy(&size, static_cast<unsigned char*>(block) - sizeof size, sizeof size);
    return size;
}
// Writes the size and returns the plug-in's address: for a base at 0x1000 the size sits at 0x100C
// and the block starts at 0x1010. New, reused and resized blocks must all pass through here, or
// stored_size would read a stale size.
void* hand_out(unsigned char* base, int64_t size) {
    const int32_t stored = static_cast<int32_t>(size);
    std::memcpy(base + kBlockHeader - sizeof stored, &stored, sizeof stored);
    return base + kBlockHeader;
}

// The last large block disposed, kept for the next request it can hold
// (its size down to half the block's): a plug-in that renders again (a lens
// redrawn, a dialog's preview) takes the same memory instead of pages fresh
// from the system, each cleared by the system on its first touch. One block
// at most, of 4 to 256 MB.
constexpr size_t kKeptLeast = size_t(4) << 20, kKeptMost = size_t(256) << 20;
// base and bytes change together under the mutex: either a null base with 0 bytes, or a base with
// its usable heap size. The slot owns the memory while base is set.
struct KeptBlock {
    std::mutex mutex;
    unsigned char* base = nullptr;
    size_t bytes = 0;
};
KeptBlock& kept_block() {
    static KeptBlock kept;
    return kept;
}

// Hands the kept block over to the caller and empties the slot, or returns null when it does not
// fit. Here bytes includes the header. The memory still holds its old contents, so a plug-in can't
// count on zeros, just as with malloc.
unsigned char* take_kept_block(size_t bytes) {
    // A kept block has at least 4 MB and serves requests down to half its size, so nothing under 2
    // MB can match and the lock can be skipped.
    if (bytes < kKeptLeast / 2) return nullptr;
    KeptBlock& kept = kept_block();
    std::lock_guard<std::mutex> lock(kept.mutex);
    // With 10 MB kept, a request for 6 MB is served, while one for 4 MB is turned down so that it
    // does not tie up a block more than twice its size.
    if (kept.base == nullptr || kept.bytes < bytes || kept.bytes / 2 > bytes) return nullptr;
    unsigned char* base = kept.base;
    kept.base = nullptr;
    kept.bytes = 0;
    return base;
}

// Takes the heap's own pointer, not the plug-in's address. A block in the kept range replaces the
// one in the slot, so the latest disposed stays.
void dispose_base(unsigned char* base) {
    // The heap is asked for the capacity because the header may hold less: a 10 MB block reused
    // for a 6 MB request must be kept again as 10 MB, or it would seem to shrink with each reuse.
    const size_t bytes = malloc_usable_size(base);
    if (bytes < kKeptLeast || bytes > kKeptMost) {
        std::free(base);
        return;
    }
    KeptBlock& kept = kept_block();
    unsigned char* before = nullptr;
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        before = kept.base;
        kept.base = base;
        kept.bytes = bytes;
    }
    // The displaced block is freed after the lock is released, so other threads don't wait on the
    // heap; free accepts the null left by an empty slot.
    std::free(before);
}

int32_t check_memory(void*) { return kXqzNoError; }
int32_t total_memory(int64_t* first, int64_t* second) {
    if (first == nullptr || second == nullptr) return kXqzBadParameter;
    *first = *second = 0;
    return kXqzNoError;
}
// TileMemoryPrep's answer is ignored here, unlike for large blocks: NewHandle alone decides
// whether the request succeeds.
int32_t new_handle(int64_t size, char*** out) {
    if (out == nullptr) return kXqzBadParameter;
    if (!storable(size)) return kXqzOutOfMemory;
    (void)Utility::TileMemoryPrep(static_cast<unsigned long long>(size));
    *out = NewHandle(static_cast<Size>(size));
    if (*out == nullptr) return kXqzOutOfMemory;
    return MemError();
}
int32_t dispose_handle(char** handle) {
    if (handle == nullptr) return kXqzBadParameter;
    DisposeHandle(handle);
    return MemError();
}
int32_t memory_prep(int64_t size) {
    // A negative size must be stopped before the cast, which would turn it into a huge unsigned
    // request.
    if (size < 0) return kXqzOutOfMemory;
    return Utility::TileMemoryPrep(static_cast<unsigned long long>(size)) ? kXqzNoError : kXqzOutOfMemory;
}

constexpr XqzBlockSuite kBlockFunctions = {
    xqzAllocateBlock, xqzDisposeBlock, xqzReallocateBlock, xqzSizeOfMemoryBlock, check_memory,
    total_memory,     new_handle,      dispose_handle,     memory_prep,
};

// ---- user suite.
int32_t cancel() { return test_abort() ? 1 : 0; }
int32_t set_progress_text(const char*) { return kXqzNoError; }

// Writes a length byte followed by the characters, with no terminating zero. Text beyond 255
// characters is cut, since the length must fit one byte; out needs room for the text plus one
// byte.
void put_text(unsigned char* out, const std::string& text) {
    const size_t length = text.size() < 255 ? text.size() : 255;
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text.data(), length);
}

// Lets xqzFixedToString write the number into out, reads it back and writes it again with the
// unit: 2.5 becomes "3", then "3 pt" with length byte 4. A null out is caught by that first call,
// before anything is read back.
int32_t fixed_to_text_units(XqzFixed value, unsigned char* out) {
    const int32_t result = xqzFixedToString(value, 0, out);
    if (result != kXqzNoError) return result;
    std::string text(reinterpret_cast<const char*>(out + 1), out[0]);
    put_text(out, text + " pt");
    return kXqzNoError;
}

constexpr XqzUserSuite kUserFunctions = {
    cancel,           xqzUpdateProgress, set_progress_text, xqzCloseProgress,
    xqzFixedToString, xqzStringToFixed,  xqzFixedToString,  xqzStringToFixed,
    fixed_to_text_units, xqzStringToFixed, xqzGetUnitsString,
};

// ---- modal state and the calls this host does not offer.
int32_t modal_filter(void*, void*, int16_t*) { return 1; }
// Alerts the user on the first call only, but returns the error each time. The flag is the
// caller's, so each refused function gets its own alert, and it is set before the message so that
// a call arriving meanwhile does not alert again.
int32_t not_offered(bool& alerted, const char* name) {
    if (!alerted) {
        alerted = true;
        std::string text = name;
        (void)unimplemented_msg(0, kXqzNotImplemented, text.data());
    }
    return kXqzNotImplemented;
}
int32_t preview_color_swatch(void*, const void*, const void*) {
    return not_offered(plugin_progress().swatch_alerted, "xqzPreviewColorSwatch");
}
int32_t set_output_preview_mode(uint8_t) {
    return not_offered(plugin_progress().preview_mode_alerted, "xqzSetOutputPreviewMode");
}
constexpr XqzMacUserSuite kMacUserFunctions = {modal_filter, preview_color_swatch, set_output_preview_mode};

int32_t process_modal_event(void*, void*, int16_t*, int64_t*) { return 1; }
int32_t enter_modal_menu_state(uint8_t) { return kXqzNoError; }
// The program keeps no plug-in undo limits (nothing sets them), so leaving
// the modal state is what remains.
int32_t exit_modal_menu_state() {
    _AppServices()->modal_menu_state(false);
    return kXqzNoError;
}
int32_t switch_to_brush_tool() {
    (void)Tools::set_tool(1);
    return kXqzNoError;
}
int32_t painting_cursor() {
    Document::set_painting_cursor();
    return kXqzNoError;
}
constexpr XqzXQZUserSuite kXQZUserFunctions = {process_modal_event, enter_modal_menu_state,
                                               exit_modal_menu_state, switch_to_brush_tool, painting_cursor};

// ---- file formats. A format that only reads (kind 2) is not kept.
constexpr int16_t kPluginReadFormat = 2;
int32_t format_name(void*, const char**) { return kXqzNoError; }
int32_t format_options(void*, int64_t*) { return kXqzNoError; }
int32_t set_format_options(void*, int64_t) { return kXqzNoError; }
int32_t format_plugin(void*, void**) { return kXqzNoError; }
constexpr XqzFileFormatSuite kFileFormatFunctions = {
    xqzAddFileFormat, format_name, format_options, set_format_options, format_plugin, stub_count, stub_nth,
};

int32_t format_title(void*, unsigned char*) { return kXqzNoError; }
int32_t set_format_title(void*, const unsigned char*) { return kXqzNoError; }
int32_t format_type(void*, uint32_t*) { return kXqzNoError; }
int32_t set_format_type(void*, uint32_t) { return kXqzNoError; }
constexpr XqzMacFileFormatSuite kMacFileFormatFunctions = {format_title, set_format_title, format_type,
                                                           set_format_type};


} // namespace

// Both entry points of a suite pass the same table to keep_table and differ only in the flag, so a
// change to a table reaches both.
const void* xqzMacPluginInit() { return keep_table(kMacPluginFunctions, false); }
const void* xqzMacPluginInitCFM() { return keep_table(kMacPluginFunctions, true); }
const void* xqzPluginInit() { return keep_table(kPluginFunctions, false); }
const void* xqzPluginInitCFM() { return keep_table(kPluginFunctions, true); }
const void* xqzBlockInit() { return keep_table(kBlockFunctions, false); }
const void* xqzBlockInitCFM() { return keep_table(kBlockFunctions, true); }
const void* xqzUserInit() { return keep_table(kUserFunctions, false); }
const void* xqzUserInitCFM() { return keep_table(kUserFunctions, true); }
const void* xqzMacUserInit() { return keep_table(kMacUserFunctions, false); }
const void* xqzMacUserInitCFM() { return keep_table(kMacUserFunctions, true); }
const void* xqzXQZUserInit() { return keep_table(kXQZUserFunctions, false); }
const void* xqzXQZUserInitCFM() { return keep_table(kXQZUserFunctions, true); }
const void* xqzFileFormatInit() { return keep_table(kFileFormatFunctions, false); }
const void* xqzFileFormatInitCFM() { return keep_table(kFileFormatFunctions, true); }
const void* xqzMacFileFormatInit() { return keep_table(kMacFileFormatFunctions, false); }
const void* xqzMacFileFormatInitCFM() { return keep_table(kMacFileFormatFunctions, true); }

// Size 0 is accepted and yields a block with only its header. On failure *out is null, because it
// is cleared before the size is checked.
int32_t xqzAllocateBlock(int64_t size, void** out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    if (!storable(size)) return kXqzOutOfMemory;
    const auto bytes = static_cast<unsigned long long>(size);
    // The kept block is tried before TileMemoryPrep, as it is already allocated and needs no new
    // memory.
    if (unsigned char* kept = take_kept_block(kBlockHeader + bytes)) {
        *out = hand_out(kept, size);
        return kXqzNoError;
    }
    if (size > kAskFirstAbove && !Utility::TileMemoryPrep(bytes)) return kXqzOutOfMemory;
    auto* base = static_cast<unsigned char*>(std::malloc(kBlockHeader + bytes));
    if (base == nullptr) {
        // A large request has already been through TileMemoryPrep, so it fails at once; a small
        // one gets that step now and a single second try.
        if (size > kAskFirstAbove) return kXqzOutOfMemory;
        (void)Utility::TileMemoryPrep(bytes);
        base = static_cast<unsigned char*>(std::malloc(kBlockHeader + bytes));
        if (base == nullptr) return kXqzOutOfMemory;
    }
    *out = hand_out(base, size);
    return kXqzNoError;
}

int32_t xqzDisposeBlock(void* block) {
    if (block != nullptr) dispose_base(base_of(block));
    return kXqzNoError;
}

// A null block makes this a plain allocation. Otherwise *out starts as the old block and changes
// only on success; as realloc leaves the original intact when it fails, the plug-in still owns a
// usable block after an error.
int32_t xqzReallocateBlock(void* block, int64_t size, void** out) {
    if (out == nullptr) return kXqzBadParameter;
    if (block == nullptr) return xqzAllocateBlock(size, out);
    *out = block;
    if (stored_size(block) == size) return kXqzNoError;
    if (!storable(size)) return kXqzOutOfMemory;
    const auto bytes = static_cast<unsigned long long>(size);
    if (size > kAskFirstAbove && !Utility::TileMemoryPrep(bytes)) return kXqzOutOfMemory;
    // realloc carries the header and contents along if the block moves, but the header still holds
    // the old size until hand_out rewrites it.
    void* base = std::realloc(base_of(block), kBlockHeader + bytes);
    if (base == nullptr) {
        if (size > kAskFirstAbove) return kXqzOutOfMemory;
        (void)Utility::TileMemoryPrep(bytes);
        base = std::realloc(base_of(block), kBlockHeader + bytes);
        if (base == nullptr) return kXqzOutOfMemory;
    }
    *out = hand_out(static_cast<unsigned char*>(base), size);
    return kXqzNoError;
}

int32_t xqzSizeOfMemoryBlock(void* block, int64_t* out) {
    if (block == nullptr || out == nullptr) return kXqzBadParameter;
    *out = stored_size(block);
    return kXqzNoError;
}

// The progress object must be set in host_services before any caller gets here, as the pointer is
// followed unchecked. It also holds the alert flags of the calls not offered.
PluginProgress& plugin_progress() { return *host_services().progress; }

// The first call only opens the progress display and ignores its numbers; later calls move it,
// until xqzCloseProgress lets the next call open it anew.
int32_t xqzUpdateProgress(int64_t current, int64_t maximum) {
    PluginProgress& progress = plugin_progress();
    if (!progress.active) {
        wk_start(std::wstring(L"Plug-in at work"));
        progress.last_shown = 0;
        progress.active = true;
        return kXqzNoError;
    }
    // 0 of 0, or a fraction no integer holds, shows nothing.
    const double fraction = static_cast<double>(current) / static_cast<double>(maximum) * 65535.0;
    // The limit lies just under 2^63, about 9.22e18, so the cast to int64_t below stays defined.
    if (!std::isfinite(fraction) || std::fabs(fraction) >= 9.0e18) return kXqzNoError;
    const auto shown = static_cast<uint16_t>(static_cast<int64_t>(fraction));
    // Redraws only after an advance of at least 3 in 65535, which spares the display from frequent
    // small calls; a lower value is not shown. For example, 1 of 4 gives 16383, and after that
    // 16385 is skipped but 16386 is drawn.
    if (shown > progress.last_shown + 2) {
        (void)wk_fraction(static_cast<unsigned short>(shown), false);
        progress.last_shown = shown;
    }
    return kXqzNoError;
}

int32_t xqzCloseProgress() {
    PluginProgress& progress = plugin_progress();
    // Closing without an open display does nothing, so wk_done stays paired with wk_start.
    if (progress.active) wk_done();
    progress.active = false;
    return kXqzNoError;
}

// The value has 16 fraction bits, and the requested number of decimals is ignored: only a whole
// number is written.
int32_t xqzFixedToString(XqzFixed value, int16_t, unsigned char* out) {
    if (out == nullptr) return kXqzBadParameter;
    // Adding half a unit before the shift rounds to the nearest integer, with halves going up: 1.5
    // gives 2 and -1.5 gives -1. Widening first keeps the addition from overflowing.
    const auto whole = static_cast<int16_t>(static_cast<uint16_t>((static_cast<int64_t>(value) + 0x8000) >> 16));
    put_text(out, std::to_string(whole));
    return kXqzNoError;
}

int32_t xqzStringToFixed(const unsigned char* text, XqzFixed* out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = 0;
    if (text == nullptr) return kXqzNoError;
    // The leading run of signs and digits, read as "%d" reads it: one sign,
    // then digits; only the low 16 bits of the integer are kept.
    const unsigned char* at = text + 1;
    // text[0] is the length, so the scan is bounded by end and needs no terminating zero.
    const unsigned char* end = at + text[0];
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    // An empty string, a lone sign or a leading letter or space leaves the result at 0 and still
    // counts as success.
    if (at == end || *at < '0' || *at > '9') return kXqzNoError;
    uint32_t value = 0;
    // Masking at each digit keeps the product small, so a long run of digits can't overflow.
    // Reading stops at the first other character: "12.5" gives 12.
    for (; at < end && *at >= '0' && *at <= '9'; ++at) value = (value * 10 + (*at - '0')) & 0xFFFFu;
    // Negation within 16 bits gives the two's complement: "-12" becomes 0xFFF4, and the shift
    // below makes it 0xFFF40000, which is -12 in fixed point.
    if (negative) value = (0u - value) & 0xFFFFu;
    *out = static_cast<XqzFixed>(value << 16);
    return kXqzNoError;
}

int32_t xqzGetUnitsString(int16_t units, unsigned char* out) {
    static const char* const kUnits[] = {" pt", " point", " points"};
    // An unknown unit succeeds and leaves out untouched; this is tested before the null check, so
    // such a call passes even with a null out.
    if (units < 0 || units > 2) return kXqzNoError;
    if (out == nullptr) return kXqzBadParameter;
    put_text(out, kUnits[units]);
    return kXqzNoError;
}

// Reading and writing are registered separately, so a format with both flags makes two entries
// under the same name and file type. With neither flag nothing is added and the call still
// succeeds. The last argument is not written.
int32_t xqzAddFileFormat(void* plugin, const int32_t* name, const XqzAddFileFormatData* data, int64_t options,
                         void**) {
    if (name == nullptr || data == nullptr) return kXqzBadParameter;
    const std::u32string kept = bounded_name(name);
    if (options & kXqzFileFormatRead) {
        // The acquire flag matters only together with the read flag, where it picks the kind to
        // register.
        const int16_t kind = (options & kXqzFileFormatAcquire) ? int16_t(kPluginAcquireFormat) : int16_t(kPluginReadFormat);
        add_AIplugin(kind, kept, {}, 1, data->file_type, plugin, 0);
    }
    if (options & kXqzFileFormatWrite) add_AIplugin(kPluginExportFormat, kept, {}, 2, data->file_type, plugin, 0);
    return kXqzNoError;
}

} // namespace Zantiq::Orvella::Plugins::Host
