// Palette objects: their record, moves, hit tests and resizes.
#include "workspace/palette_object.h"

#include "platform/classic/quickdraw.h"
#include "workspace/custom_pal_commands.h"

#include <algorithm>
#include <cstring>

namespace {

// The fields before the name fill 44 bytes: two shorts (4), the flags (4), two more shorts (4) and
// four rectangles of 8 bytes (32). The 32 name bytes then end the record at 76.
constexpr size_t kNameAt = 44;

void Reverse(unsigned char* p, size_t n) { std::reverse(p, p + n); }

// Numbers in the record are in the machine's order until swapped.
template <class T> void Put(unsigned char* at, T value) { std::memcpy(at, &value, sizeof value); }
// Copies through memcpy because a field's address in the byte record need not be aligned for T.
template <class T> T Get(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
void PutRect(unsigned char* at, const Rect& r) {
    Put<int16_t>(at, r.top);
    Put<int16_t>(at + 2, r.left);
    Put<int16_t>(at + 4, r.bottom);
    Put<int16_t>(at + 6, r.right);
}
Rect GetRect(const unsigned char* at) {
    return Rect{Get<int16_t>(at), Get<int16_t>(at + 2), Get<int16_t>(at + 4), Get<int16_t>(at + 6)};
}
// The number 1 stored in two bytes begins with 0 only when the high byte comes first.
bool BigEndianMachine() {
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 0;
}
// Clears all 32 bytes first, so a short or missing name leaves no stray bytes in the record. The
// length byte is capped at 31, which with itself just fills the field: a claimed length of 40
// keeps 31 characters. The two buffers must not overlap.
void CopyName(unsigned char* to, const unsigned char* from) {
    std::memset(to, 0, 32);
    if (!from) return;
    const unsigned char n = std::min<unsigned char>(from[0], 31);
    to[0] = n;
    std::memcpy(to + 1, from + 1, n);
}
void MoveRect(Rect& r, short dh, short dv) {
    r.top = int16_t(r.top + dv);
    r.bottom = int16_t(r.bottom + dv);
    r.left = int16_t(r.left + dh);
    r.right = int16_t(r.right + dh);
}

} // namespace

// Widths follow the record: two shorts, one 32-bit number, then shorts from byte 8 up to the name.
// Swapping twice restores the bytes, so reading and packing share this.
void packed_palette_obj::swap() {
    Reverse(bytes, 2);
    Reverse(bytes + 2, 2);
    Reverse(bytes + 4, 4);
    for (size_t at = 8; at < kNameAt; at += 2) Reverse(bytes + at, 2);
}

palette_obj::palette_obj() = default;

palette_obj::palette_obj(short id, short type, uint32_t flags, const Rect* rect, const unsigned char* shortName)
    : objectId(id), objectType(type), layoutFlags(flags) {
    if (rect) frame = updateRect = *rect;
    CopyName(name, shortName);
}

// The ring links start afresh, so the copy stands alone instead of pointing into the other
// object's ring. The command stays null because each object deletes its own.
palette_obj::palette_obj(const palette_obj& other)
    : TQueue(), QuietPaletteObject(), objectId(other.objectId), objectType(other.objectType),
      layoutFlags(other.layoutFlags), ownerPalette(other.ownerPalette), paletteState(other.paletteState),
      reserved(other.reserved), stateValue(other.stateValue), reserved2(other.reserved2), frame(other.frame),
      updateRect(other.updateRect), roRect(other.roRect) {
    std::memcpy(name, other.name, sizeof name);
}

// Does not check the length: the caller must guarantee 76 readable bytes, as unpack does.
palette_obj::palette_obj(const char*& record) {
    packed_palette_obj packed;
    std::memcpy(packed.bytes, record, packed_palette_obj::kSize);
    record += packed_palette_obj::kSize;
    // Records are big-endian.
    if (!BigEndianMachine()) packed.swap();
    const unsigned char* b = packed.bytes;
    objectId = Get<int16_t>(b);
    objectType = Get<int16_t>(b + 2);
    layoutFlags = Get<uint32_t>(b + 4);
    stateValue = Get<int16_t>(b + 8);
    reserved2 = Get<int16_t>(b + 10);
    frame = GetRect(b + 12);
    updateRect = GetRect(b + 20);
    roRect = GetRect(b + 28);
    extraRect = GetRect(b + 36);
    CopyName(name, b + kNameAt);
    // A name that is a single carriage return counts as empty.
    if (name[0] == 1 && name[1] == '\r') name[0] = name[1] = 0;
    // Each axis needs at least one flag. With neither, OnParentResize would shift the left edge
    // and leave the right one: 10 to 50 widened by 20 would become 30 to 50.
    if (!(layoutFlags & (kMoveRight | kKeepLeft))) layoutFlags |= kKeepLeft;
    if (!(layoutFlags & (kMoveBottom | kKeepTop))) layoutFlags |= kKeepTop;
}

palette_obj::~palette_obj() { delete command; }

// The constructor advances the pointer and this lowers the size, so the two stay in step. On a
// null return neither has changed.
std::unique_ptr<palette_obj> palette_obj::unpack(const char*& data, size_t& size) {
    if (!data || size < packed_palette_obj::kSize) return nullptr;
    size -= packed_palette_obj::kSize;
    return std::make_unique<palette_obj>(data);
}

// The buffer must have room for the record and for whatever packdeep adds, since nothing is
// checked here. Field offsets must match those of the reading constructor.
void palette_obj::pack(char*& out, short mode) {
    packed_palette_obj packed;
    unsigned char* b = packed.bytes;
    Put<int16_t>(b, objectId);
    Put<int16_t>(b + 2, objectType);
    Put<uint32_t>(b + 4, layoutFlags);
    Put<int16_t>(b + 8, stateValue);
    Put<int16_t>(b + 10, reserved2);
    PutRect(b + 12, frame);
    PutRect(b + 20, updateRect);
    PutRect(b + 28, roRect);
    PutRect(b + 36, extraRect);
    CopyName(b + kNameAt, name);
    if ((mode == 1 || mode == 2) && !BigEndianMachine()) packed.swap();
    std::memcpy(out, packed.bytes, packed_palette_obj::kSize);
    out += packed_palette_obj::kSize;
    packdeep(out, mode);
}

void palette_obj::translate(short dh, short dv) {
    for (Rect* r : {&frame, &updateRect, &roRect, &extraRect}) MoveRect(*r, dh, dv);
    translatedeep(dh, dv);
}

bool palette_obj::PtInside(Point point) {
    if (PtInRect(point, &frame)) return true;
    return HasRORect() && PtInRect(point, &roRect);
}

// With kMoveRight and kKeepLeft, edges 10 and 50 become 10 and 70 for a dh of 20, so the control
// stretches; with kMoveRight alone they become 30 and 70, so it moves. Only these two rectangles
// follow a resize, while translate moves all four.
void palette_obj::OnParentResize(short dh, short dv) {
    for (Rect* r : {&frame, &updateRect}) {
        if (layoutFlags & kMoveRight) r->right = int16_t(r->right + dh);
        if (!(layoutFlags & kKeepLeft)) r->left = int16_t(r->left + dh);
        if (layoutFlags & kMoveBottom) r->bottom = int16_t(r->bottom + dv);
        if (!(layoutFlags & kKeepTop)) r->top = int16_t(r->top + dv);
    }
}

void palette_obj::GetString(TKvoStringUTF8& text) { text = TKvoStringUTF8(); }

void palette_obj::setCommand(Zantiq::Orvella::Commands::CCommand* owned) {
    // Without this test, setting the command already held would delete it and keep a dangling
    // pointer.
    if (owned == command) return;
    delete command;
    command = owned;
}
