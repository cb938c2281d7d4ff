// Requests to the tablet driver: what each request carries, what is read back
// from the reply, and the failures without a driver or with null arguments.
#include "platform/linux/lnx_tablet_ae_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A driver stand-in: records each request and answers with the reply the
// test prepares (or a failure status).
class ScriptedDriver : public IAppleEventTransport {
public:
    // These four vectors grow together, one entry per delivery, so index 0 in each describes the
    // same request.
    std::vector<AppleEvent> requests;
    std::vector<AESendMode> modes;
    std::vector<AESendPriority> priorities;
    std::vector<SInt32> timeouts;
    // Serves both as the result of each delivery and as the switch that decides whether the reply
    // is handed over.
    OSErr status = noErr;
    // Stays in place until a test replaces it, so consecutive requests receive the same answer.
    AppleEvent reply;

    OSErr Deliver(const AppleEvent& event, AppleEvent& answer, AESendMode mode, AESendPriority priority,
                  SInt32 timeout) override {
        // Recording comes before the status is looked at, so a request that is made to fail is
        // still logged.
        requests.push_back(event);
        modes.push_back(mode);
        priorities.push_back(priority);
        timeouts.push_back(timeout);
        // On a failure status the caller's answer is left untouched, which lets tests tell a
        // failed send from a reply that cannot be read.
        if (status == noErr) answer = reply;
        return status;
    }
};

// Reads a descriptor as an unsigned 32-bit value. A null descriptor fails the test without
// stopping it and yields the 0xDEADBEEF marker, so a missing parameter shows up as an odd number
// in the next comparison instead of a crash.
UInt32 U32(const AEDesc* d) {
    UInt32 v = 0xDEADBEEF;
    EXPECT_NE(d, nullptr);
    if (d != nullptr) {
        EXPECT_TRUE(d->GetUInt32(v));
    }
    return v;
}

// The chain of (class, index) steps of an object specifier, innermost first.
std::vector<std::pair<UInt32, UInt32>> Chain(const AEDesc* spec) {
    std::vector<std::pair<UInt32, UInt32>> steps;
    // Walks outward through the containers and stops at the first descriptor that is not an object
    // specifier.
    while (spec != nullptr && spec->descriptorType == typeObjectSpecifier) {
        steps.emplace_back(U32(spec->Find(keyAEDesiredClass)), U32(spec->Find(keyAEKeyData)));
        // Each step must be addressed by absolute position. Specifiers with another key form, such
        // as the context and property ones, are therefore checked by hand in the tests.
        EXPECT_EQ(U32(spec->Find(keyAEKeyForm)), formAbsolutePosition);
        spec = spec->Find(keyAEContainer);
    }
    // The outermost container must be present as a null descriptor. An empty result with no
    // failure thus means that the argument itself was that null descriptor.
    EXPECT_NE(spec, nullptr);
    if (spec != nullptr) {
        EXPECT_EQ(spec->descriptorType, typeNull);
    }
    return steps;
}

class TabletDriverRequests : public ::testing::Test {
protected:
    // The transport receives a pointer to a fixture member, so TearDown has to clear it before the
    // driver is destroyed. Each test gets a new fixture, so requests[0] is the first request of
    // that test.
    void SetUp() override { AppleEventTransport::set(&driver); }
    void TearDown() override { AppleEventTransport::set(nullptr); }
    void ReplyWith(DescType type, UInt32 value) {
        // Starting from an empty event keeps parameters of an earlier reply from leaking into this
        // one.
        driver.reply = AppleEvent{};
        driver.reply.PutParam(keyDirectObject, AEMakeUInt32Desc(type, value));
    }
    ScriptedDriver driver;
};

} // namespace

TEST(TabletDriverTarget, AddressesTheDriverSignature) {
    AEDesc target;
    ASSERT_EQ(GetTabletDriverTarget(&target), noErr);
    EXPECT_EQ(target.descriptorType, typeApplSignature);
    EXPECT_EQ(U32(&target), FourCC("WaCM"));
    EXPECT_EQ(GetTabletDriverTarget(nullptr), -1);
}

TEST(TabletDriverAbsent, EveryRequestFailsCleanly) {
    // This test does not use the fixture, so it makes sure itself that no transport is installed.
    AppleEventTransport::set(nullptr);
    // The starting values are markers: the checks below expect them unchanged after the failed
    // calls.
    unsigned int id = 77, count = 5;
    char buffer[4] = {1, 2, 3, 4};
    TAEObject tablet{kTabletClassTablet, 1, 0, 0, 0};
    EXPECT_EQ(ResendLastTabletEventofType(kTabletEventProximity), procNotFound);
    // Only failure is required here, not a particular code, because with an output pointer this
    // call reports the failed read of the reply rather than the send status.
    EXPECT_NE(CreateWacomContextForTablet(1, &id), noErr);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(DestoryWacomContext(3), procNotFound);
    EXPECT_EQ(SetData_ofSize_ofType_ofContext_ForAttribute(buffer, 4, FourCC("long"), 3, FourCC("attr")),
              procNotFound);
    EXPECT_EQ(GetData_ofSize_ofType_ofContext_ForAttribute(buffer, 4, FourCC("long"), 3, FourCC("attr")),
              procNotFound);
    EXPECT_EQ(GetData_ofSize_ofType_ofTabletObject_ForAttribute(buffer, 4, FourCC("long"), &tablet, FourCC("attr")),
              procNotFound);
    EXPECT_EQ(CountTabletObjects(&tablet, &count), procNotFound);
    EXPECT_EQ(GetNumberOfTabletsAttached(count), procNotFound);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(buffer[0], 1);
}

TEST_F(TabletDriverRequests, NullArgumentsAreRefusedBeforeSending) {
    char buffer[4];
    TAEObject object{kTabletClassTablet, 1, 0, 0, 0};
    unsigned int count = 0;
    // Two refusal codes are in use: null pointers give -1, while a negative size with a valid
    // buffer gives paramErr.
    EXPECT_EQ(SetData_ofSize_ofType_ofContext_ForAttribute(nullptr, 4, 0, 0, 0), -1);
    EXPECT_EQ(GetData_ofSize_ofType_ofContext_ForAttribute(nullptr, 4, 0, 0, 0), -1);
    EXPECT_EQ(GetData_ofSize_ofType_ofTabletObject_ForAttribute(nullptr, 4, 0, &object, 0), -1);
    EXPECT_EQ(GetData_ofSize_ofType_ofTabletObject_ForAttribute(buffer, 4, 0, nullptr, 0), -1);
    EXPECT_EQ(CountTabletObjects(nullptr, &count), -1);
    EXPECT_EQ(CountTabletObjects(&object, nullptr), -1);
    EXPECT_EQ(SetData_ofSize_ofType_ofContext_ForAttribute(buffer, -1, 0, 0, 0), paramErr);
    EXPECT_EQ(GetData_ofSize_ofType_ofContext_ForAttribute(buffer, -1, 0, 0, 0), paramErr);
    // Nothing was recorded, which shows that the arguments are checked before anything is
    // delivered.
    EXPECT_TRUE(driver.requests.empty());
}

TEST_F(TabletDriverRequests, ResendCarriesEventTypeAndSendOptions) {
    ASSERT_EQ(ResendLastTabletEventofType(kTabletEventProximity), noErr);
    ASSERT_EQ(driver.requests.size(), 1u);
    // This refers into the driver's vector, which may reallocate on the next delivery, so the
    // event is inspected before another request is sent.
    const AppleEvent& e = driver.requests[0];
    EXPECT_EQ(e.eventClass, FourCC("Wacm"));
    EXPECT_EQ(e.eventID, FourCC("WSnd"));
    EXPECT_EQ(e.target.descriptorType, typeApplSignature);
    EXPECT_EQ(U32(&e.target), FourCC("WaCM"));
    EXPECT_EQ(e.Param(keyAEData)->descriptorType, typeEnumerated);
    EXPECT_EQ(U32(e.Param(keyAEData)), FourCC("WePx"));
    EXPECT_EQ(driver.modes[0], 3);
    EXPECT_EQ(driver.priorities[0], 1);
    EXPECT_EQ(driver.timeouts[0], 15);
    // No reply is read for this request, so the send status comes back unchanged.
    driver.status = errAETimeout;
    EXPECT_EQ(ResendLastTabletEventofType(kTabletEventProximity), errAETimeout);
}

TEST_F(TabletDriverRequests, ContextCreateAndDelete) {
    ReplyWith(typeUInt32, 42);
    unsigned int id = 0;
    ASSERT_EQ(CreateWacomContextForTablet(2, &id), noErr);
    EXPECT_EQ(id, 42u);
    const AppleEvent& create = driver.requests[0];
    EXPECT_EQ(create.eventClass, kAECoreSuite);
    EXPECT_EQ(create.eventID, kAECreateElement);
    EXPECT_EQ(create.Param(keyAEObjectClass)->descriptorType, typeType);
    EXPECT_EQ(U32(create.Param(keyAEObjectClass)), FourCC("CTxt"));
    // The insertion point is the tablet directly under the null container, without the driver step
    // that chains built from a TAEObject have.
    EXPECT_EQ(Chain(create.Param(keyAEInsertHere)), (std::vector<std::pair<UInt32, UInt32>>{{FourCC("Tblt"), 2}}));
    EXPECT_EQ(create.Param(keyAEInsertHere)->Find(keyAEKeyData)->descriptorType, typeUInt32);

    // A failed send shows as a failed read of the reply.
    driver.status = errAETimeout;
    id = 9;
    EXPECT_EQ(CreateWacomContextForTablet(2, &id), errAEDescNotFound);
    EXPECT_EQ(id, 9u);
    // Without an output pointer there is no reply to read, so the send status itself is returned.
    EXPECT_EQ(CreateWacomContextForTablet(2, nullptr), errAETimeout);

    driver.status = noErr;
    ASSERT_EQ(DestoryWacomContext(42), noErr);
    const AppleEvent& destroy = driver.requests.back();
    EXPECT_EQ(destroy.eventID, kAEDelete);
    const AEDesc* spec = destroy.Param(keyDirectObject);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(U32(spec->Find(keyAEDesiredClass)), FourCC("CTxt"));
    // The key form is padded with two spaces to four characters. Contexts are addressed by ID, not
    // position, so Chain cannot be used on this specifier.
    EXPECT_EQ(U32(spec->Find(keyAEKeyForm)), FourCC("ID  "));
    EXPECT_EQ(U32(spec->Find(keyAEKeyData)), 42u);
    EXPECT_EQ(spec->Find(keyAEContainer)->descriptorType, typeNull);
}

TEST_F(TabletDriverRequests, ContextAttributesSetAndGet) {
    const char payload[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    ASSERT_EQ(SetData_ofSize_ofType_ofContext_ForAttribute(payload, 6, FourCC("blob"), 42, FourCC("Attr")), noErr);
    const AppleEvent& set = driver.requests[0];
    EXPECT_EQ(set.eventID, kAESetData);
    const AEDesc* data = set.Param(keyAEData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->descriptorType, FourCC("blob"));
    EXPECT_EQ(std::vector<UInt8>(payload, payload + 6), data->data);
    const AEDesc* prop = set.Param(keyDirectObject);
    // A property specifier uses the same code for class and key form. The attribute is carried as
    // its key data, and the context specifier with ID 42 is its container.
    EXPECT_EQ(U32(prop->Find(keyAEDesiredClass)), FourCC("prop"));
    EXPECT_EQ(U32(prop->Find(keyAEKeyForm)), FourCC("prop"));
    EXPECT_EQ(prop->Find(keyAEKeyData)->descriptorType, typeType);
    EXPECT_EQ(U32(prop->Find(keyAEKeyData)), FourCC("Attr"));
    EXPECT_EQ(U32(prop->Find(keyAEContainer)->Find(keyAEKeyData)), 42u);

    // The reply is copied up to the caller's size.
    driver.reply = AppleEvent{};
    // The reply holds ten bytes and the buffer four, so only "0123" may arrive and the call still
    // succeeds.
    driver.reply.PutParam(keyDirectObject, AEMakeDesc(FourCC("blob"), "0123456789", 10));
    char out[4] = {};
    ASSERT_EQ(GetData_ofSize_ofType_ofContext_ForAttribute(out, 4, FourCC("blob"), 42, FourCC("Attr")), noErr);
    EXPECT_EQ(std::memcmp(out, "0123", 4), 0);
    const AppleEvent& get = driver.requests.back();
    EXPECT_EQ(get.eventID, kAEGetData);
    EXPECT_EQ(U32(get.Param(keyAERequestedType)), FourCC("blob"));
    // A reply of another type is not read.
    EXPECT_EQ(GetData_ofSize_ofType_ofContext_ForAttribute(out, 4, FourCC("long"), 42, FourCC("Attr")),
              errAECoercionFail);
}

TEST_F(TabletDriverRequests, ObjectChainsFollowTheHierarchy) {
    using Steps = std::vector<std::pair<UInt32, UInt32>>;
    const UInt32 drvr = FourCC("Drvr"), tblt = FourCC("Tblt"), tcap = FourCC("Tcap"), tran = FourCC("Tran"),
                 butn = FourCC("Butn"), menu = FourCC("Menu");
    struct Case {
        UInt32 cls;
        Steps object;      // innermost first
        Steps container;
    };
    // The expected indices come from the object built in the loop: tablet 2, then 3, 4 and 5 for
    // the deeper levels, with the driver always at 1. A menu hangs directly off the Tcap step, so
    // its chain goes from 5 to 3 and the 4 is not used.
    const Case cases[] = {
        {drvr, {{drvr, 1}}, {}},
        {tblt, {{tblt, 2}, {drvr, 1}}, {{drvr, 1}}},
        {tcap, {{tcap, 3}, {tblt, 2}, {drvr, 1}}, {{tblt, 2}, {drvr, 1}}},
        {tran, {{tran, 4}, {tcap, 3}, {tblt, 2}, {drvr, 1}}, {{tcap, 3}, {tblt, 2}, {drvr, 1}}},
        {butn, {{butn, 5}, {tran, 4}, {tcap, 3}, {tblt, 2}, {drvr, 1}}, {{tran, 4}, {tcap, 3}, {tblt, 2}, {drvr, 1}}},
        {menu, {{menu, 5}, {tcap, 3}, {tblt, 2}, {drvr, 1}}, {{tcap, 3}, {tblt, 2}, {drvr, 1}}},
    };
    for (const Case& c : cases) {
        // All indices are filled in for every class, so a level that does not belong in the chain
        // would show up as an extra step.
        TAEObject object{c.cls, 2, 3, 4, 5};
        ReplyWith(FourCC("long"), 0x01020304);
        UInt32 value = 0;
        ASSERT_EQ(GetData_ofSize_ofType_ofTabletObject_ForAttribute(&value, 4, FourCC("long"), &object,
                                                                    FourCC("Attr")),
                  noErr);
        EXPECT_EQ(value, 0x01020304u);
        const AEDesc* prop = driver.requests.back().Param(keyDirectObject);
        EXPECT_EQ(U32(prop->Find(keyAEDesiredClass)), cProperty);
        // The walk starts at the container because the property specifier around it is not
        // addressed by position.
        EXPECT_EQ(Chain(prop->Find(keyAEContainer)), c.object);

        ReplyWith(typeUInt32, 6);
        unsigned int count = 0;
        ASSERT_EQ(CountTabletObjects(&object, &count), noErr);
        EXPECT_EQ(count, 6u);
        const AppleEvent& countRequest = driver.requests.back();
        EXPECT_EQ(countRequest.eventID, kAECountElements);
        EXPECT_EQ(U32(countRequest.Param(keyAEObjectClass)), c.cls);
        // Counting asks for the object's class within its parent, so the object's own index drops
        // out. For a tablet, Tblt is counted inside {Drvr, 1}; for the driver the container is the
        // bare null descriptor.
        EXPECT_EQ(Chain(countRequest.Param(keyDirectObject)), c.container);
    }
}

TEST_F(TabletDriverRequests, CountLeftAloneWhenReplyUnreadable) {
    unsigned int count = 3;
    driver.reply = AppleEvent{};   // no direct object
    EXPECT_EQ(GetNumberOfTabletsAttached(count), errAEDescNotFound);
    EXPECT_EQ(count, 3u);
    // The value would fit, but a "long" reply is not accepted as typeUInt32, and the count keeps
    // its old value of 3.
    ReplyWith(FourCC("long"), 8);
    EXPECT_EQ(GetNumberOfTabletsAttached(count), errAECoercionFail);
    EXPECT_EQ(count, 3u);
    ReplyWith(typeUInt32, 2);
    EXPECT_EQ(GetNumberOfTabletsAttached(count), noErr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(U32(driver.requests.back().Param(keyAEObjectClass)), FourCC("Tblt"));
}
