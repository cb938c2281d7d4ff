// Counted objects: counts, self-destruction at zero, interface queries, the
// Create factory and the counted smart pointer.
#include "platform/core/kvo_counted.h"

#include <gtest/gtest.h>

namespace {

// Shared by the whole file, so each test that reads it zeroes it first, in SetUp or in its own
// first line.
int gDestroyed = 0;

// Makes deletion visible from outside the object. The override compiles only while Base has a
// virtual destructor, which deletion through a base pointer needs.
template <class Base>
class Probe : public Base {
public:
    ~Probe() override { ++gDestroyed; }
};

template <class Base>
class CountedObjectTest : public ::testing::Test {
protected:
    void SetUp() override { gDestroyed = 0; }
};

using CountedBases = ::testing::Types<TKvoCountedObject, TKvoSMPCountedObject>;
TYPED_TEST_SUITE(CountedObjectTest, CountedBases);

TYPED_TEST(CountedObjectTest, CountsUpAndDeletesItselfAtZero) {
    auto* object = new Probe<TypeParam>();
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(gDestroyed, 0);
    // This drops the creator's reference, so the object is gone afterwards and only the global
    // counter may still be read.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(gDestroyed, 1);
}

TYPED_TEST(CountedObjectTest, QueryInterfaceAnswersNoInterfaceAndLeavesOutPointer) {
    auto* object = new Probe<TypeParam>();
    const KvoGUID anyId{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    int marker = 0;
    // Starting from a non-null address lets the test notice any write to the pointer, even one
    // that sets it to null.
    void* out = &marker;
    EXPECT_EQ(object->QueryInterface(anyId, &out), 0x80014002u);
    EXPECT_EQ(out, &marker);
    object->Release();
}

TYPED_TEST(CountedObjectTest, CreateReleasesWhatTheSlotHeld) {
    TypeParam* slot = nullptr;
    TypeParam::Create(&slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->RefCount(), 1);

    // A second holder keeps the first object alive across the second Create.
    TypeParam* first = slot;
    first->AddRef();
    TypeParam::Create(&slot);
    // The extra reference also makes this comparison sound: had the first object been freed, the
    // allocator could have reused its address.
    EXPECT_NE(slot, first);
    EXPECT_EQ(first->RefCount(), 1);
    first->Release();
    slot->Release();

    TypeParam::Create(nullptr); // no slot: nothing happens
}

} // namespace

TEST(CountedObject, UntypedCallsReachTheObjectsCount) {
    gDestroyed = 0;
    auto* object = new Probe<TKvoCountedObject>();
    // A void pointer carries no type to adjust by, so the conversion to the interface comes first.
    void* untyped = static_cast<IKvoUnknown*>(object);
    CallAddRef(untyped);
    EXPECT_EQ(object->RefCount(), 2);
    EXPECT_EQ(CallRelease(untyped), 1u);
    EXPECT_EQ(CallRelease(untyped), 0u);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(CountedPtr, HoldsOneReferenceAndReleasesOnDestruction) {
    gDestroyed = 0;
    auto* object = new Probe<TKvoCountedObject>();
    {
        TKvoCountedPtr<Probe<TKvoCountedObject>> p;
        p = object;
        EXPECT_EQ(object->RefCount(), 2);
        p = object; // the same pointer again changes nothing
        EXPECT_EQ(object->RefCount(), 2);
        TKvoCountedPtr<Probe<TKvoCountedObject>> q(p);
        EXPECT_EQ(object->RefCount(), 3);
    }
    // Leaving the block destroys q, then p, taking the count from 3 to 1, the creator's own.
    EXPECT_EQ(object->RefCount(), 1);
    object->Release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST(CountedPtr, ReassignmentReleasesTheOldObjectAfterTakingTheNew) {
    gDestroyed = 0;
    TKvoCountedPtr<TKvoCountedObject> p;
    TKvoCountedObject::Create(&p); // filled in place: the pointer owns the one reference
    // A raw pointer adds no reference, so it dangles once p is reassigned.
    TKvoCountedObject* first = p;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->RefCount(), 1);

    auto* second = new Probe<TKvoCountedObject>();
    p = second;
    EXPECT_EQ(second->RefCount(), 2);
    second->Release();
    p = nullptr;
    // Only the second object is a Probe; the first dies uncounted.
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(static_cast<TKvoCountedObject*>(p), nullptr);
}
