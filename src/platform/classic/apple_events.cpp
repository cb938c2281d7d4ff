// Descriptors, object specifiers and the send call of the classic request
// model; sends go to the installed transport or fail with procNotFound.
#include "platform/classic/apple_events.h"

#include <algorithm>
#include <cstring>

const AEDesc* AEDesc::Find(AEKeyword key) const {
    for (const auto& item : items)
        if (item.key == key) return &item.value;
    return nullptr;
}

void AEDesc::Put(AEKeyword key, AEDesc value) {
    for (auto& item : items) {
        if (item.key == key) {
            item.value = std::move(value);
            return;
        }
    }
    items.push_back(Item{key, std::move(value)});
}

bool AEDesc::GetUInt32(UInt32& value) const {
    if (data.size() != sizeof(UInt32)) return false;
    std::memcpy(&value, data.data(), sizeof(UInt32));
    return true;
}

AEDesc AEMakeDesc(DescType type, const void* data, size_t size) {
    AEDesc desc;
    desc.descriptorType = type;
    if (data != nullptr && size > 0) {
        const auto* bytes = static_cast<const UInt8*>(data);
        desc.data.assign(bytes, bytes + size);
    }
    return desc;
}

AEDesc AEMakeUInt32Desc(DescType type, UInt32 value) {
    return AEMakeDesc(type, &value, sizeof value);
}

AEDesc AEMakeObjSpecifier(DescType desiredClass, const AEDesc& container, DescType keyForm,
                          const AEDesc& keyData) {
    AEDesc spec;
    spec.descriptorType = typeObjectSpecifier;
    spec.Put(keyAEDesiredClass, AEMakeUInt32Desc(typeType, desiredClass));
    spec.Put(keyAEContainer, container);
    spec.Put(keyAEKeyForm, AEMakeUInt32Desc(typeEnumerated, keyForm));
    spec.Put(keyAEKeyData, keyData);
    return spec;
}

OSErr AEGetParamPtr(const AppleEvent& event, AEKeyword key, DescType desiredType, void* buffer,
                    Size maxSize, Size* actualSize) {
    const AEDesc* desc = event.Param(key);
    if (desc == nullptr) return errAEDescNotFound;
    if (desc->descriptorType != desiredType) return errAECoercionFail;
    if (actualSize != nullptr) *actualSize = Size(desc->data.size());
    const size_t n = std::min(desc->data.size(), size_t(std::max<Size>(maxSize, 0)));
    if (n > 0 && buffer != nullptr) std::memcpy(buffer, desc->data.data(), n);
    return noErr;
}

OSErr AESend(const AppleEvent& event, AppleEvent* reply, AESendMode sendMode, AESendPriority priority,
             SInt32 timeOutInTicks) {
    AppleEvent scratch;
    AppleEvent& answer = reply != nullptr ? *reply : scratch;
    answer = AppleEvent{};
    return AppleEventTransport::get().Deliver(event, answer, sendMode, priority, timeOutInTicks);
}
