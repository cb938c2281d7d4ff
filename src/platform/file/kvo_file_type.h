// Program-wide file types: a TKvoFileType maps one file-type id to the
// four-character platform type codes that stand for it and belongs to a
// numbered family. A process-wide list of all types and a registry of
// families support look-ups by id, by code and by file.
#pragma once

#include <cstdint>

#include "platform/core/kvo_array.h"
#include "platform/strings/kvo_string.h"

class TKvoFile;
class TKvoFileTypeList;
struct TKvoFileTypeFamily;

class TKvoFileType {
public:
    // Control word of a new type's code array.
    static constexpr UInt32 kPlatformTypesControl = 0xB0008000;

    TKvoFileType();
    // Copies the codes, id and family; the copy's code array has exactly as
    // many slots as codes.
    TKvoFileType(const TKvoFileType& other);
    TKvoFileType& operator=(const TKvoFileType& other);
    ~TKvoFileType();

    unsigned int GetID() const { return mID; }
    void SetID(unsigned int id) { mID = id; }
    int GetFamily() const { return mFamily; }
    void SetFamily(int family) { mFamily = family; }

    // Appends the code unless it is already one of this type's codes.
    void AddPlatformType(const unsigned int& code);
    bool ContainsPlatformType(const unsigned int& code) const;
    // The code at the index, or 0 at or beyond the count.
    unsigned int GetPlatformTypeByIndex(unsigned short index) const;
    unsigned int GetPlatformTypeCount() const { return mPlatformTypes.GetElemCount(); }
    const TKvoArray<unsigned int>& GetPlatformTypes() const { return mPlatformTypes; }

    // Appends {number, name} to the family registry, making it on first use.
    static void RegisterFileFamily(int number, const TKvoStringUTF8& name);
    // True when the registry exists and holds the number.
    static bool IsFileFamily(int number);
    // Deletes the type list and the family registry (each when present).
    static void ShutDown();

    // The process-wide list of all types; null until a caller makes it.
    static TKvoFileTypeList* fgAllFileTypeList;
    // The family registry; null until the first registration.
    static TKvoClassArray<TKvoFileTypeFamily>* fgFileFamilies;

private:
    TKvoArray<unsigned int> mPlatformTypes;
    unsigned int mID;
    int mFamily;
};

struct TKvoFileTypeFamily {
    int number = 0;
    TKvoStringUTF8 name;
};

// The list of all file types: growth increment 1489, proportional, owning.
class TKvoFileTypeList : public TKvoClassArray<TKvoFileType> {
public:
    static constexpr UInt32 kControl = 0xA00005D1;
    TKvoFileTypeList() : TKvoClassArray<TKvoFileType>(kControl) {}
};

// Look-ups in the list of all types; null (or 0) when there is no list or no
// matching type.
TKvoFileType* FindKvoFileTypeByID(unsigned int id);
TKvoFileType* FindKvoFileTypeThatContainsPlatformType(const unsigned int& code);
// The first type holding the file's platform type code.
TKvoFileType* FindKvoFileType(const TKvoFile& file);
unsigned int FindKvoFileTypeID(const TKvoFile& file);
// True when the list is empty (or absent) or every type has the first's family.
bool IsSingleFileFamily();
