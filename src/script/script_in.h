// The script text reader: a script text file becomes tokens in a recording
// channel, line by line, through the handler of each line's keyword.
#pragma once

#include "script/session_channel.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One keyword of the reader's hash table: its hash, its vocabulary entry and its text.
struct scriptin_keyword {
    uint16_t hash = 0;
    short entry = 0;
    std::string keyword;
};

// The script text being read: the line number, the stream, the keyword hash
// table, and how the line in hand was cut.
struct script_text_reader {
    long lnumber = 0; // number of the last line read
    std::FILE* parm = nullptr;
    std::unique_ptr<std::vector<scriptin_keyword>[]> buckets;
    // The vocabulary the buckets were built from, and its keyword count then:
    // the table is built again only when keywords were added or the
    // vocabulary made anew, not for every script read.
    const void* buckets_of = nullptr;
    short buckets_count = 0;
    // A line longer than the limit is read as pieces: the first pieces hold
    // the limit's worth of characters and no line end, the last the rest with
    // its line end. Set for every piece but the last, and for every piece
    // after the first, so that a failure in any of them names the real cause.
    bool piece_cut = false;
    bool piece_continues = false;
    // The last whole number read did not fit.
    bool number_overflow = false;
    // The line and the field whose value the current line failed on ("blobs
    // numberOfBlobs"), named in the failure's alert; empty for a failure of
    // no one field.
    std::string failing_field;
    // What the last failed reading's alert said (empty: it ended quietly).
    std::string failure;
    // The version the script's "script_version_number" line names, 0 before
    // one (the lines of some settings number their values by it).
    short script_version = 0;
    // What the lines read held at their fields' ends (a field that tells
    // it, see TokenField's `tells_held`): a note for each value, its line's
    // number, keyword and field named ("line 3: motion_blur radius 101 is
    // held at 100"), the first kMostHeldNotes of them kept and the others
    // counted. Emptied as a script's reading starts.
    std::vector<std::string> held;
    long held_untold = 0;
    static constexpr std::size_t kMostHeldNotes = 16;
};

// The program's script text reader.
script_text_reader& script_reader();

// Reads the file at `path` into the channel. False when the file does not
// open, a line fails (reported with its line number) or the user cancels.
bool text_file_to_session(session_channel* channel, const std::string& path);
// The same over an open stream of `size` bytes (for progress).
bool text_stream_to_session(session_channel* channel, std::FILE* stream, long size);

bool init_scriptin_hash_table();
void term_scriptin_hash_table();
short scriptin_hash_function(const char* word);
bool lookup_opcode(const char* word, short* token);
void init_scriptin_stream(std::FILE* stream);
void term_scriptin_stream();
// Reads one line of at most `limit` stored characters (its carriage return
// included). A longer line is cut after `limit` characters, stored without a
// line end; the next call reads on where it was cut. False at the end of the
// stream.
bool getline_scriptin(std::FILE* stream, char* buffer, short limit);
// Reads the next line, which must begin with `keyword`; the cursor then
// points after it. `buffer` holds at least 257 bytes.
bool continuation_line(char** cursor, char* buffer, const char* keyword);
// Reads "hex_data" continuation lines into `data` until it holds `size`
// bytes: pairs of hexadecimal digits, blanks allowed between pairs.
bool parse_hex_lines(std::string& data, std::size_t size);

// Imports a script text file as a new script of the current library named
// `name`; the recording is deleted when the text does not read.
bool import_script(const std::string& path, const unsigned char* name);
