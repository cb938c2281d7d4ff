// The application object and its delegate: key events as classic records,
// a key handled once however often it is seen, the files of the launch
// queued until start-up has succeeded, a failed start-up ending the program,
// and termination before start-up skipping the quit check.
#include "app/app_object.h"
#include "app/missing_services.h"
#include "app/quit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/test_support.h"

namespace app_test {
namespace {

using namespace Zantiq::Orvella::App;

TEST(KeyRecords, CharactersKeysAndModifiers) {
    struct Case {
        std::u16string characters;
        std::u16string ignoringModifiers;
        uint32_t flags;
        bool repeat;
        bool ok;
        UInt32 message;
        UInt16 modifiers;
        UInt16 what;
    } cases[] = {
        {u"a", u"", 0, false, true, 'a' + 256 * 38, 0, keyDown},
        {u"A", u"", kKeyShift | kKeyCapsLock, false, true, 'A' + 256 * 38, shiftKey | alphaLock, keyDown},
        {u"a", u"", kKeyCommand | kKeyOption | kKeyControl, true, true, 'a' + 256 * 38,
         cmdKey | optionKey | controlKey, autoKey},
        {u"", u"z", 0, false, true, 'z' + 256 * 38, 0, keyDown},      // characters ignoring modifiers
        {u"\u00E9", u"", 0, false, true, 0x8E + 256 * 38, 0, keyDown}, // e acute in Mac Roman
        {u"ab", u"", 0, false, false, 0, 0, 0},                        // two characters
        {u"\u4E2D", u"", 0, false, false, 0, 0, 0},                    // not in Mac Roman
        {u"", u"", 0, false, false, 0, 0, 0},
        {std::u16string(1, char16_t(0xD800)), u"", 0, false, false, 0, 0, 0}, // unpaired surrogate
    };
    for (const Case& c : cases) {
        KeyEventInput input;
        input.characters = c.characters;
        input.charactersIgnoringModifiers = c.ignoringModifiers;
        input.keyCode = 38;
        input.modifierFlags = c.flags;
        input.repeat = c.repeat;
        EventRecord record;
        record.what = 99;
        ASSERT_EQ(ZelvAppConvertKeyEventToEventRecord(input, record), c.ok) << int(c.characters.size());
        if (!c.ok) continue;
        EXPECT_EQ(record.message, c.message);
        EXPECT_EQ(record.modifiers, c.modifiers);
        EXPECT_EQ(record.what, c.what);
        EXPECT_EQ(record.when, 0u);
    }
}

struct KeyCounter : IEventTargets {
    void handleKeyDownEvent(EventRecord& record, uint16_t character) override {
        messages.push_back(record.message & 0xFF);
        characters.push_back(character);
    }
    std::vector<UInt32> messages;
    std::vector<uint16_t> characters;
};

TEST(ApplicationObject, EachKeyEventIsHandledOnce) {
    KeyCounter keys;
    {
        orvella_test::ScopedSlot<Registered<IEventTargets>> targets(&keys);
        ZelvApplication application;
        KeyEventInput input;
        input.characters = u"x";
        application.keyDown(input, 10.0);
        application.keyDown(input, 10.0); // the same event seen again
        application.keyDown(input, 9.5);  // stamped before the last one handled
        input.characters = u"\u4E2D";
        application.keyDown(input, 11.0); // no classic character: not handed on
        input.characters = u"y";
        application.keyDown(input, 12.0);
        EXPECT_EQ(application.lastMenuActionTimestamp(), 12.0);
    }
    EXPECT_EQ(keys.messages, (std::vector<UInt32>{'x', 'y'}));
    EXPECT_EQ(keys.characters, (std::vector<uint16_t>{u'x', u'y'}));
}

struct OrderedOpener : IFileOpener {
    bool auto_open_file(const std::string& path, bool, bool, bool*) override {
        opened.push_back(path);
        return path.find("bad") == std::string::npos;
    }
    std::vector<std::string> opened;
};

class Delegate : public ::testing::Test {
protected:
    void SetUp() override {
        Registered<IFileOpener>::set(&opener);
        gShowWelcome = true;
    }
    void TearDown() override {
        Registered<IFileOpener>::set(nullptr);
        gShowWelcome = true;
        can_quit = false;
    }
    OrderedOpener opener;
    int terminations = 0;
};

TEST_F(Delegate, FilesOfTheLaunchOpenAfterStartUpInOrder) {
    bool started = false;
    ApplicationDelegate delegate([&] { return started = opener.opened.empty(); }, [&] { ++terminations; });
    EXPECT_TRUE(delegate.openFile("/one.png"));
    EXPECT_TRUE(delegate.openFile("/bad.png"));
    EXPECT_TRUE(delegate.openFile("/two.txt"));
    EXPECT_FALSE(gShowWelcome);
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    EXPECT_TRUE(started);
    EXPECT_TRUE(delegate.isAppRunning());
    // A file that cannot be opened does not stop the rest.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"/one.png", "/bad.png", "/two.txt"}));
    EXPECT_TRUE(delegate.autoOpenFiles().empty());
    EXPECT_EQ(terminations, 0);
    // Once running, a file opens at once.
    EXPECT_TRUE(delegate.openFile("/three.png"));
    EXPECT_EQ(opener.opened.back(), "/three.png");
}

TEST_F(Delegate, FailedStartUpTerminatesWithoutOpeningAnything) {
    ApplicationDelegate delegate([] { return false; }, [&] { ++terminations; });
    delegate.openFile("/one.png");
    EXPECT_FALSE(delegate.applicationDidFinishLaunching());
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(delegate.isAppRunning());
    EXPECT_TRUE(opener.opened.empty());
    // Quitting before start-up succeeded skips the quit check.
    were_done = false;
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_FALSE(were_done);
    EXPECT_FALSE(ApplicationDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

} // namespace
} // namespace app_test
