// The classic Mac data types that the older layer of the program is written in:
// sized integers, status codes, fixed-point words, four-character codes, pointers
// and handles, Pascal strings, and the 16-bit QuickDraw rectangle and point.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;

typedef unsigned char Boolean;
typedef int16_t OSErr;
typedef int32_t OSStatus;

// 16.16 fixed point (1.0 = 0x10000) and 2.30 fraction (1.0 = 0x40000000).
typedef int32_t Fixed;
typedef int32_t Fract;

// Four-character codes keep the first character in the most significant byte.
typedef uint32_t FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;

constexpr FourCharCode FourCC(const char (&s)[5]) {
    return (FourCharCode(uint8_t(s[0])) << 24) | (FourCharCode(uint8_t(s[1])) << 16) |
           (FourCharCode(uint8_t(s[2])) << 8) | FourCharCode(uint8_t(s[3]));
}

// Byte count of a memory block.
typedef long Size;

typedef char* Ptr;
typedef Ptr* Handle;

// Length-prefixed strings: byte 0 holds the length (at most 255).
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

// Status codes of the classic platform that the older layer passes around.
enum : OSErr {
    noErr = 0,
    paramErr = -50,
    eofErr = -39,
    fnfErr = -43,
    dupFNErr = -48,
    ioErr = -36,
    dskFulErr = -34,
    nsvErr = -35,
    bdNamErr = -37,
    fnOpnErr = -38,
    posErr = -40,
    wPrErr = -44,
    fLckdErr = -45,
    vLckdErr = -46,
    fBsyErr = -47,
    opWrErr = -49,
    permErr = -54,
    wrPermErr = -61,
    dirNFErr = -120,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    resNotFound = -192,
    resFNotFound = -193,
    notAFileErr = -1302,
    errFSNotAFolder = -1407,
    userCanceledErr = -128,
    eventNotHandledErr = -9874,
};

// QuickDraw rectangle: 16-bit edges, right and bottom exclusive.
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// QuickDraw point: vertical coordinate first, passed as one 32-bit word.
struct Point {
    int16_t v;
    int16_t h;
};

static_assert(sizeof(Rect) == 8, "Rect is four 16-bit edges");
static_assert(sizeof(Point) == 4, "Point is one 32-bit word");
