// A small model of the classic inter-process requests (Apple events): typed
// descriptors, keyed records and object specifiers, and a send call that hands
// each request to a transport the program installs. Without a transport every
// send fails as if the target process were not running.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

#include <cstddef>
#include <utility>
#include <vector>

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef SInt32 AESendMode;
typedef SInt16 AESendPriority;

// Status codes of requests.
enum : OSErr {
    procNotFound = -600,        // no process answers the target
    errAECoercionFail = -1700,  // the value cannot be read as the asked type
    errAEDescNotFound = -1701,  // the record has no such key
    errAETimeout = -1712,       // the target did not reply in time
};

// Descriptor types and keys used by the requests of this program.
constexpr DescType typeNull = FourCC("null");
constexpr DescType typeApplSignature = FourCC("sign");
constexpr DescType typeEnumerated = FourCC("enum");
constexpr DescType typeType = FourCC("type");
constexpr DescType typeUInt32 = FourCC("magn");
constexpr DescType typeObjectSpecifier = FourCC("obj ");
constexpr DescType typeAERecord = FourCC("reco");
constexpr DescType typeAppleEvent = FourCC("aevt");

constexpr AEKeyword keyDirectObject = FourCC("----");
constexpr AEKeyword keyAEData = FourCC("data");
constexpr AEKeyword keyAEObjectClass = FourCC("kocl");
constexpr AEKeyword keyAEInsertHere = FourCC("insh");
constexpr AEKeyword keyAERequestedType = FourCC("rtyp");
// Parts of an object specifier: class wanted, container, key form, key data.
constexpr AEKeyword keyAEDesiredClass = FourCC("want");
constexpr AEKeyword keyAEContainer = FourCC("from");
constexpr AEKeyword keyAEKeyForm = FourCC("form");
constexpr AEKeyword keyAEKeyData = FourCC("seld");

constexpr AEEventClass kAECoreSuite = FourCC("core");
constexpr AEEventID kAECreateElement = FourCC("crel");
constexpr AEEventID kAEDelete = FourCC("delo");
constexpr AEEventID kAESetData = FourCC("setd");
constexpr AEEventID kAEGetData = FourCC("getd");
constexpr AEEventID kAECountElements = FourCC("cnte");

constexpr DescType formAbsolutePosition = FourCC("indx");
constexpr DescType formUniqueID = FourCC("ID  ");
constexpr DescType formPropertyID = FourCC("prop");
constexpr DescType cProperty = FourCC("prop");

// Send modes and priorities.
enum : AESendMode {
    kAENoReply = 1,
    kAEQueueReply = 2,
    kAEWaitReply = 3,
};
enum : AESendPriority {
    kAENormalPriority = 0,
    kAEHighPriority = 1,
};

// A typed value: plain bytes, or (for records, object specifiers and
// events) keyed items. A descriptor owns its contents: copying copies them and
// nothing needs disposing.
struct AEDesc {
    // One keyed item. A struct of its own rather than a std::pair: the pair's
    // constructors ask whether AEDesc is default-constructible while AEDesc's
    // own members are being instantiated, which some compilers reject.
    struct Item;

    DescType descriptorType = typeNull;
    std::vector<UInt8> data;
    std::vector<Item> items;

    // The item stored under key, or null.
    const AEDesc* Find(AEKeyword key) const;
    // Adds or replaces the item under key.
    void Put(AEKeyword key, AEDesc value);
    // Reads a 32-bit value (native byte order); false unless 4 bytes.
    bool GetUInt32(UInt32& value) const;
};

struct AEDesc::Item {
    AEKeyword key = 0;
    AEDesc value;
};

// A request or its reply: class and id, the target's address and the keyed
// parameters.
struct AppleEvent {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AEDesc target;
    AEDesc parameters{typeAERecord, {}, {}};

    const AEDesc* Param(AEKeyword key) const { return parameters.Find(key); }
    void PutParam(AEKeyword key, AEDesc value) { parameters.Put(key, std::move(value)); }
};

// A descriptor of the given type holding size bytes (none when data is null).
AEDesc AEMakeDesc(DescType type, const void* data, size_t size);
// A descriptor holding one 32-bit value in native byte order.
AEDesc AEMakeUInt32Desc(DescType type, UInt32 value);
// An object specifier: class wanted inside container, found by key form and key data.
AEDesc AEMakeObjSpecifier(DescType desiredClass, const AEDesc& container, DescType keyForm,
                          const AEDesc& keyData);

// Reads parameter key of a reply as type into buffer: errAEDescNotFound when
// missing, errAECoercionFail when stored as another type; copies at most
// maxSize bytes and reports the stored size in actualSize when not null.
OSErr AEGetParamPtr(const AppleEvent& event, AEKeyword key, DescType desiredType, void* buffer,
                    Size maxSize, Size* actualSize);

// Receiver of requests: a stand-in for the process the target names.
// Waiting for: the remote connection (requests to other programs).
class IAppleEventTransport {
public:
    virtual ~IAppleEventTransport() = default;
    // Delivers event; on success fills reply and answers noErr. The default
    // has no receiver: procNotFound.
    virtual OSErr Deliver(const AppleEvent&, AppleEvent&, AESendMode, AESendPriority, SInt32) {
        return procNotFound;
    }
};
// The process-wide transport; the caller keeps ownership.
using AppleEventTransport = Registered<IAppleEventTransport>;

// Sends event through the installed transport; reply starts empty. Without a
// transport answers procNotFound.
OSErr AESend(const AppleEvent& event, AppleEvent* reply, AESendMode sendMode, AESendPriority priority,
             SInt32 timeOutInTicks);
