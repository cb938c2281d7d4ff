// The file-type records, the process-wide type list and the family registry,
// with the look-ups the file objects and the preferences use.
#include "platform/file/kvo_file_type.h"

#include <new>

#include "platform/file/kvo_file.h"
#include "platform/file/kvo_file_status.h"

// Keeps the process-wide tables that translate between file-type ids, four-character platform
// codes and numbered families. Both tables start as null pointers: the family registry is made by
// the first registration, while the type list has to be supplied from outside these functions. The
// look-ups scan linearly and return the first match, so list order decides when two types share a
// code. ShutDown deletes both tables and returns them to the null state.
TKvoFileTypeList* TKvoFileType::fgAllFileTypeList = nullptr;
TKvoClassArray<TKvoFileTypeFamily>* TKvoFileType::fgFileFamilies = nullptr;

namespace {

constexpr UInt32 kFamilyRegistryControl = 0xA0000924;

// Control word of a copied code array: a proportionally growing source gives
// a new type's word, otherwise the source's increment with the zero-new-slots
// and owns bits.
UInt32 CopiedControl(UInt32 source) {
    if (source & kKvoArrayProportionalGrowth)
        return TKvoFileType::kPlatformTypesControl;
    return (source & kKvoArrayIncrementMask) | kKvoArrayZeroNewSlots | kKvoArrayOwnsStorage;
}

} // namespace

TKvoFileType::TKvoFileType() : mPlatformTypes(kPlatformTypesControl), mID(0), mFamily(0) {}

TKvoFileType::TKvoFileType(const TKvoFileType& other)
    : mPlatformTypes(CopiedControl(other.mPlatformTypes.GetControlWord())), mID(other.mID), mFamily(other.mFamily) {
    // Space is reserved before the count is set, so the slots match the codes instead of following
    // the growth increment. If either call fails the loop is skipped, although id and family are
    // already copied.
    UInt32 count = other.mPlatformTypes.GetElemCount();
    if (count > 0 && mPlatformTypes.SetElemSpace(count) && mPlatformTypes.SetElemCount(count)) {
        for (UInt32 i = 0; i < count; ++i)
            mPlatformTypes[i] = other.mPlatformTypes[i];
    }
}

TKvoFileType& TKvoFileType::operator=(const TKvoFileType& other) {
    // Without this test, self-assignment would empty the source's codes before they were read.
    if (this != &other) {
        mPlatformTypes.SetElemCount(0);
        UInt32 count = other.mPlatformTypes.GetElemCount();
        if (mPlatformTypes.SetElemCount(count)) {
            for (UInt32 i = 0; i < count; ++i)
                mPlatformTypes[i] = other.mPlatformTypes[i];
        }
        mID = other.mID;
        mFamily = other.mFamily;
    }
    return *this;
}

TKvoFileType::~TKvoFileType() = default;

void TKvoFileType::AddPlatformType(const unsigned int& code) { mPlatformTypes.AppendIfAbsent(code); }

bool TKvoFileType::ContainsPlatformType(const unsigned int& code) const {
    for (UInt32 i = 0; i < mPlatformTypes.GetElemCount(); ++i)
        if (mPlatformTypes[i] == code)
            return true;
    return false;
}

unsigned int TKvoFileType::GetPlatformTypeByIndex(unsigned short index) const {
    return index < mPlatformTypes.GetElemCount() ? mPlatformTypes[index] : 0;
}

// Numbers are not checked for duplicates: registering 5 twice stores two records, and
// IsFileFamily(5) stops at the first. When the registry cannot be allocated, the call returns
// without registering anything.
void TKvoFileType::RegisterFileFamily(int number, const TKvoStringUTF8& name) {
    if (fgFileFamilies == nullptr) {
        fgFileFamilies = new (std::nothrow) TKvoClassArray<TKvoFileTypeFamily>(kFamilyRegistryControl);
        if (fgFileFamilies == nullptr)
            return;
    }
    TKvoFileTypeFamily family;
    family.number = number;
    family.name = name;
    fgFileFamilies->AppendElem(family);
}

bool TKvoFileType::IsFileFamily(int number) {
    if (fgFileFamilies == nullptr)
        return false;
    for (UInt32 i = 0; i < fgFileFamilies->GetElemCount(); ++i)
        if ((*fgFileFamilies)[i].number == number)
            return true;
    return false;
}

void TKvoFileType::ShutDown() {
    delete fgAllFileTypeList;
    // Nulling the pointer makes later look-ups answer null instead of reading the deleted list.
    fgAllFileTypeList = nullptr;
    delete fgFileFamilies;
    fgFileFamilies = nullptr;
}

// The result points into the list itself, so callers must not delete it or keep it past ShutDown.
TKvoFileType* FindKvoFileTypeByID(unsigned int id) {
    TKvoFileTypeList* list = TKvoFileType::fgAllFileTypeList;
    if (list == nullptr)
        return nullptr;
    for (UInt32 i = 0; i < list->GetElemCount(); ++i)
        if ((*list)[i].GetID() == id)
            return &(*list)[i];
    return nullptr;
}

TKvoFileType* FindKvoFileTypeThatContainsPlatformType(const unsigned int& code) {
    TKvoFileTypeList* list = TKvoFileType::fgAllFileTypeList;
    if (list == nullptr)
        return nullptr;
    for (UInt32 i = 0; i < list->GetElemCount(); ++i)
        if ((*list)[i].ContainsPlatformType(code))
            return &(*list)[i];
    return nullptr;
}

TKvoFileType* FindKvoFileType(const TKvoFile& file) {
    unsigned int code = 0;
    // Any failure to read the file's code counts as having no type.
    if (file.GetPlatformFileType(code) != kKvoNoErr)
        return nullptr;
    return FindKvoFileTypeThatContainsPlatformType(code);
}

unsigned int FindKvoFileTypeID(const TKvoFile& file) {
    const TKvoFileType* type = FindKvoFileType(file);
    // 0 stands for no type, but it is also the id of a type whose SetID was never called.
    return type != nullptr ? type->GetID() : 0;
}

bool IsSingleFileFamily() {
    TKvoFileTypeList* list = TKvoFileType::fgAllFileTypeList;
    if (list == nullptr || list->GetElemCount() == 0)
        return true;
    int family = (*list)[0].GetFamily();
    // Starts at 1 because element 0 supplies the family compared against; a list of one type is
    // therefore single-family.
    for (UInt32 i = 1; i < list->GetElemCount(); ++i)
        if ((*list)[i].GetFamily() != family)
            return false;
    return true;
}
