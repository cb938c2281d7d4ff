// Reading a plug-in's property list (the walk over its properties that every
// reader of a list goes through, and its kind, name, category, version and
// code) and the bounding box of a PostScript file from its "%%BoundingBox:"
// line. Both take outside bytes: every length is checked against the bytes
// left before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace Zantiq::Orvella::Plugins::Host {

// A list starts with its version and its count of properties (8 bytes); each
// property with its vendor, key, number and data length (16 bytes), then its
// data padded to a multiple of 4.
inline constexpr size_t kPropertyListHeaderSize = 8;
inline constexpr size_t kPropertyHeaderSize = 16;

// One property of a list: its key and its data.
struct ListProperty {
    uint32_t key = 0;
    const unsigned char* data = nullptr;
    size_t length = 0;
};

// The walk over the properties of a list of `size` bytes whose header has
// been checked to hold 8 bytes, as many as its count says (none for a count of
// 0 or less); fields are read in native order. A property's header and data
// are checked against the bytes left before they are read: one that does not
// fit ends the walk and marks the list damaged. The padding of the last data
// may end the list; a property counted after it is damaged.
class PropertyWalk {
public:
    PropertyWalk(const unsigned char* list, size_t size);
    // The header of the next property when one more is counted and its 16
    // bytes fit (marking the list damaged when they do not), else null.
    const unsigned char* header();
    // The next property, moving past it; false at the end of the walk.
    bool next(ListProperty& property);
    bool damaged() const { return mDamaged; }
    // Where the next property starts.
    size_t offset() const { return mAt; }

private:
    const unsigned char* mList;
    size_t mSize;
    int32_t mLeft;
    size_t mAt = kPropertyListHeaderSize;
    bool mDamaged = false;
};

// What a property list says of its plug-in. Strings are length-prefixed.
struct PlugInInfo {
    uint32_t kind = 0;
    unsigned char name[256] = {};
    unsigned char category[256] = {};
    int32_t version = 0;
    int32_t code_fields = 0;
    int16_t code_fields_short = 0;
    int32_t code_offset = 0;
    int32_t code_length = 0;
    uint8_t code_flag = 0;
};

// Reads the list of `size` bytes (native 32-bit fields): true when it held a
// kind, a name, a category and a version ('vers' or 'ivrs'). What was found
// is filled either way. A list whose property runs past its end, or whose
// data is too short for its key, is damaged: the walk stops there and the
// answer is false.
bool get_pipl_info(const unsigned char* list, size_t size, PlugInInfo& info);

// 16.16 fixed point.
using Fixed = int32_t;

// Parses one number at the cursor (digits, '-', '.'; at most 4 integer and
// 4 counted fraction digits) and moves the cursor past it; false with the
// cursor where it was when there is none.
bool getfixed(const char*& cursor, Fixed& value);

// The lines of a PostScript file through a 512-byte buffer. A line ends at a
// carriage return, a line feed or a NUL, which is consumed.
class PostScriptLines {
public:
    explicit PostScriptLines(std::istream& in) : mIn(in) {}
    // The next line into `line` with its NUL; false at the end of the file
    // or for a line of 255 characters or more (which is passed over). With
    // `restart` the buffer is emptied first.
    bool get_line(char (&line)[256], bool restart = false);

private:
    bool next(char& c);
    std::istream& mIn;
    char mBuffer[512] = {};
    size_t mAt = 0, mLeft = 0;
};

// Bounding-box results.
enum : int { kBoundingBoxRead = 0, kBoundingBoxNoFile = 1, kBoundingBoxNone = 10 };
// The four numbers (left, bottom, right, top) of the file's bounding box.
int getBoundingBox(const std::string& path, Fixed box[4]);
// The same from a stream already open.
int bounding_box_of(std::istream& in, Fixed box[4]);

} // namespace Zantiq::Orvella::Plugins::Host
