// Thin routines over classic resource files: opening a file's resource map,
// adding, reading and counting resources with the file made current for the
// call only, and building a classic string-list image in memory.
#pragma once

#include "platform/classic/file_manager.h"
#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

// The open map of the file at path (already open: its reference number),
// read-and-write when write is set, read-only otherwise; -1 on failure.
short open_resource_file_fork(const TKvoStringUTF8& path, bool write);
// Opens the map of the file at path with the given permission, in its data
// fork or resource fork (the same file on this system); the last flag is not
// used. -1 on failure.
short open_resource_file(const TKvoStringUTF8& path, short permission, bool dataFork, bool);
// The same for the file name inside a folder.
short open_resource_file(FSRef folder, const TKvoStringUTF8& name, short permission, bool dataFork,
                         bool);

// Adds length bytes of data under type, id and name to the file and writes it.
// A negative id picks a free one and stores it in id. An existing resource of
// that id is replaced when replace is set; otherwise false and nothing is
// written. False for file -1.
bool add_resource(short file, int length, void* data, unsigned int type, short& id,
                  unsigned char* name, bool replace);
// The same with the caller's block, which is consumed on success (handle set
// to null) and left with the caller on failure.
bool add_resource(short file, char**& handle, unsigned int type, short& id, unsigned char* name,
                  bool replace);
// Copies up to size bytes of the named resource of the file to out.
bool read_resource(short file, int size, void* out, unsigned int type, unsigned char* name);
// The same by id; nameOut (256 bytes, may be null) receives its name.
bool read_resource(short file, int size, void* out, unsigned int type, int id,
                   unsigned char* nameOut);
// The number of resources of the type in the file and those opened before it
// (0 for file -1).
short count_resources(short file, unsigned int type);

// Appends a length-prefixed string to a classic string-list image (a native
// 16-bit count, then the strings back to back) kept in *block, growing it in
// steps of 1000 bytes. Returns the new size, or 0 (image unchanged) when the
// block cannot be made or grown or the image would reach 32,767 bytes.
short build_str_pound_rsrc_handle(unsigned char*** block, short* size, short* capacity,
                                  short* count, unsigned char** cursor, unsigned char* text);
