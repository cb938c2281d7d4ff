// The script text reader: a script text file becomes tokens in a recording
// channel, line by line, through the handler of each line's keyword.
#pragma once

#include "script/session_channel.h"

#include <cstdio>
#include <string>

extern long lnumber; // number of the last line read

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

// Imports a script text file as a new script of the current library named
// `name`; the recording is deleted when the text does not read.
bool import_script(const std::string& path, const unsigned char* name);
