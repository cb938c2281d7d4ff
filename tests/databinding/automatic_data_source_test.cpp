// Tests of automatic data sources: declarations found through the registry,
// the value of each declared type (16.16 values rounded symmetrically), the
// listener count that decides their lifetime, shut-down, and formatter data
// sources that own their formatter.
#include "factory_test_support.h"

#include "databinding/data_formatter.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::FactoryTest;
using Testing::RecordingListener;

// factory() asks for the singleton on every call, so it stays right after a finalize() has
// replaced it. alive() only looks the address up among the live sources and does not follow it,
// which is why a test may ask about a source already destroyed.
class Automatic : public FactoryTest {
protected:
    AutomaticDataSources& factory() { return *AutomaticDataSources::instance(); }
    bool alive(IDataSource* source) { return factory().sources().count(source) != 0; }
};

// T has to match what the declared type is stored as, int for Fixed, or the cast yields null; that
// counts as a failure, and T() lets the test go on.
template <class T> T valueOf(IDataSource* source) {
    auto* typed = dynamic_cast<AutomaticDataSource<T>*>(source);
    EXPECT_NE(typed, nullptr);
    return typed ? typed->getValue() : T();
}

TEST_F(Automatic, FixedDefaultsRoundHalvesAwayFromZeroForBothSigns) {
    // A Fixed value is the text times 65536, rounded to a whole number: 0.00001 gives 0.655 and so
    // 1, 0.000007 gives 0.459 and so 0. The negative texts must mirror the positive ones.
    const struct {
        const wchar_t* text;
        int fixed;
    } cases[] = {
        {L"0", 0},          {L"1", 65536},        {L"-1.0", -65536},    {L"1.5", 98304},
        {L"-1.5", -98304},  {L"0.5", 32768},      {L"-0.5", -32768},    {L"0.25", 16384},
        {L"-0.25", -16384}, {L"0.00001", 1},      {L"-0.00001", -1},    {L"100", 6553600},
        {L"-100", -6553600}, {L"0.000007", 0},    {L"-0.000007", 0},
    };
    for (const auto& c : cases) {
        IDataSource* made = factory().create("", L"Fixed", c.text);
        EXPECT_EQ(valueOf<int>(made), c.fixed) << std::string(c.text, c.text + wcslen(c.text));
        // No listener joins here, so no last one can leave and end the source; the test deletes it
        // itself.
        delete made;
    }
}

TEST_F(Automatic, EachDeclaredTypeReadsItsDefault) {
    IDataSource* flag = find("automatic<bool> show-grid = true;");
    IDataSource* count = find("automatic<int> steps = -42;");
    IDataSource* ratio = find("automatic<float> ratio = 2.5;");
    IDataSource* zoom = find("automatic<Fixed> zoom = -2.5;");
    EXPECT_TRUE(valueOf<bool>(flag));
    EXPECT_EQ(valueOf<int>(count), -42);
    EXPECT_FLOAT_EQ(valueOf<float>(ratio), 2.5f);
    // Fixed keeps 16 fraction bits in an int: -2.5 * 65536 = -163840.
    EXPECT_EQ(valueOf<int>(zoom), -163840);
    // Registered under the declared name, not persistent, counted at 0.
    EXPECT_EQ(find("steps"), count);
    auto* named = dynamic_cast<AutomaticDataSource<int>*>(count);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getName(), "steps");
    EXPECT_FALSE(named->isPersistent());
    EXPECT_EQ(named->getReferenceCount(), 0);
    EXPECT_EQ(factory().sources().size(), 4u);
}

// The first lookup creates the source with its type and default. The others are resolved by the
// declared name and return it as it stands, so the value is still 4 after a declaration with 0.
TEST_F(Automatic, ADeclarationDenotesOneSourceWhateverItsSpacing) {
    IDataSource* first = find("automatic<int>steps=4;");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(find("automatic<int>steps=4;"), first);
    EXPECT_EQ(find("automatic<  int  >   steps   =   4  ;"), first);
    EXPECT_EQ(find("steps"), first);
    // Another declared type or default names the same source.
    EXPECT_EQ(find("automatic<bool> steps = 0;"), first);
    EXPECT_EQ(valueOf<int>(first), 4);
    EXPECT_EQ(factory().sources().size(), 1u);
}

TEST_F(Automatic, AnAlreadyRegisteredNameWins) {
    // This source is registered by name before the declaration is looked up, so the declared type
    // and default are ignored, although bool does not match the short held here, and the factory
    // makes nothing.
    DataSource<short> module("brush-size", 12, false);
    EXPECT_EQ(find("automatic<bool> brush-size = true;"), static_cast<IDataSource*>(&module));
    EXPECT_TRUE(factory().sources().empty());
}

TEST_F(Automatic, UnusableDeclarationsMakeNothing) {
    const char* names[] = {
        "steps",                          // no declaration
        "Automatic<int> steps = 4;",      // the word is case-sensitive
        "automatic<int> = 4;",            // no declared name
        "automatic int> steps = 4;",      // no "<" before the type
        "automatic<int> steps 4;",        // no "="
        "automatic<int> steps = 4",       // no ";"
        "automatic<int> steps =;",        // empty default
        "automatic<int> steps =   ;",     // blank default
        "automatic<INT> steps = 4;",      // type in other letter case
        "automatic<double> steps = 4;",   // unknown type
    };
    // A malformed declaration makes create() return null instead of throwing, and the registry
    // lookup comes back empty as well; neither may leave a source behind under the name.
    for (const char* name : names) {
        EXPECT_EQ(factory().create(name), nullptr) << name;
        EXPECT_EQ(find(name), nullptr) << name;
    }
    EXPECT_EQ(find("steps"), nullptr);
    EXPECT_TRUE(factory().sources().empty());
}

TEST_F(Automatic, ARefusedDefaultThrowsFromCreateAndMakesNothing) {
    // The syntax is complete here, but the default cannot be read as its type: 1.5 is no int. In
    // this case create() throws, so a direct caller must be ready for BadConversion, while find()
    // returns null.
    EXPECT_THROW(factory().create("automatic<bool> flag = maybe;"), QzvPref::Detail::BadConversion);
    EXPECT_THROW(factory().create("automatic<int> count = 1.5;"), QzvPref::Detail::BadConversion);
    EXPECT_EQ(find("flag"), nullptr);
    EXPECT_TRUE(factory().sources().empty());
    // Through the registry the lookup just finds nothing.
    EXPECT_EQ(find("automatic<bool> flag = maybe;"), nullptr);
    EXPECT_TRUE(factory().sources().empty());
}

TEST_F(Automatic, TheLastListenerLeavingDestroysTheSource) {
    const std::string declaration = "automatic<int> steps = 4;";
    IDataSource* source = find(declaration);
    auto* counted = dynamic_cast<AutomaticDataSource<int>*>(source);
    ASSERT_NE(counted, nullptr);
    RecordingListener a, b, c, watcher;
    counted->registerForChangeNotifications(&a, false);
    // The true flag calls the listener at once on joining, so b has a call before the value
    // changes while a has none.
    counted->registerForChangeNotifications(&b, true);
    counted->registerForChangeNotifications(&c, false);
    counted->registerForHasChangedNotifications(&watcher, false); // not counted
    EXPECT_EQ(counted->getReferenceCount(), 3);
    EXPECT_EQ(b.calls, 1);
    *counted = 9;
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(watcher.calls, 1);

    counted->unregisterForChangeNotifications(&a);
    counted->unregisterForChangeNotifications(&b);
    EXPECT_EQ(counted->getReferenceCount(), 1);
    EXPECT_TRUE(alive(source));
    counted->unregisterForChangeNotifications(&c); // destroys it
    // From here on source and counted point to a destroyed object; alive() compares the address
    // only.
    EXPECT_FALSE(alive(source));
    EXPECT_EQ(find("steps"), nullptr);
    EXPECT_EQ(watcher.getDataSource(), nullptr); // let go, not dangling

    // The declaration makes a new one with the default again.
    IDataSource* again = find(declaration);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(valueOf<int>(again), 4);
}

TEST_F(Automatic, ADestroyedListenerCountsAsLeaving) {
    IDataSource* source = find("automatic<bool> open = 1;");
    {
        RecordingListener only;
        source->registerForChangeNotifications(&only, false);
    } // its destruction unregisters it and so destroys the source
    EXPECT_FALSE(alive(source));
    EXPECT_EQ(find("open"), nullptr);
}

TEST_F(Automatic, ADoubleRegistrationKeepsTheSourceAfterOneUnregistration) {
    auto* source = dynamic_cast<AutomaticDataSource<int>*>(find("automatic<int> n = 1;"));
    ASSERT_NE(source, nullptr);
    RecordingListener twice;
    // Two registrations raise the count to 2 and one unregistration lowers it to 1, though it
    // takes both entries off the list. The count follows the calls, not the listeners left, so the
    // source lives on with nobody to notify.
    source->registerForChangeNotifications(&twice, false);
    source->registerForChangeNotifications(&twice, false);
    source->unregisterForChangeNotifications(&twice);
    EXPECT_TRUE(alive(source));
    EXPECT_EQ(source->getReferenceCount(), 1);
    *source = 2;
    EXPECT_EQ(twice.calls, 0); // every occurrence was removed
}

TEST_F(Automatic, TheLastListenerLeavingDuringANotificationEndsTheSourceAfterIt) {
    IDataSource* identity = find("automatic<int> n = 1;");
    auto* source = dynamic_cast<AutomaticDataSource<int>*>(identity);
    ASSERT_NE(source, nullptr);
    RecordingListener leaving, watcher;
    leaving.onCall = [&] { source->unregisterForChangeNotifications(&leaving); };
    source->registerForChangeNotifications(&leaving, false);
    source->registerForHasChangedNotifications(&watcher, false);
    // The listener's departure brings the count to 0 in the middle of setValue(). Destruction
    // waits until the walk is over, so watcher is still called; after the return source dangles,
    // and identity serves only as an address.
    source->setValue(2, nullptr); // the walk finishes on a live source
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_FALSE(alive(identity));
    EXPECT_EQ(watcher.getDataSource(), nullptr);
    EXPECT_EQ(find("n"), nullptr);

    // A listener that joins during the walk keeps the source.
    auto* kept = dynamic_cast<AutomaticDataSource<int>*>(find("automatic<int> m = 1;"));
    RecordingListener swapper, joiner;
    // Within this one call the count goes from 1 to 0 and back to 1. Whether the source ends is
    // decided by the count after the walk, so passing through 0 does not destroy it.
    swapper.onCall = [&] {
        kept->unregisterForChangeNotifications(&swapper);
        kept->registerForChangeNotifications(&joiner, false);
    };
    kept->registerForChangeNotifications(&swapper, false);
    kept->setValue(2, nullptr);
    EXPECT_TRUE(alive(kept));
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

// A formatter that counts its destructions.
class CountedFormatter : public DataBinding::IDataFormatter {
public:
    // The counter belongs to the test and is written in the destructor, so it must outlive the
    // formatter.
    explicit CountedFormatter(int* destroyed) : mDestroyed(destroyed) {}
    ~CountedFormatter() override { ++*mDestroyed; }
    std::wstring represent(const IDataSource*, DataBinding::IFormatHost*) override { return L""; }
    void parse(const std::wstring&, IDataSource*) override {}

private:
    int* mDestroyed;
};

TEST_F(Automatic, FinalizeDestroysEveryLiveSourceOnce) {
    int destroyed = 0;
    factory().create("fmt-a", new CountedFormatter(&destroyed));
    factory().create("fmt-b", new CountedFormatter(&destroyed));
    IDataSource* steps = find("automatic<int> steps = 4;");
    RecordingListener bound;
    steps->registerForChangeNotifications(&bound, false);
    EXPECT_EQ(factory().sources().size(), 3u);

    // finalize() destroys sources whatever their count: steps still has bound registered. The
    // listener has to be released with it, or its own destructor would later unregister from a
    // destroyed source.
    AutomaticDataSources::finalize();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(bound.getDataSource(), nullptr);
    EXPECT_EQ(find("fmt-a"), nullptr);
    EXPECT_EQ(find("steps"), nullptr);
    AutomaticDataSources::finalize(); // nothing left: nothing happens
    EXPECT_TRUE(factory().sources().empty()); // a fresh, empty singleton
}

TEST_F(Automatic, AFormatterSourceOwnsItsFormatter) {
    int destroyed = 0;
    auto* formatter = new CountedFormatter(&destroyed);
    // The source takes the formatter over: the test does not delete it, and the last listener's
    // departure destroys both, raising destroyed to 1.
    IDataSource* source = factory().create("Dialog-Size-Format", formatter);
    EXPECT_EQ(find("Dialog-Size-Format"), source);
    auto* held = dynamic_cast<FormatterDataSource*>(source);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getValue(), formatter);
    EXPECT_FALSE(held->isSerializable());

    RecordingListener field;
    source->registerForChangeNotifications(&field, false);
    source->unregisterForChangeNotifications(&field);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(find("Dialog-Size-Format"), nullptr);

    // A null formatter destroys nothing more.
    IDataSource* empty = factory().create("Empty-Format", nullptr);
    delete empty;
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
