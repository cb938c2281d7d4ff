// Tests of the preference value holder: values of every type held and read
// back, assignment that changes the held type, copies, lifetimes of held
// values, and the type information objects.
#include "platform/prefvalues/qzv_pref.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace {

using QzvPref::ObjectHolder;
using QzvPref::Detail::ITypeInfo;
using QzvPref::Detail::TypeInfo;
using namespace Zantiq::Orvella;
using qzvpref_test::FakePointer;

// Counts live instances, so that every construction has its destruction.
struct Counted {
    // The count is shared by all instances, so a test that uses this type has to bring it back to
    // 0 before it ends.
    static inline int live = 0;
    int value = 0;
    explicit Counted(int v) : value(v) { ++live; }
    // Declaring a copy constructor leaves the type without a move constructor, so moves become
    // copies and are counted too.
    Counted(const Counted& o) : value(o.value) { ++live; }
    ~Counted() { --live; }
};

template <typename T>
bool Same(const T& a, const T& b) {
    return a == b;
}
// For rectangles this overload is preferred to the template, so they are compared member by member
// without needing an operator ==.
bool Same(const Platform::Rect& a, const Platform::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

template <typename T>
void ExpectRoundTrip(const T& value) {
    // T comes from the argument, so the value is held under exactly that type and must be read
    // back with the same one.
    ObjectHolder holder(value);
    EXPECT_EQ(holder.GetByteCount(), sizeof(T)) << typeid(T).name();
    EXPECT_TRUE(holder.GetTypeInfo().AssertType(typeid(T))) << typeid(T).name();
    EXPECT_TRUE(Same(holder.Get<T>(), value)) << typeid(T).name();
    // Being const, the copy is read through the const form of Get, while the check above uses the
    // other form.
    const ObjectHolder copy(holder);
    EXPECT_TRUE(Same(copy.Get<T>(), value)) << typeid(T).name();
}

TEST(QzvPrefHolder, HoldsAValueOfEveryTypeOfTheSystem) {
    std::map<TKvoStringUTF8, TKvoStringUTF8> locations;
    locations[TKvoStringUTF8(std::wstring(L"path"))] = TKvoStringUTF8(std::wstring(L"/tmp/\u00e9"));
    const auto values = std::make_tuple(
        short(-7), int(-123456), 4000000000u, 18446744073709551615ul, 0.25f, 3.5e100, true,
        std::wstring(L"wide \u00e9"), std::string("narrow"), TKvoStringUTF8(std::wstring(L"utf8 \u00e9")),
        DataBinding::WString(L"ws"), std::vector<DataBinding::WString>{L"a", L"", L"c"}, locations,
        Platform::Rect{1, -2, 300, 400}, DataBinding::BrushTrackingPoint{1.5, 2.5, 3.5, 0xFF00FFu},
        DataBinding::GoodPoint{0.618, 0.382}, FakePointer<Platform::ImageBuffer>(),
        FakePointer<DataBinding::IImageListItem>(), FakePointer<DataBinding::ILibrary>(),
        FakePointer<DataBinding::ILibraryItem>(), FakePointer<DataBinding::ITreeData>(),
        FakePointer<DataBinding::IChannel>(), FakePointer<DataBinding::IDataFormatter>(),
        static_cast<DataBinding::IDataFormatter*>(nullptr));
    // The fold calls the check once per tuple element, from left to right, each with its own T.
    // The last element is a null pointer with a cast to a real pointer type; a bare nullptr would
    // be held as std::nullptr_t.
    std::apply([](const auto&... v) { (ExpectRoundTrip(v), ...); }, values);
}

TEST(QzvPrefHolder, RectangleCopiesItsFourMembers) {
    const ObjectHolder holder(Platform::Rect{10, 20, 30, 40});
    const Platform::Rect& r = holder.Get<Platform::Rect>();
    EXPECT_EQ(std::make_tuple(r.x, r.y, r.width, r.height), std::make_tuple(10, 20, 30, 40));
}

TEST(QzvPrefHolder, SelfAssignmentKeepsTheValue) {
    ObjectHolder holder(std::wstring(L"keep me"));
    ObjectHolder& same = holder;
    // An assignment that destroyed the old value before copying would here copy from a string that
    // no longer exists.
    holder = same;
    EXPECT_EQ(holder.Get<std::wstring>(), L"keep me");
}

TEST(QzvPrefHolder, AssignmentTakesTheSourcesTypeAndValue) {
    // A string this long keeps its characters in a separate allocation, so copying only the
    // object's bytes would leave two holders sharing one buffer.
    const ObjectHolder source(std::wstring(L"a string long enough to live on the heap"));
    ObjectHolder target(42);
    // Assignment replaces the type along with the value, unlike Construct, which keeps the
    // holder's type.
    target = source;
    EXPECT_TRUE(target.GetTypeInfo().AssertType(typeid(std::wstring)));
    EXPECT_FALSE(target.GetTypeInfo().AssertType(typeid(int)));
    EXPECT_EQ(target.GetByteCount(), sizeof(std::wstring));
    EXPECT_EQ(target.Get<std::wstring>(), L"a string long enough to live on the heap");
    EXPECT_EQ(source.Get<std::wstring>(), L"a string long enough to live on the heap");
    // The copy is the target's own.
    target.Get<std::wstring>() += L"!";
    EXPECT_EQ(source.Get<std::wstring>(), L"a string long enough to live on the heap");
}

TEST(QzvPrefHolder, EveryHeldValueIsDestroyedExactlyOnce) {
    {
        // The temporary dies at the end of the statement, so the count afterwards covers held
        // copies only.
        ObjectHolder a(Counted(1));
        ObjectHolder b(Counted(2));
        EXPECT_EQ(Counted::live, 2);
        b = a;                       // b's old value goes, a copy comes
        EXPECT_EQ(Counted::live, 2);
        ObjectHolder c(b);           // copy construction
        EXPECT_EQ(Counted::live, 3);
        // The Counted in c is destroyed to make room for an int, so the count drops from 3 to 2
        // with a and b left.
        c = ObjectHolder(5);         // to another type
        EXPECT_EQ(Counted::live, 2);
        a.Construct(Counted(9));     // replaces the held value
        EXPECT_EQ(Counted::live, 2);
        EXPECT_EQ(a.Get<Counted>().value, 9);
        // The argument refers into the holder's own storage, so its value has to be secured before
        // the old one is destroyed.
        a.Construct(a.Get<Counted>()); // from the held value itself
        EXPECT_EQ(Counted::live, 2);
        EXPECT_EQ(a.Get<Counted>().value, 9);
        EXPECT_EQ(b.Get<Counted>().value, 1);
    }
    // Leaving the block destroys all three holders. A count above 0 would mean a lost value, and
    // one below 0 a value destroyed twice.
    EXPECT_EQ(Counted::live, 0);
}

TEST(QzvPrefHolder, ConstructFromTheHeldStringItself) {
    ObjectHolder holder(std::wstring(64, L'q'));
    // With 64 characters the text lies in its own allocation, so reading the argument after
    // destroying the held string would touch freed memory.
    holder.Construct(holder.Get<std::wstring>());
    EXPECT_EQ(holder.Get<std::wstring>(), std::wstring(64, L'q'));
}

TEST(QzvPrefHolder, DestroyingAHolderOfAPointerLeavesTheObject) {
    auto* text = new std::wstring(L"still here");
    { ObjectHolder holder(text); }
    EXPECT_EQ(*text, L"still here");
    delete text;
}

TEST(QzvPrefHolder, ConstructOfAnotherTypeWritesNothing) {
    ObjectHolder holder(7);
    // A value of a different type is ignored without an error and the held one stays. There is no
    // conversion either: 7.0 is a double and is not stored as an int.
    holder.Construct(std::wstring(L"not an int"));
    holder.Construct(7.0);
    EXPECT_EQ(holder.Get<int>(), 7);
    holder.Construct(11);
    EXPECT_EQ(holder.Get<int>(), 11);
}

TEST(QzvPrefHolder, ReadingAsAnotherTypeThrowsBadCast) {
    ObjectHolder holder(7);
    // The type must match exactly: an int cannot be read as unsigned int, nor does it count as a
    // long.
    EXPECT_THROW(holder.Get<unsigned int>(), std::bad_cast);
    // The cast selects the const form of Get, which must throw in the same way.
    EXPECT_THROW(static_cast<const ObjectHolder&>(holder).Get<std::wstring>(), std::bad_cast);
    EXPECT_TRUE(holder.Holds<int>());
    EXPECT_FALSE(holder.Holds<long>());
}

TEST(QzvPrefHolder, WStringIsATypeOfItsOwn) {
    const ObjectHolder holder(DataBinding::WString(L"w"));
    EXPECT_TRUE(holder.Holds<DataBinding::WString>());
    // A holder filled with one string type cannot be read as the other, so callers have to ask for
    // the type that was stored.
    EXPECT_FALSE(holder.Holds<std::wstring>());
}

template <typename T>
void ExpectCloneAnswersAlike() {
    const TypeInfo<T> info;
    // Clone returns a new object that the caller owns, hence the unique_ptr.
    const std::unique_ptr<ITypeInfo> clone(info.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSize(), sizeof(T));
    for (const std::type_info* t : {&typeid(short), &typeid(int), &typeid(unsigned long), &typeid(float),
                                    &typeid(std::wstring), &typeid(DataBinding::WString),
                                    &typeid(Platform::Rect), &typeid(Platform::ImageBuffer*)})
        EXPECT_EQ(clone->AssertType(*t), info.AssertType(*t)) << typeid(T).name() << " vs " << t->name();
    // The list above does not contain every T used here, such as the vector, so the clone is also
    // asked about its own type.
    EXPECT_TRUE(clone->AssertType(typeid(T)));
}

TEST(QzvPrefHolder, ClonedTypeInformationAnswersAsTheOriginal) {
    ExpectCloneAnswersAlike<short>();
    ExpectCloneAnswersAlike<unsigned long>();
    ExpectCloneAnswersAlike<std::wstring>();
    ExpectCloneAnswersAlike<DataBinding::WString>();
    ExpectCloneAnswersAlike<Platform::Rect>();
    ExpectCloneAnswersAlike<Platform::ImageBuffer*>();
    ExpectCloneAnswersAlike<std::vector<DataBinding::WString>>();
}

TEST(QzvPrefHolder, TypeInformationCopiesAndDestroysInPlace) {
    const TypeInfo<std::wstring> info;
    const std::wstring text(100, L'x');
    // The vectors are raw bytes: no string exists in them until one is constructed in place, and
    // resizing or freeing them runs no string destructor.
    std::vector<char> source(sizeof(std::wstring)), destination(sizeof(std::wstring));
    ::new (source.data()) std::wstring(text);
    info.Construct(destination, source);
    // The string was created inside char storage, so std::launder is needed to get a valid pointer
    // to it from the address of the bytes.
    EXPECT_EQ(*std::launder(reinterpret_cast<std::wstring*>(destination.data())), text);
    // Destroy runs the destructor and leaves the bytes in place. Both strings need it, or their
    // 100-character buffers would leak when the vectors go.
    info.Destroy(destination);
    info.Destroy(source);
    std::vector<char> none;
    // The string in source is already destroyed here, so Construct has to see the empty
    // destination and return before it reads the source.
    info.Construct(none, source); // no storage: nothing happens
    EXPECT_TRUE(none.empty());
}

} // namespace
