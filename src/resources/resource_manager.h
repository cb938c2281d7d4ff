// The classic Resource Manager over resource-map files: a chain of open files
// with a current one, resources handed out as handles in native byte order
// (through the installed byte-order flippers) and written back big-endian.
// Main thread only, like the rest of the older layer.
#pragma once

#include "platform/classic/file_manager.h"
#include "platform/classic/hfs_unistr.h"
#include "platform/classic/mac_types.h"

typedef SInt16 ResFileRefNum;
typedef SInt16 ResID;
typedef UInt16 UniCharCount;

// Status codes of the Resource Manager that mac_types.h does not name.
enum : OSErr {
    addResFailed = -194,
    rmvResFailed = -196,
    resAttrErr = -198,
    mapReadErr = -199,
};

// Permissions of FSOpenResourceFile.
enum : SInt8 {
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
};

// Fork names. On this system the resource map lives in the file itself, so
// both names open the same bytes.
OSErr FSGetDataForkName(HFSUniStr255* name);
OSErr FSGetResourceForkName(HFSUniStr255* name);

// Opens the resource map of the file and puts it on top of the chain as the
// current file. A file already open is not opened again: its reference number
// is returned. mapReadErr for a file that is not a well-formed resource map,
// fnfErr when it cannot be read.
OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                         SInt8 permissions, ResFileRefNum* refNum);
// The same for a path (UTF-8).
OSErr OpenResourceFileAtPath(const char* path, SInt8 permissions, ResFileRefNum* refNum);
// Writes an empty resource map to a new file at path (UTF-8); dupFNErr when a
// non-empty file is already there.
OSErr CreateResourceFileAtPath(const char* path);
// The reference number of the open map of the file at path, or -1.
ResFileRefNum FindOpenResourceFile(const char* path);

// Writes the file's changes, releases its resources and takes it off the chain.
void CloseResFile(ResFileRefNum refNum);
// Writes the file's changed resources and map.
void UpdateResFile(ResFileRefNum refNum);
// The current file (0 when none is open).
ResFileRefNum CurResFile();
// Makes an open file current; resFNotFound (current unchanged) otherwise.
void UseResFile(ResFileRefNum refNum);
// Status of the last call.
OSErr ResError();

// Loading switch; resources are always loaded, the switch is only kept.
void SetResLoad(Boolean load);
Boolean LMGetResLoad();

// Resources of the current file and the files opened before it.
Handle GetResource(ResType type, ResID id);
Handle GetNamedResource(ResType type, ConstStr255Param name);
SInt16 CountResources(ResType type);
// Resources of the current file only.
Handle Get1Resource(ResType type, ResID id);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
// The index-th resource of the type (from 1) in the current file.
Handle Get1IndResource(ResType type, SInt16 index);
SInt16 Count1Resources(ResType type);
SInt16 Count1Types();
void Get1IndType(ResType* type, SInt16 index);
// An id of the type that no open file uses (UniqueID) or the current file
// does not use (Unique1ID), 128 or more.
ResID UniqueID(ResType type);
ResID Unique1ID(ResType type);

// The id, type and name of a resource handle.
void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name);
// The file a resource handle belongs to, or -1.
ResFileRefNum HomeResFile(Handle resource);

// Makes an ordinary handle a resource of the current file (marked changed);
// addResFailed when the handle is already a resource or the file is read-only.
void AddResource(Handle data, ResType type, ResID id, ConstStr255Param name);
// Marks a resource's data as changed.
void ChangedResource(Handle resource);
// Writes the resource's file when the resource has changed.
void WriteResource(Handle resource);
// Takes the resource out of its file's map; the handle becomes an ordinary
// handle that the caller owns.
void RemoveResource(Handle resource);
// Frees the resource's handle; the resource stays in the map.
void ReleaseResource(Handle resource);
// The handle becomes an ordinary handle that the caller owns.
void DetachResource(Handle resource);
