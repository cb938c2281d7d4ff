// In-place byte-order swaps of the stored classic fields (16-bit words, 32-bit
// integers and floats, doubles, 68881 extended reals, rectangles), shared with plug-ins.
#pragma once

#include "platform/classic/mac_types.h"

#pragma pack(push, 2)
// The 96-bit extended real of the 68881: 16-bit sign and exponent, 16 unused bits,
// 64-bit mantissa, as stored in the classic records.
struct double881 {
    uint16_t signExponent;
    uint16_t unused;
    uint64_t mantissa;
};
#pragma pack(pop)
static_assert(sizeof(double881) == 12, "double881 is twelve bytes");

// Single values. Pointers need not be aligned: the bytes are moved one by one.
void Wmb_ByteSwapWORD(unsigned short* value);
void Wmb_ByteSwapINT(int* value);
// The classic 32-bit long of the stored formats: four bytes at the pointer.
void Wmb_ByteSwapLONG(long* value);
void Wmb_ByteSwapFLOAT(float* value);
void Wmb_ByteSwapDOUBLE(double* value);
void Wmb_ByteSwap881(double881* value);
void Wmb_ByteSwapRect(Rect* rect);
// Reads four big-endian 16-bit values (top, left, bottom, right) from source.
void Wmb_GetByteSwapRect(const unsigned char* source, Rect& destination);

// Arrays: the length is in bytes; a trailing part shorter than one value is untouched.
void Wmb_ByteSwapWORDS(unsigned short* values, unsigned long length);
void Wmb_ByteSwapINTS(int* values, unsigned long length);
void Wmb_ByteSwapLONGS(long* values, unsigned long length);
