// A script line's row of the vocabulary: its handler's name, group, keywords,
// token type or parameter number and what a played line needs. Each library
// declares the rows of its lines beside their handlers, one a line:
//   inline constexpr ScriptLineRow k...ScriptLine{"proc_...", ...};
// and the build gathers the rows of the libraries a program links
// (cmake/OrvellaScriptLines.cmake). Token types, parameter numbers and
// keywords are stored in recorded sessions: a row never changes them.
//
// A library whose lines are declared with more than a row holds (the
// effects library's declared effects: each line's fields, ranges and names
// in one descriptor) declares instead the maker of their rows in a header,
// one a line:
//   inline constexpr ScriptLineMaker k...ScriptLines{&make_rows};
// The build gathers the makers as it gathers the rows, and the vocabulary
// asks each for its rows as its table is made, checking them with the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct session_channel;
struct token_header;

// The handler protocol: request 0 register, 1 parse, 2 write, 3 replay,
// 4 describe, 5 name its lines' fields (the text argument points to the
// DescribedLines of token_descriptor.h that its lines' descriptors join; a
// handler of no descriptor adds nothing); any other request returns true.
using script_handler = bool (*)(short request, session_channel* channel, token_header* header, char** text,
                                bool alternate);

struct builtin_handler_entry {
    const char* name;        // the handler's name, as subsystems attach to it
    short subsystem;         // owning subsystem number
    const char* keyword;     // null: the token exists only in recorded sessions
    signed char alternate;   // -1: plain keyword; 0 or 1: alternate value
    const char* keyword2;    // second keyword (always with an alternate value)
    signed char alternate2;
    short token;             // -1: a parameter handler
    uint16_t requirements;
    short token_flags;       // 1 opens/closes/switches documents, 9 creates one, 2 unread
    short parameter;         // -1: a token handler
    bool long_value;         // 32-bit parameter value
    script_handler builtin;  // the recorder's own handler, registering itself; else null
};

// The form a library declares its lines' rows in.
using ScriptLineRow = builtin_handler_entry;

// The maker of a library's rows made from its declarations: it appends
// them to `rows`, and to `faults` a text for each it could not make.
struct ScriptLineMaker {
    void (*make)(std::vector<ScriptLineRow>& rows, std::vector<std::string>& faults);
};

// The lists of rows the build gathered from the libraries the program links,
// each ended by null, the lists too (cmake/OrvellaScriptLines.cmake); and
// the lists of their makers, in the same form.
const ScriptLineRow* const* const* gathered_script_line_lists();
const ScriptLineMaker* const* const* gathered_script_line_makers();
