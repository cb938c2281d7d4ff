/*
 * Packs runs of shapes into one big-endian byte stream and reads them back. A list is a two-byte
 * count and its entries; an entry is the fixed record, the control points, the note padded to an
 * even size, and the list of its own sub-shapes, so lists and entries call each other. The size
 * functions repeat the writer's layout, and the reader takes the parts in the same order, so a
 * change to one has to be made in all three. While reading, the pointer and the count of bytes
 * left move together, and each length is checked before its bytes are used.
 */
#include "shapes/packed_shapes.h"

#include <algorithm>
#include <cstring>

#include "platform/classic/memory.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Shapes {

namespace {

enum : uint16_t { kBadShapeData = 549 };

// Offsets inside the shape record.
constexpr size_t kHeaderSize = 0, kVersion = 2, kSubShapeCount = 4, kItemKind = 8, kDepth = 10, kSelected = 13,
                 kRect = 14, kFlags = 22, kName = 26, kShapeKind = 64, kCapJoin = 66, kAttributes = 67,
                 kFillColor = 68, kStrokeColor = 72, kStrokeWidth = 76, kMiterLimit = 80, kFlatness = 84,
                 kPointCount = 86, kBounds = 88, kFillOpacity = 104, kStrokeOpacity = 106;
// Applied on reading only: a stored 0x12345678 becomes 0x00345678.
constexpr uint32_t kColorBits = 0x00FFFFFF;

// Keeps the low 16 bits, so negative values go out in two's complement: -2 becomes FF FE, which
// get16 turns back into -2.
void put16(uint8_t* p, int v) {
    p[0] = uint8_t(unsigned(v) >> 8);
    p[1] = uint8_t(v);
}
void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
int16_t get16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The shapes of a sub-shape queue, in order.
std::vector<Picture::shape*> subShapes(const Picture::shape& s) {
    std::vector<Picture::shape*> out;
    // The cast is needed only to call the queue functions; the queue is not changed.
    auto* head = const_cast<Utility::queue*>(&s.children);
    if (emptyqueue(head)) return out;
    for (Utility::queue* q = head->next; q != head; q = q->next)
        out.push_back(static_cast<Picture::shape*>(Picture::cruiser::FromLink(q)));
    return out;
}

// The run of `count` shapes from `first` along their list; the caller
// names no more shapes than the list holds after `first`.
std::vector<Picture::shape*> run(Picture::shape* first, int count) {
    std::vector<Picture::shape*> out;
    Picture::shape* s = first;
    for (int i = 0; i < count && s != nullptr; ++i) {
        out.push_back(s);
        // The next link is followed only while more shapes are wanted, because after the last
        // shape it leads to the queue's head, which is not a shape.
        if (i + 1 < count) s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(s->link.next));
    }
    return out;
}

// A note in its length-prefixed form (empty: no note).
std::vector<uint8_t> noteBytes(const Picture::shape& s) {
    unsigned char pascal[256] = {0};
    if (!s.note.ToPPtr(pascal) || pascal[0] == 0) return {};
    // The length byte is part of the result: a note of three characters gives four bytes.
    return std::vector<uint8_t>(pascal, pascal + 1 + pascal[0]);
}

// One entry more than the count. The count must not be negative, or it turns into a huge size.
size_t pointBytes(int count) { return (size_t(count) + 1) * Picture::shape::kControlPointBytes; }

size_t entrySize(const Picture::shape& s);

size_t listSize(const std::vector<Picture::shape*>& shapes) {
    size_t n = 2;
    for (const Picture::shape* s : shapes) n += entrySize(*s);
    return n;
}

size_t entrySize(const Picture::shape& s) {
    const size_t note = noteBytes(s).size();
    // The points are counted here without their extra entry, so to match the writer
    // kShapeEntryFixed has to cover the record, that entry and the two-byte note count.
    return kShapeEntryFixed + size_t(std::max<int>(s.point_count, 0)) * Picture::shape::kControlPointBytes +
           ((note + 1) & ~size_t(1)) + listSize(subShapes(s));
}

void writeEntry(const Picture::shape& s, std::vector<uint8_t>& out);

void writeList(const std::vector<Picture::shape*>& shapes, std::vector<uint8_t>& out) {
    // A position is kept rather than a pointer, because writing the entries grows the vector and
    // can move it.
    const size_t at = out.size();
    out.resize(at + 2);
    put16(&out[at], int(shapes.size()));
    for (const Picture::shape* s : shapes) writeEntry(*s, out);
}

void writeEntry(const Picture::shape& s, std::vector<uint8_t>& out) {
    size_t at = out.size();
    out.resize(at + kShapeRecordSize);
    int16_t length = 0;
    externalize_shape(&out[at], s, length);
    // The control points, each word big-endian.
    const size_t points = pointBytes(std::max<int>(s.point_count, 0));
    at = out.size();
    out.resize(at + points, 0);
    if (s.points != nullptr) {
        // A handle shorter than the count asks for leaves zeros in the rest; a longer one is cut,
        // so the stream always agrees with the stored count.
        const size_t held = std::min<size_t>(points, size_t(GetHandleSize(s.points)));
        const auto* words = reinterpret_cast<const uint8_t*>(*s.points);
        for (size_t i = 0; i + 4 <= held; i += 4) {
            uint32_t w;
            // The points are held as words in host order, so each is loaded as a number and
            // written high byte first.
            std::memcpy(&w, words + i, 4);
            put32(&out[at + i], w);
        }
    }
    const std::vector<uint8_t> note = noteBytes(s);
    at = out.size();
    // The stored count leaves out the padding: a three-byte note has count 3 but takes four bytes
    // after it.
    out.resize(at + 2 + ((note.size() + 1) & ~size_t(1)), 0);
    put16(&out[at], int(note.size()));
    std::copy(note.begin(), note.end(), out.begin() + long(at) + 2);
    // Written even without sub-shapes, as a count of 0, because the reader expects a list at the
    // end of each entry.
    writeList(subShapes(s), out);
}

void disposeShape(Picture::shape* s) { delete s; }

// Reads one shape entry at `p`; `left` counts down what it consumes.
bool readEntry(const uint8_t*& p, size_t& left, Picture::shape& s, int nesting, std::string& error);

bool readList(const uint8_t*& p, size_t& left, Utility::queue* destination, int nesting,
              std::string& error) {
    // Limits the recursion that the data can cause. The check comes before the count is read, so
    // an empty list counts as a level too.
    if (nesting > kShapeNestingMost) {
        error = "its sub-shapes nest deeper than " + std::to_string(kShapeNestingMost) + " levels";
        return false;
    }
    if (left < 2) {
        error = "a sub-shape list is cut short";
        return false;
    }
    const int count = get16(p);
    p += 2;
    left -= 2;
    if (count < 0) {
        error = "a sub-shape list declares a negative count (" + std::to_string(count) + ")";
        return false;
    }
    // A count larger than the data can hold ends at the first entry that is cut short.
    for (int i = 0; i < count; ++i) {
        auto* s = new Picture::shape;
        if (!readEntry(p, left, *s, nesting, error)) {
            disposeShape(s);
            return false;
        }
        // Only a complete shape is linked, at the end of the queue; one that fails is deleted
        // above and never seen by the list's owner.
        insqueue(destination->prev, &s->link);
    }
    return true;
}

bool readEntry(const uint8_t*& p, size_t& left, Picture::shape& s, int nesting, std::string& error) {
    // input_shape has no length to check against, so the whole record must be there first.
    if (left < kShapeRecordSize) {
        error = "a shape record is cut short";
        return false;
    }
    int16_t headerSize = 0;
    int32_t subShapes = 0;
    if (!input_shape(s, p, headerSize, &subShapes)) {
        error = "a shape record has header size " + std::to_string(headerSize) + " and version " +
                std::to_string(get16(p + kVersion)) + " (108 and 2 are read)";
        return false;
    }
    // Checked before pointBytes, where a negative count would become a huge size. The sub-shape
    // count is checked only for its sign here; how many are read is decided by the list's own
    // count.
    if (s.point_count < 0 || subShapes < 0) {
        error = "a shape declares a negative " + std::string(s.point_count < 0 ? "point" : "sub-shape") + " count";
        // No control points have been allocated yet, so the failed shape must not claim any.
        s.point_count = 0;
        return false;
    }
    p += kShapeRecordSize;
    left -= kShapeRecordSize;
    const size_t points = pointBytes(s.point_count);
    if (points > left) {
        error = "a shape's " + std::to_string(s.point_count) + " control points run past the end of its data";
        return false;
    }
    s.points = NewHandle(Size(points));
    if (s.points == nullptr) {
        error = "there is no memory for a shape's control points";
        return false;
    }
    auto* words = reinterpret_cast<uint8_t*>(*s.points);
    // Going in steps of four needs kControlPointBytes to be a multiple of four; otherwise the last
    // word would run past the block.
    for (size_t i = 0; i < points; i += 4) {
        const uint32_t w = get32(p + i);
        std::memcpy(words + i, &w, 4);
    }
    p += points;
    left -= points;
    if (left < 2) {
        error = "a shape's note count is cut short";
        return false;
    }
    const int noteCount = get16(p);
    p += 2;
    left -= 2;
    if (noteCount < 0 || noteCount > kNoteCountMost) {
        error = "a shape declares a note of " + std::to_string(noteCount) + " bytes (0 to " +
                std::to_string(kNoteCountMost) + " are possible)";
        return false;
    }
    if (noteCount > 0) {
        // The padded size is compared with what is left before the length byte is looked at. A
        // count of 3 needs four bytes.
        const size_t padded = (size_t(noteCount) + 1) & ~size_t(1);
        if (padded > left) {
            error = "a shape's note runs past the end of its data";
            return false;
        }
        // FromPPtr goes by the length byte, not by the count, so the two must agree: a text of 5
        // needs a count of at least 6.
        if (size_t(p[0]) + 1 > size_t(noteCount)) {
            error = "a shape's note text is longer than its count";
            return false;
        }
        s.note.FromPPtr(p);
        p += padded;
        left -= padded;
    }
    // On failure the shape keeps what was read so far, and the caller deletes it with its
    // contents.
    return readList(p, left, &s.children, nesting + 1, error);
}

} // namespace

void externalize_shape(uint8_t* b, const Picture::shape& s, int16_t& length) {
    // Bytes that no field below sets, such as the end of a short name, are stored as zero.
    std::memset(b, 0, kShapeRecordSize);
    put16(b + kHeaderSize, int(kShapeRecordSize));
    put16(b + kVersion, kShapeRecordVersion);
    put32(b + kSubShapeCount, uint32_t(int32_t(int16_t(subShapes(s).size()))));
    put16(b + kItemKind, s.kind);
    put16(b + kDepth, s.depth);
    b[kSelected] = s.selected ? 1 : 0;
    put16(b + kRect, s.bounds.top);
    put16(b + kRect + 2, s.bounds.left);
    put16(b + kRect + 4, s.bounds.bottom);
    put16(b + kRect + 6, s.bounds.right);
    put32(b + kFlags, s.flags);
    unsigned char pascal[256] = {0};
    if (s.name.ToPPtr(pascal)) {
        // A longer name is cut and its length byte lowered to match, so it cannot run into the
        // fields after it.
        const size_t n = std::min<size_t>(pascal[0], kShapeNameMost);
        b[kName] = uint8_t(n);
        std::memcpy(b + kName + 1, pascal + 1, n);
    }
    put16(b + kShapeKind, s.shape_kind);
    b[kCapJoin] = s.cap_join;
    b[kAttributes] = s.attributes;
    put32(b + kFillColor, s.fill_color);
    put32(b + kStrokeColor, s.stroke_color);
    put32(b + kStrokeWidth, uint32_t(s.stroke_width));
    put32(b + kMiterLimit, uint32_t(s.shape_value));
    put16(b + kFlatness, s.shape_short);
    put16(b + kPointCount, s.point_count);
    // The four shape_param values fill the 16 bytes at kBounds. Fields and offsets here must match
    // input_shape one for one.
    put32(b + kBounds, uint32_t(s.shape_param1));
    put32(b + kBounds + 4, uint32_t(s.shape_param2));
    put32(b + kBounds + 8, uint32_t(s.shape_param3));
    put32(b + kBounds + 12, uint32_t(s.shape_param4));
    put16(b + kFillOpacity, s.fill_opacity);
    put16(b + kStrokeOpacity, s.stroke_opacity);
    length = int16_t(kShapeRecordSize);
}

bool input_shape(Picture::shape& s, const uint8_t* b, int16_t& header_size, int32_t* sub_shape_count) {
    // Both outputs are set before the version check so that the caller can name the values it
    // refuses; the shape itself is still untouched then.
    header_size = get16(b + kHeaderSize);
    if (sub_shape_count != nullptr) *sub_shape_count = int32_t(get32(b + kSubShapeCount));
    if (header_size != int16_t(kShapeRecordSize) || get16(b + kVersion) != kShapeRecordVersion) return false;
    s.kind = get16(b + kItemKind);
    s.depth = get16(b + kDepth);
    s.selected = b[kSelected] != 0;
    s.bounds = Rect{get16(b + kRect), get16(b + kRect + 2), get16(b + kRect + 4), get16(b + kRect + 6)};
    // The position is not stored separately but taken from the rectangle's top left corner.
    s.h = s.bounds.left;
    s.v = s.bounds.top;
    s.flags = get32(b + kFlags);
    unsigned char pascal[kShapeNameMost + 1] = {0};
    // The length byte comes from the data and is limited to the buffer before anything is copied.
    pascal[0] = uint8_t(std::min<size_t>(b[kName], kShapeNameMost));
    std::memcpy(pascal + 1, b + kName + 1, pascal[0]);
    s.name.FromPPtr(pascal);
    s.shape_kind = get16(b + kShapeKind);
    s.cap_join = b[kCapJoin];
    s.attributes = b[kAttributes];
    s.fill_color = get32(b + kFillColor) & kColorBits;
    s.stroke_color = get32(b + kStrokeColor) & kColorBits;
    s.stroke_width = int32_t(get32(b + kStrokeWidth));
    s.shape_value = int32_t(get32(b + kMiterLimit));
    s.shape_short = get16(b + kFlatness);
    s.point_count = get16(b + kPointCount);
    s.shape_param1 = int32_t(get32(b + kBounds));
    s.shape_param2 = int32_t(get32(b + kBounds + 4));
    s.shape_param3 = int32_t(get32(b + kBounds + 8));
    s.shape_param4 = int32_t(get32(b + kBounds + 12));
    s.fill_opacity = get16(b + kFillOpacity);
    s.stroke_opacity = get16(b + kStrokeOpacity);
    // Control points, note and sub-shapes are not part of the record; the caller has to read them.
    return true;
}

size_t s_pack_estimate(Picture::shape* first, int count) { return listSize(run(first, count)); }

std::vector<uint8_t> pack_shapes_bytes(Picture::shape* first, int16_t count) {
    const std::vector<Picture::shape*> shapes = run(first, count);
    std::vector<uint8_t> out;
    // The estimate only saves reallocations, since the writers resize the vector themselves.
    out.reserve(listSize(shapes));
    writeList(shapes, out);
    return out;
}

Handle pack_shapes(Picture::shape* first, int16_t count) {
    const std::vector<uint8_t> bytes = pack_shapes_bytes(first, count);
    Handle h = NewHandle(Size(bytes.size()));
    // Null means there was no memory; otherwise the new handle is passed to the caller.
    if (h == nullptr) return nullptr;
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

bool unpack_shapes_bytes(const uint8_t* data, size_t size, Utility::queue* destination,
                         UnpackCallback callback, void* context, std::string& error) {
    // Comes before the data is touched, so a null pointer is fine with a size of 0.
    if (size < 2) {
        error = "the shape data is shorter than its count";
        return false;
    }
    const uint8_t* p = data;
    size_t left = size;
    const int count = get16(p);
    p += 2;
    left -= 2;
    for (int i = 0; i < count; ++i) {
        auto* s = new Picture::shape;
        if (!readEntry(p, left, *s, 0, error)) {
            disposeShape(s);
            // Shapes read before the bad one stay in the destination, and their callbacks have
            // already run.
            return false;
        }
        insqueue(destination->prev, &s->link);
        // Called after linking, so the callback finds the shape in its place in the queue.
        if (callback != nullptr) callback(context, s);
    }
    return true;
}

bool unpack_shapes(Handle blob, Utility::queue* destination, UnpackCallback callback,
                   void* context) {
    std::string error;
    // A null handle is treated as empty data, which fails for want of a count and so raises the
    // alert.
    const size_t size = blob == nullptr ? 0 : size_t(GetHandleSize(blob));
    const auto* data = size == 0 ? nullptr : reinterpret_cast<const uint8_t*>(*blob);
    if (unpack_shapes_bytes(data, size, destination, callback, context, error)) return true;
    // The user gets one fixed alert; the detailed reason is available only from
    // unpack_shapes_bytes.
    stop_alert(kBadShapeData);
    return false;
}

} // namespace Zantiq::Orvella::Shapes
