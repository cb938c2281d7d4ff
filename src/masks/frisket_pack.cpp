// Packing path selections into their stored byte form and unpacking them,
// every read checked against the buffer.
#include "masks/frisket_pack.h"

#include <cstring>
#include <limits>
#include <memory>

#include "masks/frisket_bezier.h"
#include "masks/frisket_ops.h"
#include "platform/classic/memory.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Groups nest at most this deep in a buffer; deeper ones are refused on
// both sides so that nothing written is unreadable.
constexpr int kDeepestPackedNesting = 256;
// The number of sub-records is stored in the low 16 bits of the flag word, so this is the largest
// count that fits.
constexpr size_t kMostSubRecords = 0xFFFF;

// Writes in the machine's own byte order, which is also how Reader::word reads. Buffers of the
// other order have to go through swap_packed_frisket_words first.
void put32(uint8_t* at, uint32_t v) {
    std::memcpy(at, &v, 4);
}

// Flag bits and their stored bits, in the order of the stored word.
struct FlagBit {
    uint16_t flag;
    uint32_t stored;
};
// Writer::write and Reader::record both use this table, so one new entry serves both directions.
// Flags not listed here, such as the lock and selected bits, are not stored. A stored bit must lie
// above the low 16 bits, which hold the sub-record count.
constexpr FlagBit kStoredFlags[] = {
    {FRI_INVERTED, kPackedInverted},
    {FRI_BEZIER_CLOSED, kPackedBezierClosed},
    {FRI_CONTROL_POINTS, kPackedControlPoints},
    {FRI_RENDERED, kPackedRendered},
    {FRI_FROM_MASK, kPackedFromMask},
    {FRI_WINDING, kPackedWinding},
    {FRI_NO_AREA, kPackedNoArea},
    {FRI_STORED_0200, kPacked0200},
};

// The points and control points a record can store: only as many as its
// handles hold.
int stored_points(const frisket* f, bool controls_only) {
    if (f->group || !f->has_points()) return 0;
    // The polygon can be left out only if there are control points to rebuild it from; a record
    // without them keeps its polygon even when controls_only is set.
    if (controls_only && f->has_controls()) return 0;
    const long long n = (long long)f->point_count + 1;
    // All or nothing: a count of 4 needs 5 points or 40 bytes, and a handle shorter than that
    // stores no points at all.
    return GetHandleSize(f->points) >= n * 8 ? int(n) : 0;
}

int stored_controls(const frisket* f) {
    if (f->group || !f->has_controls()) return 0;
    return GetHandleSize(f->controls) >= (long long)f->control_count * 28 ? f->control_count : 0;
}

// A group counts as content even when it has no members. A plain record with neither kind of point
// is dropped, and its sub-paths with it.
bool has_content(const frisket* f, bool controls_only) {
    return f->group || stored_points(f, controls_only) > 0 || stored_controls(f) > 0;
}

// The name as a length-prefixed string in the legacy single-byte encoding:
// characters it cannot hold are left out, and it ends at 255 bytes.
void packed_name(const frisket* f, unsigned char (&p)[256]) {
    p[0] = 0;
    // The whole name is converted at once if possible; the slower path below runs only when that
    // fails, and starts again from an empty string.
    if (f->name.IsEmpty() || f->name.ToPPtr(p)) return;
    p[0] = 0;
    const unsigned long units = f->name.Length();
    for (unsigned long i = 0; i < units && p[0] < 255; ++i) {
        unsigned char one[256];
        // Tries each character alone, so one that cannot be converted costs only itself and not
        // the rest of the name.
        if (!f->name.SubString(i, 1).ToPPtr(one) || one[0] == 0) continue;
        // p[0] is both the length and the write position. It is tested again for each byte because
        // one character may convert to several.
        for (int k = 1; k <= one[0] && p[0] < 255; ++k)
            p[++p[0]] = one[k];
    }
}

size_t name_bytes(unsigned length) {
    // Room for the length byte and the text, rounded up to whole words: a length of 5 takes 8
    // bytes and 255 takes 256. An unnamed record takes none.
    return length == 0 ? 0 : (length + 4) & ~size_t(3);
}

// Works in two passes. size_of measures and makes the refusals, then write fills a buffer of
// exactly that size without further checks, so any change to the layout must be made in both and
// in Reader::record.
struct Writer {
    bool controls_only = false;
    std::string error;

    // The bytes of a record with its sub-records (0: nothing to store).
    bool size_of(const frisket* f, int depth, size_t& size) {
        size = 0;
        if (!has_content(f, controls_only)) return true;
        if (depth > kDeepestPackedNesting) {
            error = "the path selections are nested too deeply to be stored";
            return false;
        }
        unsigned char name[256];
        packed_name(f, name);
        size_t subs = 0, sub_bytes = 0;
        bool ok = true;
        for_each_frisket(const_cast<Utility::queue*>(&f->subpaths), [&](frisket* s) {
            size_t one = 0;
            // The walk goes on after a failure, so the flag makes the remaining calls do nothing
            // and keeps the first error. Sub-records of size 0 get no table entry.
            if (!ok || !(ok = size_of(s, depth + 1, one)) || one == 0) return;
            ++subs;
            sub_bytes += one;
        });
        if (!ok) return false;
        if (subs > kMostSubRecords) {
            error = "a path selection has more holes or members than can be stored";
            return false;
        }
        // An unnamed record with 5 stored points, no control points and no sub-records takes 28 +
        // 40 = 68 bytes; a name of 5 characters makes it 76.
        size = 28 + 4 * subs + name_bytes(name[0]) + 28 * size_t(stored_controls(f)) +
               8 * size_t(stored_points(f, controls_only)) + sub_bytes;
        return true;
    }

    // Writes a record at `at` (buffer offset `offset`); the bytes written.
    size_t write(const frisket* f, uint8_t* at, size_t offset) {
        if (!has_content(f, controls_only)) return 0;
        std::vector<const frisket*> subs;
        for_each_frisket(const_cast<Utility::queue*>(&f->subpaths), [&](frisket* s) {
            // Must drop the same sub-records that size_of counted as 0, or the table and the
            // offsets after it would no longer fit the measured size.
            if (has_content(s, controls_only)) subs.push_back(s);
        });
        unsigned char name[256];
        packed_name(f, name);
        const size_t s = subs.size();
        const size_t n_bytes = name_bytes(name[0]);
        const int c = stored_controls(f);
        const int p = stored_points(f, controls_only);
        // Everything in the record that comes before its points: the fixed fields, the sub-record
        // table, the name and the control points.
        const size_t h = 28 + 4 * s + n_bytes + 28 * size_t(c);
        uint32_t word = uint32_t(s);
        for (const FlagBit& b : kStoredFlags)
            if (f->flags & b.flag) word |= b.stored;
        if (name[0] != 0) word |= kPackedNamed;
        if (f->open) word |= kPackedOpen;
        if (f->group) word |= kPackedGroup;
        put32(at, uint32_t(p));
        // An offset from the start of the buffer, not of the record. It is written even when there
        // are no points, because the reader tells the two stored forms apart by it.
        put32(at + 4, uint32_t(offset + h));
        put32(at + 8, word);
        const size_t extended = 12 + 4 * s;
        // The level is widened with its sign, so narrowing it to 16 bits on reading gives back a
        // negative level unchanged.
        put32(at + extended, uint32_t(int32_t(f->grouplevel)));
        put32(at + extended + 4, f->opacity);
        put32(at + extended + 8, uint32_t(f->feather_radius));
        put32(at + extended + 12, uint32_t(c));
        uint8_t* cursor = at + extended + 16;
        std::memset(cursor, 0, n_bytes);
        // The name goes in as words with the earlier byte in the higher bits, so it survives a
        // byte swap of the whole buffer. The name AB becomes the word 0x02414200: length, two
        // letters and a zero as filler.
        for (size_t i = 0; i < n_bytes; i += 4) {
            auto byte = [&](size_t k) -> uint32_t { return k <= name[0] ? name[k] : 0; };
            put32(cursor + i, byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3));
        }
        cursor += n_bytes;
        if (c > 0) std::memcpy(cursor, *f->controls, size_t(c) * 28);
        cursor += size_t(c) * 28;
        if (p > 0) std::memcpy(cursor, *f->points, size_t(p) * 8);
        size_t written = h + 8 * size_t(p);
        for (size_t i = 0; i < s; ++i) {
            // Each entry is filled in just before its sub-record is written, when its place is
            // known. Sub-records follow the parent's points, so the offsets rise, and the reader
            // takes the next offset as a record's limit.
            put32(at + 12 + 4 * i, uint32_t(offset + written));
            written += write(subs[i], at + written, offset + written);
        }
        return written;
    }

    // Measures everything before it touches out, so a refusal leaves nothing half written.
    bool pack(const std::vector<frisket*>& records, std::vector<uint8_t>& out) {
        std::vector<const frisket*> kept;
        std::vector<size_t> sizes;
        for (const frisket* f : records) {
            size_t size = 0;
            if (!size_of(f, 1, size)) return false;
            // Records with nothing to store get no slot, so the stored count can be lower than the
            // number passed in.
            if (size == 0) continue;
            kept.push_back(f);
            sizes.push_back(size);
        }
        if (kept.size() > size_t(kMostPackedFriskets)) {
            error = "there are more than 8189 path selections to store; group some of them and try "
                    "again";
            return false;
        }
        // The header is the magic word, the count and one offset per record. Two records of 68
        // bytes give 16 + 136 = 152 bytes in all, with offsets 16 and 84.
        size_t total = 8 + 4 * kept.size();
        for (size_t size : sizes)
            total += size;
        if (total > size_t(std::numeric_limits<int32_t>::max())) {
            error = "the path selections are too large to be stored";
            return false;
        }
        out.assign(total, 0);
        put32(out.data(), kFrisketMagic);
        put32(out.data() + 4, uint32_t(kept.size()));
        size_t offset = 8 + 4 * kept.size();
        for (size_t i = 0; i < kept.size(); ++i) {
            put32(out.data() + 8 + 4 * i, uint32_t(offset));
            offset += write(kept[i], out.data() + offset, offset);
        }
        return true;
    }
};

// Rebuilds a record's polygon from its control points before it is stored;
// with `restore` its flags are set back afterwards.
void rebuild_before_packing(frisket* f, bool restore) {
    if ((f->flags & FRI_CONTROL_POINTS) == 0 || !f->has_controls()) return;
    const uint16_t before = f->flags;
    // The polygon and bounds of the live record change here, not those of a copy. The bounds are
    // recomputed only if the polygon was really rebuilt.
    if (FrisketBezier::get().bezier_to_frisket(f)) frisket_bounds(f);
    // Only the flags are put back; the rebuilt polygon stays in the record.
    if (restore) f->flags = before;
}

Handle to_handle(const std::vector<uint8_t>& bytes) {
    Handle h = new_frisket_handle((long long)bytes.size(), 0);
    if (h != nullptr) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The reader: every offset, count and length is checked against the buffer
// before it is used, the records' own bytes together may not exceed the
// buffer (so shared or overlapping records cannot multiply the work), and
// nesting is bounded.
class Reader {
public:
    // Neither the data nor the default name is copied, so both must outlive the reader. The budget
    // starts at the full length of the buffer and is shared by all records read.
    Reader(const uint8_t* data, size_t length, bool as_selection, const unsigned char* default_name)
        : mData(data), mLength(length), mBudget(length), mAsSelection(as_selection),
          mDefaultName(default_name) {}

    const std::string& error() const { return mError; }

    bool word(size_t at, uint32_t& v) {
        // Compares by subtraction, because at + 4 could wrap around for a huge offset. Offset 10
        // in a buffer of 12 bytes leaves 2 and fails.
        if (at > mLength || mLength - at < 4)
            return fail("a field lies beyond the end of the data");
        std::memcpy(&v, mData + at, 4);
        return true;
    }

    bool fail(const std::string& why) {
        // The first reason is kept, since the callers further out only pass the failure on. The
        // answer is false in every case, so a check can return it directly.
        if (mError.empty()) mError = "the path selections are damaged: " + why;
        return false;
    }

    // Reads the offset table of `count` entries at `table`, unpacking each
    // record into `into`. An entry at its own limit (the next entry's offset,
    // or `limit` for the last) holds no bytes: writers of the older form kept
    // such slots for records with nothing to store, and they are skipped.
    bool table(size_t table, size_t count, size_t limit, int depth, Utility::queue* into) {
        for (size_t i = 0; i < count; ++i) {
            uint32_t at = 0, next = 0;
            if (!word(table + 4 * i, at)) return false;
            size_t own_limit = limit;
            if (i + 1 < count) {
                if (!word(table + 4 * (i + 1), next)) return false;
                // Offsets need not rise: when the next one is lower, the record keeps the outer
                // limit.
                if (next >= at) own_limit = next;
            }
            // With the offsets 16, 16, 84 the first entry has the limit 16 and is skipped, while
            // the second is read with the limit 84. A last entry at the very end of the data is
            // skipped too.
            if (at == own_limit || (i + 1 == count && at == mLength)) continue;
            frisket* f = nullptr;
            // Records read before the failure stay in the queue, so whoever owns it has to free
            // them.
            if (!record(at, own_limit, depth, f)) return false;
            append_frisket(into, f);
        }
        return true;
    }

    bool record(size_t at, size_t limit, int depth, frisket*& out) {
        out = nullptr;
        if (depth > kDeepestPackedNesting) return fail("path selections are nested too deeply");
        uint32_t p = 0, points_at = 0, flags = 0;
        if (!word(at, p) || !word(at + 4, points_at) || !word(at + 8, flags)) return false;
        const size_t s = flags & 0xFFFF;
        // The words just read prove that the offset lies within the data, so the subtraction
        // cannot wrap.
        if (s > (mLength - at) / 4) return fail("a sub-record table runs past the end");
        // In the newer form at least 28 + 4 * s bytes come before the points; a smaller distance
        // means the older form, which has no extended fields. For a record at 12 without
        // sub-records, points at 40 or later mean newer and points at 24 mean older.
        const bool older = uint64_t(at) + 28 + 4 * uint64_t(s) > points_at;
        size_t footprint = 12 + 4 * s;
        uint32_t level = 0, opacity = 0, feather = 0, c = 0;
        unsigned char name[256] = {0};
        size_t controls_at = 0;
        if (!older) {
            const size_t ext = at + 12 + 4 * s;
            if (!word(ext, level) || !word(ext + 4, opacity) || !word(ext + 8, feather) ||
                !word(ext + 12, c))
                return false;
            size_t name_length = 0;
            if (flags & kPackedNamed) {
                uint32_t first = 0;
                if (!word(ext + 16, first)) return false;
                // The length byte sits in the top bits of the first word. The loop reads that word
                // again as part of the name, and the longest name just fills the 256 bytes.
                name_length = name_bytes(first >> 24);
                if (name_length > mLength - (ext + 16)) return fail("a name runs past the end");
                for (size_t i = 0; i < name_length; i += 4) {
                    uint32_t w = 0;
                    if (!word(ext + 16 + i, w)) return false;
                    name[i] = uint8_t(w >> 24);
                    name[i + 1] = uint8_t(w >> 16);
                    name[i + 2] = uint8_t(w >> 8);
                    if (i + 3 < sizeof name) name[i + 3] = uint8_t(w);
                }
            }
            controls_at = ext + 16 + name_length;
            // The count goes into a 16-bit signed field, so a larger one could not be held.
            if (c > uint32_t(std::numeric_limits<int16_t>::max()))
                return fail("too many control points");
            if (controls_at > mLength || size_t(c) * 28 > mLength - controls_at)
                return fail("control points run past the end");
            footprint += 16 + name_length + size_t(c) * 28;
        }
        // The stored number includes the closing point, so 32768 points are still accepted: they
        // give a count of 32767.
        if (p > uint32_t(std::numeric_limits<int16_t>::max()) + 1)
            return fail("too many outline points");
        if (points_at > mLength || size_t(p) * 8 > mLength - points_at)
            return fail("outline points run past the end");
        footprint += size_t(p) * 8;
        // Take a record of 72 bytes that lists itself as its sub-record, in a buffer of 84: the
        // first visit leaves a budget of 12, so the second is refused and the loop ends.
        if (footprint > mBudget) return fail("records overlap or repeat");
        mBudget -= footprint;

        // The deleter is freefrisket, so each early return below also frees the handles and the
        // sub-paths read so far.
        std::unique_ptr<frisket, void (*)(frisket*)> f(new (std::nothrow) frisket, freefrisket);
        if (!f) return fail("no memory");
        for (const FlagBit& b : kStoredFlags)
            if (flags & b.stored) f->flags |= b.flag;
        f->open = (flags & kPackedOpen) != 0;
        f->group = (flags & kPackedGroup) != 0;
        // Points stored with a group have been checked against the buffer but are not kept, as a
        // group owns none.
        if (p != 0 && !f->group) {
            f->point_count = int16_t(p - 1);
            f->points = new_frisket_handle((long long)p * 8, kFrisketCopyReserve);
            if (f->points == nullptr) return fail("no memory for outline points");
            std::memcpy(*f->points, mData + points_at, size_t(p) * 8);
        } else if (!f->group) {
            // A plain record without points gets a small zeroed handle. It is shorter than one
            // point, which is why copyfrisket checks for 8 bytes before it reads a first point.
            f->point_count = 0;
            f->points = NewHandleClear(4);
        }
        if (older) {
            // The older form stores no name, so the caller's default is used; the level, opacity
            // and feather keep the values of a new record.
            if (mDefaultName != nullptr) f->name.FromPPtr(mDefaultName);
        } else {
            f->grouplevel = int16_t(int32_t(level));
            f->opacity = uint16_t(opacity);
            f->feather_radius = int32_t(feather);
            if (name[0] != 0) f->name.FromPPtr(name);
            if (c > 0 && !f->group) {
                f->control_count = int16_t(c);
                f->controls = new_frisket_handle((long long)c * 28, kFrisketCopyReserve);
                if (f->controls == nullptr) return fail("no memory for control points");
                std::memcpy(*f->controls, mData + controls_at, size_t(c) * 28);
                // The polygon may have been left out on writing, so it is rebuilt from the control
                // points. The placeholder handle has to go first. No sub-paths are attached yet;
                // each one rebuilds its own polygon when it is read.
                if (f->point_count == 0) {
                    if (f->points != nullptr) DisposeHandle(f->points);
                    f->points = nullptr;
                    FrisketBezier::get().bezier_to_frisket(f.get());
                }
            }
        }
        if (!table(at + 12, s, limit, depth + 1, &f->subpaths)) return false;
        // Nested records are read by the same reader, so holes and members get these flags too.
        // With the control-point flag cleared, pt_in_frisket tests the polygon and not the curve.
        if (mAsSelection) {
            f->flags |= FRI_RENDERED | FRI_SELECTED;
            f->flags &= uint16_t(~(FRI_FROM_MASK | FRI_CONTROL_POINTS));
        }
        // Comes after the table, because the bounds take in those of the sub-paths.
        frisket_bounds(f.get());
        // Gives up ownership only now that nothing can fail any more; from here the caller has to
        // free the record.
        out = f.release();
        return true;
    }

private:
    const uint8_t* mData;
    size_t mLength;
    // Bytes the records may still claim. It only goes down, so each read of a buffer needs a new
    // Reader.
    size_t mBudget;
    bool mAsSelection;
    const unsigned char* mDefaultName;
    std::string mError;
};

bool report(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

} // namespace

// Counts the record and its sub-records without the buffer's header and offset table. Zero means
// either nothing to store or a refusal. The polygon is measured as it stands, whereas packing may
// rebuild it first.
size_t calculate_packed_frisket_size(const frisket* f, bool controls_only) {
    Writer w;
    w.controls_only = controls_only && FrisketBezier::get().can_rebuild();
    size_t size = 0;
    return w.size_of(f, 1, size) ? size : 0;
}

bool pack_frisket_queue(Utility::queue* q, short mask, bool controls_only,
                        std::vector<uint8_t>& out, std::string& error) {
    std::vector<frisket*> records;
    for_each_frisket(q, [&](frisket* f) {
        // A mask of 0 takes every record; otherwise any one shared bit is enough. Only the top
        // level is tested, so members and holes go along with their parent.
        if (mask != 0 && (f->flags & uint16_t(mask)) == 0) return;
        rebuild_before_packing(f, mask == 0);
        records.push_back(f);
    });
    Writer w;
    // Without the Bezier code nothing could rebuild a polygon from its
    // control points, so polygons are always kept then.
    w.controls_only = controls_only && FrisketBezier::get().can_rebuild();
    if (!w.pack(records, out)) {
        error = w.error;
        out.clear();
        return false;
    }
    return true;
}

Handle pack_frisket_queue(Utility::queue* q, short mask, bool controls_only) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The reason for a refusal is lost in this form: null stands for a refusal and for lack of
    // memory alike.
    if (!pack_frisket_queue(q, mask, controls_only, bytes, error)) return nullptr;
    return to_handle(bytes);
}

Handle pack_a_frisket(frisket* f, bool controls_only) {
    if (f == nullptr) return nullptr;
    rebuild_before_packing(f, false);
    Writer w;
    w.controls_only = controls_only && FrisketBezier::get().can_rebuild();
    std::vector<uint8_t> bytes;
    if (!w.pack({f}, bytes)) return nullptr;
    // Eight bytes are the header alone, meaning the record was dropped as empty. The entry added
    // here points at 12, the end of the data, so unpack_a_frisket reports that it holds nothing
    // and the queue reader skips it.
    if (bytes.size() == 8) {
        // Nothing to store: the record is still the buffer's one entry.
        bytes.resize(12);
        put32(bytes.data() + 4, 1);
        put32(bytes.data() + 8, 12);
    }
    return to_handle(bytes);
}

bool unpack_frisket_queue(Utility::queue* q, const uint8_t* buffer, size_t length,
                          bool as_selection, const unsigned char* default_name,
                          std::string* error) {
    uint32_t magic = 0, count = 0;
    if (buffer == nullptr || length < 4) return report(error, "the data are not path selections");
    std::memcpy(&magic, buffer, 4);
    if (magic != kFrisketMagic) return report(error, "the data are not path selections");
    if (length < 8)
        return report(error, "the path selections are damaged: the header is cut short");
    std::memcpy(&count, buffer + 4, 4);
    // Only the low 16 bits count. Zero, or a value that is negative in 16 bits, means no records:
    // the call succeeds and leaves q as it was, even uninitialised.
    const int16_t n = int16_t(count & 0xFFFF);
    if (n <= 0) return true;
    if (size_t(n) > (length - 8) / 4)
        return report(error, "the path selections are damaged: the table is cut short");
    Reader reader(buffer, length, as_selection, default_name);
    // Records are gathered in a private queue first, so damaged data leave the caller's queue
    // untouched.
    Utility::queue read;
    initqueue(&read);
    if (!reader.table(8, size_t(n), length, 1, &read)) {
        free_frisket_queue(&read);
        return report(error, reader.error());
    }
    if (q->next == nullptr || q->prev == nullptr) initqueue(q);
    // Moves the records one at a time from the front of the private queue to the end of q, which
    // keeps their order and leaves earlier records of q in front.
    while (!emptyqueue(&read)) {
        Utility::queue* first = read.next;
        remqueue(first);
        insqueue(q->prev, first);
    }
    return true;
}

bool unpack_frisket_queue(Utility::queue* q, char** handle, bool as_selection,
                          const unsigned char* default_name, std::string* error) {
    if (handle == nullptr || *handle == nullptr)
        return report(error, "the data are not path selections");
    // The handle's block is read in place and not copied, so it must neither move nor be freed
    // during the call.
    return unpack_frisket_queue(q, reinterpret_cast<const uint8_t*>(*handle),
                                size_t(GetHandleSize(handle)), as_selection, default_name, error);
}

frisket* unpack_a_frisket(char** handle, std::string* error) {
    if (handle == nullptr || *handle == nullptr)
        return report(error, "the data are not path selections"), nullptr;
    const size_t length = size_t(GetHandleSize(handle));
    const uint8_t* data = reinterpret_cast<const uint8_t*>(*handle);
    uint32_t magic = 0, count = 0, at = 0;
    // The least a single record needs: the magic word, the count and one offset.
    if (length < 12) return report(error, "the data are not one path selection"), nullptr;
    std::memcpy(&magic, data, 4);
    std::memcpy(&count, data + 4, 4);
    std::memcpy(&at, data + 8, 4);
    if (magic != kFrisketMagic || count != 1)
        return report(error, "the data are not one path selection"), nullptr;
    Reader reader(data, length, false, nullptr);
    frisket* f = nullptr;
    // An offset at or past the end is not read at all. The reader then has no error of its own,
    // and the message says that the selection holds nothing.
    if (at >= length || !reader.record(at, length, 1, f)) {
        report(error, reader.error().empty() ? "the path selection holds nothing" : reader.error());
        return nullptr;
    }
    return f;
}

// Reverses each group of four bytes in place: 01 02 03 04 becomes 04 03 02 01, and a second call
// restores it. A length that is not a whole number of words is refused before anything is changed.
bool swap_packed_frisket_words(uint8_t* data, size_t length) {
    if (length % 4 != 0) return false;
    for (size_t i = 0; i < length; i += 4) {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
    return true;
}
