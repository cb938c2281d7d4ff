// Conversion between doubles and the 80-bit extended reals of the script
// stream, done bit by bit so that it gives the same bytes on every processor.
#pragma once

#include <cstdint>

// The 12-byte stream form: sign-and-exponent word, the same word again, then
// the 64-bit significand as four words, most significant first. Each word is
// stored least significant byte first.
struct SANE_double {
    unsigned char bytes[12];
};

// Exact conversion to the extended format (sign, 15-bit exponent biased by
// 16383, 64-bit significand with an explicit integer bit).
void double_to_x80(double value, uint16_t& sign_exponent, uint64_t& significand);
// Nearest double (ties to even); out-of-range values become infinities or
// zeros, unnormal and pseudo-denormal forms are read by their value.
double x80_to_double(uint16_t sign_exponent, uint64_t significand);

void double_2_SANE(const double* value, SANE_double* out);
// Reads the stream form back; the second word is ignored.
double SANE_2_double(const unsigned char* bytes);
