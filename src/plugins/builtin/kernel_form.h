// The form a file's vector loops take, chosen once: 0 plain C, 1 SSE2, 2 AVX2
// (where the file was built with its AVX2 loops and the processor has them).
// The widest the processor has unless a set call chose another.
#pragma once

#include <pthread.h>

static inline int kernel_form_widest(int built_avx2 __attribute__((unused))) {
#if defined(__x86_64__) || defined(__i386__)
    if (built_avx2 && __builtin_cpu_supports("avx2")) return 2;
#endif
#if defined(__SSE2__)
    return 1;
#else
    return 0;
#endif
}

// Defines `var` (the form), var##_once and var##_ask (which choose it on
// first use), var##_set(form) (holds it to form at most, answers the form
// taken) and var##_get().
#define KERNEL_FORM(var, built_avx2)                                                                     \
    static int var = 0;                                                                                  \
    static pthread_once_t var##_once = PTHREAD_ONCE_INIT;                                                \
    static void var##_ask(void) { var = kernel_form_widest(built_avx2); }                                \
    static int var##_set(int form) {                                                                     \
        pthread_once(&var##_once, var##_ask);                                                            \
        const int widest = kernel_form_widest(built_avx2);                                               \
        var = form < 0 ? 0 : (form > widest ? widest : form);                                            \
        return var;                                                                                      \
    }                                                                                                    \
    static int var##_get(void) {                                                                         \
        pthread_once(&var##_once, var##_ask);                                                            \
        return var;                                                                                      \
    }
