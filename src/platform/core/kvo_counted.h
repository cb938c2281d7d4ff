// Reference-counted platform objects: the interface every shared object of the
// platform layer implements, the counter base class and the smart pointer that
// holds one reference. Counts are plain integers: counted objects belong to the
// main thread.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/file/kvo_file_status.h" // kKvoErrNoInterface, the answer of every interface query

#include <cstdint>
#include <new>

// An interface identifier; nothing in this layer compares them.
struct KvoGUID {
    UInt32 data1;
    UInt16 data2;
    UInt16 data3;
    UInt8 data4[8];
};


// The counting interface of shared platform objects.
class IKvoUnknown {
public:
    virtual ~IKvoUnknown() = default;
    virtual UInt32 QueryInterface(const KvoGUID& iid, void** out) = 0;
    virtual UInt32 AddRef() = 0;
    virtual UInt32 Release() = 0;
};

// Base class that carries the count of a shared object. A new object starts
// with one reference, owned by whoever made it.
class TKvoCountedObject : public IKvoUnknown {
public:
    TKvoCountedObject() = default;
    ~TKvoCountedObject() override = default;
    TKvoCountedObject(const TKvoCountedObject&) = delete;
    TKvoCountedObject& operator=(const TKvoCountedObject&) = delete;

    UInt32 QueryInterface(const KvoGUID& iid, void** out) override;
    UInt32 AddRef() override;
    UInt32 Release() override;

    // Releases what *pp holds and stores a new object holding one reference.
    static void Create(TKvoCountedObject** pp);

    // The current count (for diagnostics and tests).
    SInt32 RefCount() const { return mRefCount; }

private:
    SInt32 mRefCount = 1;
};

// Same contract as TKvoCountedObject (kept as a separate class; the count is
// just as plain).
class TKvoSMPCountedObject : public IKvoUnknown {
public:
    TKvoSMPCountedObject() = default;
    ~TKvoSMPCountedObject() override = default;
    TKvoSMPCountedObject(const TKvoSMPCountedObject&) = delete;
    TKvoSMPCountedObject& operator=(const TKvoSMPCountedObject&) = delete;

    UInt32 QueryInterface(const KvoGUID& iid, void** out) override;
    UInt32 AddRef() override;
    UInt32 Release() override;

    static void Create(TKvoSMPCountedObject** pp);

    SInt32 RefCount() const { return mRefCount; }

private:
    SInt32 mRefCount = 1;
};

// Count management for code that only sees an object as an untyped pointer to
// something implementing IKvoUnknown.
void CallAddRef(void* object);
UInt32 CallRelease(void* object);

// Holds one reference to a counted object (null when empty).
template <class T>
class TKvoCountedPtr {
public:
    TKvoCountedPtr() = default;
    // Adopts an additional reference to p.
    TKvoCountedPtr(T* p) : mPtr(p) {
        if (mPtr) mPtr->AddRef();
    }
    TKvoCountedPtr(const TKvoCountedPtr& other) : TKvoCountedPtr(other.mPtr) {}
    ~TKvoCountedPtr() {
        if (mPtr) {
            T* old = mPtr;
            mPtr = nullptr;
            old->Release();
        }
    }

    // Takes a reference to the new object before letting go of the old one, so
    // reassigning an object that only this pointer keeps alive is safe.
    TKvoCountedPtr& operator=(T* p) {
        if (p != mPtr) {
            if (p) p->AddRef();
            T* old = mPtr;
            mPtr = p;
            if (old) old->Release();
        }
        return *this;
    }
    TKvoCountedPtr& operator=(const TKvoCountedPtr& other) { return *this = other.mPtr; }

    // The address of the held pointer, for Create factories that fill it in place.
    T** operator&() { return &mPtr; }

    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    operator T*() const { return mPtr; }
    T* get() const { return mPtr; }

private:
    T* mPtr = nullptr;
};
