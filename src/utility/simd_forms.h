// Building one loop in each instruction-set form of simd::Level.
//
// A kernel writes its loop once as an inline template and instantiates it three times: the
// scalar form (kept out of the vectoriser by ORVELLA_SCALAR_STEP, the reference the others
// must match), the baseline form (vectorised for the build's baseline, SSE2 on x86-64) and,
// on x86-64, a form compiled for AVX2 (ORVELLA_TARGET_AVX2). Only plain C++ goes into these
// loops, so every form computes the same bits; the forms differ only in instructions.
#pragma once

#include "utility/simd_level.h"

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define ORVELLA_HAVE_AVX2_FORM 1
#define ORVELLA_TARGET_AVX2 __attribute__((target("avx2")))
// The 512-bit form some avx2 kernels take where simd::avx512_active(). Its target includes FMA,
// which may fuse a plain C++ multiply and add: such a form is written in intrinsics.
#define ORVELLA_AVX512_FEATURES "avx512f,avx512dq,avx512bw,avx512vl"
#define ORVELLA_TARGET_AVX512 __attribute__((target(ORVELLA_AVX512_FEATURES)))
// The same for a form in plain C++ that the compiler vectorises: 512-bit vectors throughout
// (compilers otherwise prefer 256-bit ones on processors that have both). Its loops hold no
// floating point (see the FMA above).
#if defined(__clang__)
#define ORVELLA_TARGET_AVX512_WIDE ORVELLA_TARGET_AVX512 __attribute__((min_vector_width(512)))
#else
#define ORVELLA_TARGET_AVX512_WIDE __attribute__((target(ORVELLA_AVX512_FEATURES ",prefer-vector-width=512")))
#endif
// The baseline form named as such, so that it stays SSE2 whatever else the unit enables.
#define ORVELLA_TARGET_SSE2 __attribute__((target("sse2")))
#else
#define ORVELLA_HAVE_AVX2_FORM 0
#define ORVELLA_TARGET_AVX2
#define ORVELLA_TARGET_AVX512
#define ORVELLA_TARGET_AVX512_WIDE
#define ORVELLA_TARGET_SSE2
#endif

#if defined(_OPENMP)
// Vectorises the loop that follows whatever the compiler's cost estimate says; only for loops
// whose iterations are independent (no stores that a later iteration reads).
#define ORVELLA_VECTOR_LOOP _Pragma("omp simd")
// The same for a loop that folds values with & and | into the two named variables.
#define ORVELLA_VECTOR_AND_OR(all, any) ORVELLA_PRAGMA(omp simd reduction(& : all) reduction(| : any))
#define ORVELLA_PRAGMA(text) _Pragma(#text)
#else
#define ORVELLA_VECTOR_LOOP
#define ORVELLA_VECTOR_AND_OR(all, any)
#endif

#if defined(__GNUC__) || defined(__clang__)
// An empty asm statement on the loop index: the vectoriser cannot see through it, so the loop
// stays one pixel at a time.
#define ORVELLA_SCALAR_STEP(i) __asm__("" : "+r"(i))
#define ORVELLA_INLINE inline __attribute__((always_inline))
// On a form's function: everything it calls is inlined into it (and so compiled for its
// instruction set and vectorised with its loop), whatever the inliner's size limits.
#define ORVELLA_FORM __attribute__((flatten))
#else
#define ORVELLA_SCALAR_STEP(i) ((void)0)
#define ORVELLA_INLINE inline
#define ORVELLA_FORM
#endif
