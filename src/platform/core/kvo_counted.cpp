// Counting, interface queries and factories of the counted-object base classes.
#include "platform/core/kvo_counted.h"

namespace {

// The count after a release: at zero the object is deleted.
UInt32 CountAfterRelease(IKvoUnknown* object, SInt32 count) {
    if (count == 0) {
        delete object;
        return 0;
    }
    return UInt32(count);
}

// Releases what *pp holds and puts a new object there.
template <class Object> void CreateCounted(Object** pp) {
    if (!pp) return;
    if (*pp) {
        (*pp)->Release();
        *pp = nullptr;
    }
    *pp = new Object();
}

} // namespace

UInt32 TKvoCountedObject::QueryInterface(const KvoGUID&, void**) {
    return kKvoErrNoInterface;
}

UInt32 TKvoCountedObject::AddRef() {
    return UInt32(++mRefCount);
}

UInt32 TKvoCountedObject::Release() { return CountAfterRelease(this, --mRefCount); }

void TKvoCountedObject::Create(TKvoCountedObject** pp) { CreateCounted(pp); }

UInt32 TKvoSMPCountedObject::QueryInterface(const KvoGUID&, void**) {
    return kKvoErrNoInterface;
}

UInt32 TKvoSMPCountedObject::AddRef() {
    return UInt32(++mRefCount);
}

UInt32 TKvoSMPCountedObject::Release() { return CountAfterRelease(this, --mRefCount); }

void TKvoSMPCountedObject::Create(TKvoSMPCountedObject** pp) { CreateCounted(pp); }

void CallAddRef(void* object) {
    if (object) static_cast<IKvoUnknown*>(object)->AddRef();
}

UInt32 CallRelease(void* object) {
    return object ? static_cast<IKvoUnknown*>(object)->Release() : 0;
}
