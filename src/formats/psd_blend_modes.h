// The PSD blend modes of the layer composite methods, both ways: each method the Layers panel
// offers (the raster store's method numbers, rip/combine_methods.h) and the four-character
// mode key a PSD layer record stores, with whether the mode draws the same picture or is only
// the nearest one PSD has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Formats {

// A four-character key as a PSD file stores it, first character in the top byte.
constexpr uint32_t PsdKey(const char (&key)[5]) {
    return uint32_t(uint8_t(key[0])) << 24 | uint32_t(uint8_t(key[1])) << 16 |
           uint32_t(uint8_t(key[2])) << 8 | uint32_t(uint8_t(key[3]));
}

// A key's four characters, each one outside printable ASCII shown as '?'.
std::string PsdKeyText(uint32_t key);

// The mode a method is written as. `exact`: other programs draw the layer as the program
// does; false: PSD has no such mode and `key` is the nearest one it has.
struct PsdModeOfMethod {
    uint32_t key;
    bool exact;
};

// The mode of a composite method number; a number that names no method is written as
// normal, not exact.
PsdModeOfMethod PsdBlendModeOfMethod(short method);

// The method a mode key is read as. `exact`: the method of that very mode; false: the key is
// a PSD mode with no method (or no mode at all, `known` false) and `method` is the nearest one
// (normal for an unknown key).
struct PsdMethodOfKey {
    short method;
    bool exact;
    bool known;
};

PsdMethodOfKey PsdMethodOfBlendKey(uint32_t key);

// The name PSD writers show for a mode key ("Color Dodge"); "" for a key that is no mode.
std::string PsdBlendModeName(uint32_t key);

// The composite methods with no PSD mode of their own, in the panel's order: the ones a PSD
// save names before it writes them as their nearest modes.
std::vector<short> PsdMethodsWithoutMode();

} // namespace Zantiq::Orvella::Formats
