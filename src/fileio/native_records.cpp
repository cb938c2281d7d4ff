/*
 * Translates the content records of a native document between their stored bytes and the
 * structures the program works with. Shapes are recursive: each is a fixed form, its point words,
 * an optional note and then its sub-shapes, and the counts in the form must agree with what
 * follows. Plug-in save objects are held in this machine's order and swapped on the way in and
 * out, while shape forms and liquid-ink blocks stay in big-endian bytes that accessors decode on
 * demand. The unpackers check lengths before they read, and those that can explain a refusal do so
 * in an error text.
 */
#include "fileio/native_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "fileio/riff_container.h"
#include "resources/flippers.h"

namespace Zantiq::Orvella::FileIO {

namespace {

// Offsets inside a shape's stored form, the shape area's 108-byte record of
// version 2: its own length, the version, the sub-shape count (32-bit), the
// nesting depth, the name field and the point count.
constexpr size_t kFormVersion = 2;
constexpr size_t kFormMembers = 4;
constexpr size_t kFormKind = 8;
constexpr size_t kFormDepth = 10;
constexpr size_t kFormName = 26;
constexpr size_t kFormNameMost = 37; // the field's 38 bytes less the length byte
constexpr size_t kFormAttributes = 64;
constexpr size_t kFormPoints = 86;
constexpr uint16_t kShapeFormVersion = 2;
// The smallest shape record: its form, the point data of no points and the
// note count.
constexpr size_t kShapeRecordLeast = kShapeFormLeast + 40 + 2;


// The name field opens with a length byte at 40, so 63 bytes of text fill it up to byte 103.
constexpr size_t kChannelName = 40;
constexpr size_t kChannelNameMost = 63;
// The largest value a mask header can carry: 255 for the fill, 256 for flag1 and 512 for flag2.
constexpr int kMaskRealMost = 1023;

// Each point takes 40 bytes and the data has another 40 whatever the count, so no points give 40
// bytes and three give 160. The count must not be negative, or the cast would wrap.
size_t pointBytes(int count) { return size_t(count) * 40 + 40; }

void putBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

void putBe16(std::vector<uint8_t>& out, uint16_t v) {
    uint8_t b[2];
    put_be16(b, v);
    putBytes(out, b, 2);
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    put_be32(b, v);
    putBytes(out, b, 4);
}

// Reads one shape and then its sub-shapes by recursion, moving position past whatever was read.
// The caller must pass a position no greater than size. After a failure, position and record may
// be left part of the way through.
bool unpackShapeAt(const uint8_t* data, size_t size, size_t& position, ShapeRecord& record, int depth,
                   std::string& error) {
    // The nesting comes from the input, so this bounds the recursion. The outermost shape counts
    // as depth 0.
    if (depth > kShapeDepthMost) {
        error = "its shapes nest deeper than " + std::to_string(kShapeDepthMost) + " levels";
        return false;
    }
    const size_t left = size - position;
    // Once this has passed, the fixed offsets of the form can be read without going past the data.
    if (left < kShapeRecordLeast) {
        error = "a shape record is cut short";
        return false;
    }
    const uint8_t* p = data + position;
    const size_t length = get_be16(p);
    if (length > kShapeFormMost || length > left) {
        error = "a shape's stored form is " + std::to_string(length) + " bytes long (at most " +
                std::to_string(kShapeFormMost) + " and what is left are possible)";
        return false;
    }
    if (length != kShapeFormLeast || get_be16(p + kFormVersion) != kShapeFormVersion) {
        error = "a shape's stored form is " + std::to_string(length) + " bytes of version " +
                std::to_string(int16_t(get_be16(p + kFormVersion))) + " (" + std::to_string(kShapeFormLeast) +
                " bytes of version " + std::to_string(kShapeFormVersion) + " are read)";
        return false;
    }
    if (size_t(p[kFormName]) > kFormNameMost) {
        error = "a shape's name is longer than its field";
        return false;
    }
    const int16_t count = int16_t(get_be16(p + kFormPoints));
    const int32_t storedMembers = int32_t(get_be32(p + kFormMembers));
    if (count < 0 || storedMembers < 0) {
        error = "a shape declares a negative count";
        return false;
    }
    if (storedMembers > 32767) {
        error = "a shape declares " + std::to_string(storedMembers) + " sub-shapes, more than its record holds";
        return false;
    }
    const int members = int(storedMembers);
    // Everything the counts promise must fit in what is left of the record.
    const size_t points = pointBytes(count);
    // The order of the two tests matters: the second subtracts points + 2 from unsigned sizes and
    // would wrap if the first had not passed. With three points, 160 + 2 bytes must follow the
    // form before any sub-shape is counted. The second test also limits what the reserve further
    // down can ask for.
    if (points + 2 > left - length ||
        size_t(members) * kShapeRecordLeast > left - length - points - 2) {
        error = "a shape declares " + std::to_string(count) + " points and " + std::to_string(members) +
                " sub-shapes, more than its record holds";
        return false;
    }
    record.form.assign(p, p + length);
    position += length;
    // The point data is kept as 32-bit words turned to this machine's order; pack_shape turns them
    // back.
    record.points.resize(points / 4);
    for (size_t i = 0; i < record.points.size(); ++i) record.points[i] = get_be32(data + position + 4 * i);
    position += points;
    const size_t noteCount = get_be16(data + position);
    position += 2;
    record.note.clear();
    if (noteCount != 0) {
        // The stored count covers the length byte and the text but not the padding to an even
        // length: a count of 5 takes 6 bytes. The limit of 256 is one length byte and 255 bytes of
        // text.
        const size_t padded = (noteCount + 1) & ~size_t(1);
        if (noteCount > 256 || padded > size - position) {
            error = "a shape's note runs past its record";
            return false;
        }
        const uint8_t n = data[position];
        if (size_t(n) + 1 > noteCount) {
            error = "a shape's note is longer than its field";
            return false;
        }
        record.note.assign(reinterpret_cast<const char*>(data + position + 1), n);
        // The step goes by the stored count, not by n, because the text may be shorter than its
        // field.
        position += padded;
    }
    record.members.clear();
    record.members.reserve(size_t(members));
    for (int i = 0; i < members; ++i) {
        record.members.emplace_back();
        if (!unpackShapeAt(data, size, position, record.members.back(), depth + 1, error)) return false;
    }
    return true;
}

} // namespace

// The accessors answer for a form that is missing or too short as well: 0 points, 0 members, depth
// 1 and no name. The counts are read as signed, so a damaged form can give a negative one.
int ShapeRecord::point_count() const { return form.size() >= kShapeFormLeast ? int16_t(get_be16(&form[kFormPoints])) : 0; }
int ShapeRecord::member_count() const {
    return form.size() >= kShapeFormLeast ? int32_t(get_be32(&form[kFormMembers])) : 0;
}
int ShapeRecord::depth() const { return form.size() >= kShapeFormLeast ? int16_t(get_be16(&form[kFormDepth])) : 1; }
void ShapeRecord::set_depth(int d) {
    if (form.size() >= kShapeFormLeast) put_be16(&form[kFormDepth], uint16_t(d));
}
std::string ShapeRecord::name() const {
    // A length byte larger than the field would read into the bytes after it, so such a name is
    // taken as empty.
    if (form.size() < kShapeFormLeast || form[kFormName] > kFormNameMost) return {};
    return std::string(reinterpret_cast<const char*>(&form[kFormName + 1]), form[kFormName]);
}

bool make_shape_form(const std::string& name, int depth, int point_count, int member_count,
                     const std::vector<uint8_t>& attributes, std::vector<uint8_t>& form) {
    // New names stop at 32 bytes although the field takes 37, and the attributes have the 86 - 64
    // = 22 bytes before the point count. A refusal leaves form untouched.
    if (name.size() > 32 || attributes.size() > kFormPoints - kFormAttributes || point_count < 0 ||
        point_count > 32767 || member_count < 0 || member_count > 32767)
        return false;
    form.assign(kShapeFormLeast, 0);
    // The form begins with its own length, which unpackShapeAt and check_shape_record both
    // compare.
    put_be16(&form[0], uint16_t(kShapeFormLeast));
    put_be16(&form[kFormVersion], kShapeFormVersion);
    put_be32(&form[kFormMembers], uint32_t(member_count));
    put_be16(&form[kFormKind], 2);
    put_be16(&form[kFormDepth], uint16_t(depth));
    form[kFormName] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), form.begin() + kFormName + 1);
    std::copy(attributes.begin(), attributes.end(), form.begin() + kFormAttributes);
    put_be16(&form[kFormPoints], uint16_t(point_count));
    return true;
}

bool check_shape_record(const ShapeRecord& record, std::string& error) {
    // The size is tested first because the reads after it index into the form.
    if (record.form.size() != kShapeFormLeast || get_be16(record.form.data()) != record.form.size() ||
        get_be16(&record.form[kFormVersion]) != kShapeFormVersion) {
        error = "a shape's stored form has a wrong length";
        return false;
    }
    // The negative count must be caught before pointBytes, which would wrap on it.
    if (record.point_count() < 0 || record.points.size() * 4 != pointBytes(record.point_count())) {
        error = "a shape's point data does not match its point count";
        return false;
    }
    if (record.member_count() < 0 || size_t(record.member_count()) != record.members.size()) {
        error = "a shape's sub-shapes do not match its count";
        return false;
    }
    // The length is stored in one byte.
    if (record.note.size() > 255) {
        error = "a shape's note is longer than 255 bytes";
        return false;
    }
    for (const ShapeRecord& m : record.members)
        if (!check_shape_record(m, error)) return false;
    return true;
}

bool pack_shape(const ShapeRecord& record, std::vector<uint8_t>& out, std::string& error) {
    // The check covers the sub-shapes too, so a faulty tree is refused before any byte is appended
    // to out.
    if (!check_shape_record(record, error)) return false;
    putBytes(out, record.form.data(), record.form.size());
    for (uint32_t w : record.points) putBe32(out, w);
    if (record.note.empty()) {
        putBe16(out, 0);
    } else {
        // The count includes the length byte. A note of 4 bytes gives 5, and a zero is added below
        // to make the stored note 6 bytes long, as the reader expects.
        const size_t n = record.note.size() + 1;
        putBe16(out, uint16_t(n));
        out.push_back(uint8_t(record.note.size()));
        putBytes(out, record.note.data(), record.note.size());
        if (n & 1) out.push_back(0);
    }
    for (const ShapeRecord& m : record.members)
        if (!pack_shape(m, out, error)) return false;
    return true;
}

bool unpack_shape(const uint8_t* data, size_t size, size_t& position, ShapeRecord& record, std::string& error) {
    // unpackShapeAt subtracts position from size without a test of its own, so this has to come
    // first.
    if (position > size) {
        error = "a shape record lies outside its block";
        return false;
    }
    return unpackShapeAt(data, size, position, record, 0, error);
}

namespace {

// The pack size of a save object of `size` bytes, read in this machine's
// order or the file's; -1 with the reason when it is not within the object.
int32_t PackSize(const uint8_t* data, size_t size, bool file_order, std::string& error) {
    if (data == nullptr || size < kPluginSaveBytes) {
        error = "its plug-in layer record (PGFL) is shorter than 51 bytes";
        return -1;
    }
    int32_t n = 0;
    if (file_order) {
        n = int32_t(get_be32(data + kPluginPackSizeAt));
    } else {
        // Copied bytewise because the field need not be aligned for a 32-bit read.
        std::memcpy(&n, data + kPluginPackSizeAt, 4);
    }
    // The subtraction cannot wrap, since shorter data was turned away above.
    if (n < 0 || size_t(n) > size - kPluginSaveBytes) {
        error = "its plug-in layer record (PGFL) declares " + std::to_string(n) + " bytes of settings, but holds " +
                std::to_string(size - kPluginSaveBytes);
        return -1;
    }
    return n;
}

} // namespace

std::string PluginRecord::kind() const {
    if (save.size() < kPluginKindAt + kPluginKindBytes) return {};
    // The kind is a Pascal string; its length byte is capped so that a damaged one cannot read
    // past the field.
    const size_t n = std::min<size_t>(save[kPluginKindAt], kPluginKindBytes - 1);
    return std::string(reinterpret_cast<const char*>(save.data() + kPluginKindAt + 1), n);
}

uint32_t PluginRecord::flags() const {
    uint32_t v = 0;
    if (save.size() >= kPluginSaveBytes) std::memcpy(&v, save.data() + kPluginFlagsAt, 4);
    return v;
}

Rect PluginRecord::interest() const {
    Rect r{};
    if (save.size() >= kPluginSaveBytes) std::memcpy(&r, save.data() + kPluginInterestAt, 8);
    return r;
}

// An empty result means either no settings or a save object whose size field does not hold;
// check_plugin_save tells them apart.
std::vector<uint8_t> PluginRecord::pack() const {
    std::string ignored;
    const int32_t n = PackSize(save.data(), save.size(), false, ignored);
    if (n < 0) return {};
    return std::vector<uint8_t>(save.begin() + kPluginPackAt, save.begin() + kPluginPackAt + n);
}

void fill_plugin_save(uint8_t* block, bool plugin_layer, bool base_follows, const uint8_t* kind, uint32_t flags,
                      const Rect& interest, const uint8_t* pack, int32_t pack_size) {
    // A null pack or a size below 1 means no settings. The block must have room for
    // kPluginSaveBytes plus this many bytes, as the next line clears them all.
    const int32_t n = pack != nullptr && pack_size > 0 ? pack_size : 0;
    std::memset(block, 0, kPluginSaveBytes + size_t(n));
    block[0] = plugin_layer ? 1 : 0;
    block[1] = base_follows ? 1 : 0;
    // The copy ends at the first zero byte, and the rest of the field stays zero from the memset.
    // A kind with length byte 0 therefore copies nothing more.
    if (kind != nullptr)
        for (size_t i = 0; i < kPluginKindBytes; ++i)
            if ((block[kPluginKindAt + i] = kind[i]) == 0) break;
    std::memcpy(block + kPluginFlagsAt, &flags, 4);
    // The four edges are laid out by hand as top, left, bottom, right, 16 bits each, 8 bytes in
    // all.
    const int16_t edges[4] = {interest.top, interest.left, interest.bottom, interest.right};
    std::memcpy(block + kPluginInterestAt, edges, 8);
    std::memcpy(block + kPluginPackSizeAt, &n, 4);
    if (n > 0) std::memcpy(block + kPluginPackAt, pack, size_t(n));
}

PluginRecord make_plugin_record(const std::string& kind, uint32_t flags, const Rect& interest,
                                const std::vector<uint8_t>& pack, bool base_follows) {
    uint8_t identifier[kPluginKindBytes] = {};
    // A kind too long for the field is cut, which leaves one byte for the length.
    const size_t n = std::min<size_t>(kind.size(), kPluginKindBytes - 1);
    identifier[0] = uint8_t(n);
    std::memcpy(identifier + 1, kind.data(), n);
    PluginRecord record;
    record.save.resize(kPluginSaveBytes + pack.size());
    fill_plugin_save(record.save.data(), true, base_follows, identifier, flags, interest, pack.data(),
                     int32_t(pack.size()));
    return record;
}

bool check_plugin_save(const uint8_t* data, size_t size, std::string& error) {
    // The size field is read in this machine's order, so this suits a save object in memory and
    // not bytes straight from a file.
    return PackSize(data, size, false, error) >= 0;
}

void pack_plugin(const PluginRecord& record, std::vector<uint8_t>& out) {
    // The swap works on the copy just appended, at its place in out, so the record itself keeps
    // this machine's order. A record too short for the fixed part is appended unswapped.
    const size_t at = out.size();
    out.insert(out.end(), record.save.begin(), record.save.end());
    if (record.save.size() >= kPluginSaveBytes)
        (void)ByteSwapper(0, FourCharCode("PGFL"), record.save.size(), reinterpret_cast<char*>(out.data() + at));
}

bool unpack_plugin(const uint8_t* data, size_t size, PluginRecord& record, std::string& error) {
    // The size field is read in the file's order before anything is copied.
    const int32_t n = PackSize(data, size, true, error);
    if (n < 0) return false;
    // Bytes beyond the declared settings are dropped, and the swap then works on the record's own
    // copy.
    record.save.assign(data, data + kPluginSaveBytes + size_t(n));
    (void)ByteSwapper(1, FourCharCode("PGFL"), record.save.size(), reinterpret_cast<char*>(record.save.data()));
    return true;
}

float mask_header_real(const LayerMaskData& mask) {
    // A fill of 200 with flag1 set and flag2 clear gives 456. mask_from_header_real splits it
    // again: the low byte is 200, bit 0x100 is set and bit 0x200 is not.
    return float(int(mask.fill) + (mask.flag1 ? 256 : 0) + (mask.flag2 ? 512 : 0));
}

bool mask_from_header_real(float real, LayerMaskData& mask) {
    // The range is tested before the cast because converting a NaN or an out-of-range float to int
    // is undefined. A fraction is allowed and cut off, so 1023.5 reads as 1023.
    if (!std::isfinite(real) || real < 0.0f || real > float(kMaskRealMost) + 0.999f) return false;
    const int m = int(real);
    mask.fill = uint8_t(m & 0xFF);
    mask.flag1 = (m & 0x100) != 0;
    mask.flag2 = (m & 0x200) != 0;
    return true;
}

void pack_channel_record(const ChannelData& channel, uint8_t* record) {
    // The record must have room for kChannelRecordBytes. Clearing it first leaves zeros in the
    // bytes between the colour and the name, and after a short name.
    std::memset(record, 0, kChannelRecordBytes);
    record[0] = channel.polarity;
    record[1] = channel.shown ? 1 : 0;
    put_be16(record + 2, channel.opacity);
    put_be32(record + 4, channel.color);
    const size_t n = std::min(channel.name.size(), kChannelNameMost);
    record[kChannelName] = uint8_t(n);
    std::memcpy(record + kChannelName + 1, channel.name.data(), n);
}

bool unpack_channel_record(const uint8_t* record, size_t size, ChannelData& channel) {
    // A longer record is accepted and its extra bytes are ignored.
    if (size < kChannelRecordBytes) return false;
    channel.polarity = record[0];
    channel.shown = record[1] != 0;
    channel.opacity = get_be16(record + 2);
    channel.color = get_be32(record + 4);
    // The stored length is capped, so a damaged byte cannot carry the read past the name field.
    const size_t n = std::min<size_t>(record[kChannelName], kChannelNameMost);
    channel.name.assign(reinterpret_cast<const char*>(record + kChannelName + 1), n);
    return true;
}

float LiquidInkRecord::real(int index) const {
    // The block keeps its big-endian form, and the bits are reinterpreted, not converted. The
    // index counts 4-byte steps from the start and is not checked, so the caller must keep it
    // inside the block.
    return std::bit_cast<float>(get_be32(bytes.data() + 4 * index));
}

void LiquidInkRecord::set_real(int index, float value) {
    put_be32(bytes.data() + 4 * index, std::bit_cast<uint32_t>(value));
}

void pack_liquid_ink(const LiquidInkRecord& record, std::vector<uint8_t>& out) {
    // This replaces the contents of out, where pack_shape and pack_plugin append.
    out.assign(record.bytes.begin(), record.bytes.end());
}

bool unpack_liquid_ink(const uint8_t* data, size_t size, LiquidInkRecord& record, std::string& error) {
    if (size < kOlderLiquidInkRecordBytes) {
        error = "a liquid-ink record (LIPR) is " + std::to_string(size) + " bytes long, shorter than " +
                std::to_string(kOlderLiquidInkRecordBytes);
        return false;
    }
    // Clearing first means that a record shorter than the full block leaves zeros in the fields it
    // lacks; a longer one is cut to the block.
    record.bytes.fill(0);
    std::memcpy(record.bytes.data(), data, std::min(size, kLiquidInkRecordBytes));
    // The exact older length is what marks a record as little-endian; any other accepted length is
    // taken as already big-endian. Reversing each field lets real work on both: the bytes 00 00 80
    // 3F become 3F 80 00 00, which reads as 1.0.
    if (size == kOlderLiquidInkRecordBytes) {
        // The multi-byte fields (offset, width), stored least significant byte first.
        static constexpr uint8_t kFields[][2] = {{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4}, {20, 4}, {24, 4}, {28, 4},
                                                 {32, 2}, {34, 2}, {36, 2}, {40, 4}, {44, 2}, {46, 2}, {48, 2}};
        for (const auto& field : kFields)
            std::reverse(record.bytes.begin() + field[0], record.bytes.begin() + field[0] + field[1]);
    }
    // Byte 52 is brought to 0 or 1 and byte 53 cleared, so a block stored again may differ from
    // the one read in these two places.
    record.bytes[52] = record.bytes[52] != 0 ? 1 : 0;
    record.bytes[53] = 0;
    return true;
}

} // namespace Zantiq::Orvella::FileIO
