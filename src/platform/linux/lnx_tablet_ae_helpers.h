// Requests to the pen-tablet driver process: resend the last tablet event of a
// type, driver contexts, attributes of contexts and of the driver's objects,
// and object counts. Each request goes out through AESend; with no driver
// transport installed every request fails with procNotFound.
#pragma once

#include "platform/classic/apple_events.h"

// The driver's application signature, the address of every request.
constexpr OSType kTabletDriverSignature = FourCC("WaCM");

// Request class and id of "resend the last tablet event", and the event type
// the program asks for (proximity).
constexpr AEEventClass kTabletDriverEventClass = FourCC("Wacm");
constexpr AEEventID kTabletDriverResendEvent = FourCC("WSnd");
constexpr UInt32 kTabletEventProximity = FourCC("WePx");

// Object classes of the driver's hierarchy and of its contexts.
constexpr DescType kTabletClassDriver = FourCC("Drvr");
constexpr DescType kTabletClassTablet = FourCC("Tblt");
constexpr DescType kTabletClassCustomizedApp = FourCC("Tcap");
constexpr DescType kTabletClassTransducer = FourCC("Tran");
constexpr DescType kTabletClassButton = FourCC("Butn");
constexpr DescType kTabletClassContext = FourCC("CTxt");

// How requests are sent: wait for the reply, high priority, a quarter second.
constexpr AESendMode kTabletDriverSendMode = kAEWaitReply;
constexpr AESendPriority kTabletDriverPriority = kAEHighPriority;
constexpr SInt32 kTabletDriverTimeOutTicks = 15;

// Address of an object of the driver's hierarchy.
struct TAEObject {
    UInt32 objectClass;              // kTabletClass... or another class code
    UInt32 tabletIndex;
    UInt32 customizedAppIndex;
    UInt32 transducerIndex;
    UInt32 index;                    // button index, or the index of any other class
};

// Statuses: 0 success, the request's error otherwise, -1 for a null pointer argument.
OSStatus GetTabletDriverTarget(AEDesc* target);
OSStatus ResendLastTabletEventofType(unsigned int type);
OSStatus CreateWacomContextForTablet(unsigned int tabletIndex, unsigned int* contextId);
OSStatus DestoryWacomContext(unsigned int contextId);
// A negative size answers paramErr (here and in the reads below).
OSStatus SetData_ofSize_ofType_ofContext_ForAttribute(const void* data, long size, unsigned int dataType,
                                                      unsigned int contextId, unsigned int attribute);
// Copies at most size bytes of the reply into out.
OSStatus GetData_ofSize_ofType_ofContext_ForAttribute(void* out, long size, unsigned int dataType,
                                                      unsigned int contextId, unsigned int attribute);
OSStatus GetData_ofSize_ofType_ofTabletObject_ForAttribute(void* out, long size, unsigned int dataType,
                                                           TAEObject* object, unsigned int attribute);
// The count is left unchanged when the request or its reply fails.
OSStatus CountTabletObjects(TAEObject* object, unsigned int* count);
OSStatus GetNumberOfTabletsAttached(unsigned int& count);
