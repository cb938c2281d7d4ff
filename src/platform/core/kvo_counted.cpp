// Counting, interface queries and factories of the counted-object base classes.
#include "platform/core/kvo_counted.h"

UInt32 TKvoCountedObject::QueryInterface(const KvoGUID&, void**) {
    return kKvoErrNoInterface;
}

UInt32 TKvoCountedObject::AddRef() {
    return UInt32(++mRefCount);
}

UInt32 TKvoCountedObject::Release() {
    const SInt32 count = --mRefCount;
    if (count == 0) {
        delete this;
        return 0;
    }
    return UInt32(count);
}

void TKvoCountedObject::Create(TKvoCountedObject** pp) {
    if (!pp) return;
    if (*pp) {
        (*pp)->Release();
        *pp = nullptr;
    }
    *pp = new TKvoCountedObject();
}

UInt32 TKvoSMPCountedObject::QueryInterface(const KvoGUID&, void**) {
    return kKvoErrNoInterface;
}

UInt32 TKvoSMPCountedObject::AddRef() {
    return UInt32(++mRefCount);
}

UInt32 TKvoSMPCountedObject::Release() {
    const SInt32 count = --mRefCount;
    if (count == 0) {
        delete this;
        return 0;
    }
    return UInt32(count);
}

void TKvoSMPCountedObject::Create(TKvoSMPCountedObject** pp) {
    if (!pp) return;
    if (*pp) {
        (*pp)->Release();
        *pp = nullptr;
    }
    *pp = new TKvoSMPCountedObject();
}

void CallAddRef(void* object) {
    if (object) static_cast<IKvoUnknown*>(object)->AddRef();
}

UInt32 CallRelease(void* object) {
    return object ? static_cast<IKvoUnknown*>(object)->Release() : 0;
}
