// Builds the tablet driver's requests (object specifiers for contexts, the
// driver's object hierarchy and their properties) and reads the replies.
#include "platform/linux/lnx_tablet_ae_helpers.h"

namespace {

constexpr OSStatus kNullArgument = -1;

AEDesc IndexSpecifier(DescType objectClass, const AEDesc& container, UInt32 index) {
    return AEMakeObjSpecifier(objectClass, container, formAbsolutePosition,
                              AEMakeUInt32Desc(typeUInt32, index));
}

AEDesc ContextSpecifier(UInt32 contextId) {
    return AEMakeObjSpecifier(kTabletClassContext, AEDesc{}, formUniqueID, AEMakeUInt32Desc(typeUInt32, contextId));
}

AEDesc PropertySpecifier(const AEDesc& container, UInt32 attribute) {
    return AEMakeObjSpecifier(cProperty, container, formPropertyID, AEMakeUInt32Desc(typeType, attribute));
}

// The object itself, reached from the driver down through its containers.
AEDesc ObjectChain(const TAEObject& object) {
    const UInt32 cls = object.objectClass;
    AEDesc spec = IndexSpecifier(kTabletClassDriver, AEDesc{}, 1);
    if (cls == kTabletClassDriver) return spec;
    spec = IndexSpecifier(kTabletClassTablet, spec, object.tabletIndex);
    if (cls == kTabletClassTablet) return spec;
    spec = IndexSpecifier(kTabletClassCustomizedApp, spec, object.customizedAppIndex);
    if (cls == kTabletClassCustomizedApp) return spec;
    if (cls == kTabletClassButton) spec = IndexSpecifier(kTabletClassTransducer, spec, object.transducerIndex);
    return IndexSpecifier(cls, spec, cls == kTabletClassTransducer ? object.transducerIndex : object.index);
}

// The container that holds the objects of the object's class.
AEDesc ContainerChain(const TAEObject& object) {
    const UInt32 cls = object.objectClass;
    if (cls == kTabletClassDriver) return AEDesc{};
    AEDesc spec = IndexSpecifier(kTabletClassDriver, AEDesc{}, 1);
    if (cls != kTabletClassTablet) {
        spec = IndexSpecifier(kTabletClassTablet, spec, object.tabletIndex);
        if (cls != kTabletClassCustomizedApp) {
            spec = IndexSpecifier(kTabletClassCustomizedApp, spec, object.customizedAppIndex);
            if (cls == kTabletClassButton)
                spec = IndexSpecifier(kTabletClassTransducer, spec, object.transducerIndex);
        }
    }
    return spec;
}

// A request addressed to the driver, or the failure of building its address.
OSStatus MakeRequest(AEEventClass eventClass, AEEventID eventID, AppleEvent& event) {
    AEDesc target;
    if (OSStatus err = GetTabletDriverTarget(&target); err != noErr) return err;
    event = AppleEvent{};
    event.eventClass = eventClass;
    event.eventID = eventID;
    event.target = std::move(target);
    return noErr;
}

OSStatus Send(const AppleEvent& event, AppleEvent* reply) {
    return AESend(event, reply, kTabletDriverSendMode, kTabletDriverPriority, kTabletDriverTimeOutTicks);
}

// Sends a get-data request for the property and copies its value into out.
OSStatus GetProperty(void* out, long size, unsigned int dataType, const AEDesc& container, unsigned int attribute) {
    AppleEvent event;
    if (OSStatus err = MakeRequest(kAECoreSuite, kAEGetData, event); err != noErr) return err;
    event.PutParam(keyAERequestedType, AEMakeUInt32Desc(typeType, dataType));
    event.PutParam(keyDirectObject, PropertySpecifier(container, attribute));
    AppleEvent reply;
    if (OSStatus err = Send(event, &reply); err != noErr) return err;
    return AEGetParamPtr(reply, keyDirectObject, dataType, out, size, nullptr);
}

} // namespace

OSStatus GetTabletDriverTarget(AEDesc* target) {
    if (target == nullptr) return kNullArgument;
    *target = AEMakeUInt32Desc(typeApplSignature, kTabletDriverSignature);
    return noErr;
}

OSStatus ResendLastTabletEventofType(unsigned int type) {
    AppleEvent event;
    if (OSStatus err = MakeRequest(kTabletDriverEventClass, kTabletDriverResendEvent, event); err != noErr)
        return err;
    event.PutParam(keyAEData, AEMakeUInt32Desc(typeEnumerated, type));
    return Send(event, nullptr);
}

OSStatus CreateWacomContextForTablet(unsigned int tabletIndex, unsigned int* contextId) {
    AppleEvent event;
    if (OSStatus err = MakeRequest(kAECoreSuite, kAECreateElement, event); err != noErr) return err;
    event.PutParam(keyAEObjectClass, AEMakeUInt32Desc(typeType, kTabletClassContext));
    event.PutParam(keyAEInsertHere, IndexSpecifier(kTabletClassTablet, AEDesc{}, tabletIndex));
    AppleEvent reply;
    const OSStatus sent = Send(event, &reply);
    // The reply's status stands for the request: a failed send leaves no
    // context id to read. Without a place for the id, the send's status.
    if (contextId == nullptr) return sent;
    return AEGetParamPtr(reply, keyDirectObject, typeUInt32, contextId, sizeof *contextId, nullptr);
}

OSStatus DestoryWacomContext(unsigned int contextId) {
    AppleEvent event;
    if (OSStatus err = MakeRequest(kAECoreSuite, kAEDelete, event); err != noErr) return err;
    event.PutParam(keyDirectObject, ContextSpecifier(contextId));
    return Send(event, nullptr);
}

OSStatus SetData_ofSize_ofType_ofContext_ForAttribute(const void* data, long size, unsigned int dataType,
                                                      unsigned int contextId, unsigned int attribute) {
    if (data == nullptr) return kNullArgument;
    if (size < 0) return paramErr;
    AppleEvent event;
    if (OSStatus err = MakeRequest(kAECoreSuite, kAESetData, event); err != noErr) return err;
    event.PutParam(keyDirectObject, PropertySpecifier(ContextSpecifier(contextId), attribute));
    event.PutParam(keyAEData, AEMakeDesc(dataType, data, size_t(size)));
    return Send(event, nullptr);
}

OSStatus GetData_ofSize_ofType_ofContext_ForAttribute(void* out, long size, unsigned int dataType,
                                                      unsigned int contextId, unsigned int attribute) {
    if (out == nullptr) return kNullArgument;
    if (size < 0) return paramErr;
    return GetProperty(out, size, dataType, ContextSpecifier(contextId), attribute);
}

OSStatus GetData_ofSize_ofType_ofTabletObject_ForAttribute(void* out, long size, unsigned int dataType,
                                                           TAEObject* object, unsigned int attribute) {
    if (out == nullptr || object == nullptr) return kNullArgument;
    if (size < 0) return paramErr;
    return GetProperty(out, size, dataType, ObjectChain(*object), attribute);
}

OSStatus CountTabletObjects(TAEObject* object, unsigned int* count) {
    if (object == nullptr || count == nullptr) return kNullArgument;
    AppleEvent event;
    if (OSStatus err = MakeRequest(kAECoreSuite, kAECountElements, event); err != noErr) return err;
    event.PutParam(keyAEObjectClass, AEMakeUInt32Desc(typeType, object->objectClass));
    event.PutParam(keyDirectObject, ContainerChain(*object));
    AppleEvent reply;
    if (OSStatus err = Send(event, &reply); err != noErr) return err;
    // Read into a local so that a failed read leaves the caller's count alone.
    UInt32 value = 0;
    if (OSStatus err = AEGetParamPtr(reply, keyDirectObject, typeUInt32, &value, sizeof value, nullptr);
        err != noErr)
        return err;
    *count = value;
    return noErr;
}

OSStatus GetNumberOfTabletsAttached(unsigned int& count) {
    TAEObject tablets{kTabletClassTablet, 0, 0, 0, 0};
    return CountTabletObjects(&tablets, &count);
}
