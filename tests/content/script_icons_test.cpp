// The pictures and palette-menu commands of script items: the default icon,
// the thumbnail exchange form, the thumbnail captured from the document, the
// kept play command and the new script library command.
#include "content/types/script_icons.h"
#include "content/content_library.h"

#include "content/content_services.h"
#include "content_test_support.h"
#include "databinding/data_source_registry.h"
#include "platform/image/image_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace script_icons_test {
namespace {

using namespace Zantiq::Orvella::Content;
using Zantiq::Orvella::Platform::ImageBuffer;
namespace DB = Zantiq::Orvella::DataBinding;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

// A picture split in a red left half and a green right half.
ImageBuffer Halves(unsigned long width, unsigned long height) {
    ImageBuffer image;
    // Everything is painted red first, then the columns from width / 2 on are overwritten with
    // green.
    image.makeSolidPicture(width, height, 0xFFFF0000u);
    for (unsigned long y = 0; y < height; ++y)
        for (unsigned long x = width / 2; x < width; ++x) image.pixels[y * width + x] = 0xFF00FF00u;
    return image;
}

std::vector<unsigned char> JpegOf(const ImageBuffer& image) {
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (!image.saveToJPG(&bytes, &length)) return {};
    std::vector<unsigned char> out(bytes, bytes + length);
    // saveToJPG hands over an array that the caller must delete, so the bytes are copied out
    // first.
    delete[] bytes;
    return out;
}

ImageBuffer IconOf(const LibraryItem& item) {
    unsigned long size = 0;
    // Goes through the base class reference, so a script's own GetIcon runs and may supply the
    // default icon. Without an icon the returned picture stays empty.
    const unsigned char* icon = item.GetIcon(size);
    ImageBuffer image;
    if (icon) image.fromJpegEncodedBuffer(icon, size);
    return image;
}

// The document's thumbnail as the test sets it.
struct Pictures : IScriptPictureHost {
    bool documentThumbnail(ImageBuffer& image, int size) override {
        asked = size;
        // An empty picture plays the part of having no document thumbnail; the wanted size has
        // been noted by then.
        if (!thumbnail.pixels) return false;
        image = thumbnail;
        return true;
    }
    ImageBuffer thumbnail;
    int asked = 0;
};

struct Player : IScriptPlayer {
    bool playCurrentScript() override {
        // Notes the script that is current at the moment of playing, which shows whether the
        // selection came first.
        played.push_back(ScriptStore::Current());
        return true;
    }
    std::vector<short> played;
};

// The new-library dialog answers and types what the test says.
struct Dialogs : ILibraryDialogs {
    int runDialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        // The name field is looked up while the dialog runs. If no source of that name and type
        // exists, the pointer is null and nothing is recorded or typed.
        auto* name = dynamic_cast<DB::DataSource<std::wstring>*>(
            DB::DataSourceRegistry::instance()->find("create-new-library", false));
        if (name) {
            // The proposal is read before the typed name replaces it. With typed left null, the
            // proposed name stands.
            proposed = name->getValue();
            if (typed) name->setValue(typed, nullptr);
        }
        return answer;
    }
    int ask(const std::string& box, int) override {
        asked.push_back(box);
        return 1;
    }
    int answer = 1;
    const wchar_t* typed = nullptr;
    std::wstring proposed;
    std::vector<std::wstring> layouts;
    std::vector<std::string> asked;
};

struct ScriptIcons : ::testing::Test {
    ScriptIcons() {
        // All members are constructed before this body runs, so the manager and the other hosts
        // are already in their slots here.
        manager.Initialize({content_test::W(scratch.folder("app") + "/"),
                            content_test::W(scratch.folder("app/Resources") + "/"),
                            content_test::W(scratch.path() + "/data/")},
                           kResetNone);
        const char* before = std::getenv("ORVELLA_RESOURCES");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (before) resourcesBefore = before;
        // Tells a variable that was not set from one set to an empty text; the destructor unsets
        // the first and restores the second.
        hadResources = before != nullptr;
        ::setenv("ORVELLA_RESOURCES", scratch.folder("resources").c_str(), 1);
    }
    ~ScriptIcons() override {
        // Clears the collection while the manager, the collections object and the scratch folder
        // still exist; they are destroyed after this body.
        ScriptItemLibrary::Collection().ClearCollection();
        if (hadResources) ::setenv("ORVELLA_RESOURCES", resourcesBefore.c_str(), 1);
        else ::unsetenv("ORVELLA_RESOURCES");
    }
    // Makes a library on disk under the class's default folder, enters it in the collection and
    // fills it with saved scripts. The returned pointer is valid until the collection is cleared.
    ScriptItemLibrary* AddLibrary(const wchar_t* key, std::initializer_list<const wchar_t*> scripts) {
        auto* library = new ScriptItemLibrary();
        library->SetKey(key);
        library->Create(library->GetDefaultWritePath(), key);
        ScriptItemLibrary::Collection().Add(key, library, false);
        for (const wchar_t* name : scripts) {
            auto* script = new Script(name);
            script->MakeNewScriptHeader();
            // Must come before Add: the count does not yet include this script, so the first gets
            // 1 and the second 2.
            script->SetIndex(int(library->ItemCount()) + 1);
            library->Add(script, false);
            script->Save();
        }
        return library;
    }
    Script* ScriptOf(Library* library, const wchar_t* key) {
        // Gives null when the item found is not a Script.
        return dynamic_cast<Script*>(library->GetItem(std::wstring(key)));
    }

    ScratchFolder scratch{"orvella-script-icons-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    content_test::CollectedReports reports;
    ScriptCollections collections;
    orvella_test::ScopedLoan<ContentPart<ScriptCollections>> collectionsSlot{
        ContentOfProgram().scriptCollections, &collections};
    Pictures pictures;
    ScopedSlot<Registered<IScriptPictureHost>> picturesSlot{&pictures};
    Player player;
    ScopedSlot<Registered<IScriptPlayer>> playerSlot{&player};
    Dialogs dialogs;
    ScopedSlot<Registered<ILibraryDialogs>> dialogsSlot{&dialogs};
    std::string resourcesBefore;
    bool hadResources = false;
};

TEST_F(ScriptIcons, AScriptWithoutAnIconGetsTheDefaultIconElseABlankOne) {
    const struct {
        bool resource;
        unsigned long width, height;
    } cases[] = {{false, 64, 64}, {true, 5, 7}};
    // The case without the file has to come first, since the picture written by the other stays in
    // the resources folder.
    for (const auto& c : cases) {
        if (c.resource) {
            const std::string folder = scratch.folder("resources/Framework/Images/Scripts");
            ImageBuffer icon;
            icon.makeSolidPicture(5, 7, 0xFF2040C0u);
            ASSERT_TRUE(icon.saveToPNG(TKvoStringUTF8((folder + "/Default_ScriptIcon.png").c_str())));
        }
        Script script(L"s");
        ImageBuffer shown = IconOf(script);
        EXPECT_EQ(shown.width, c.width) << c.resource;
        EXPECT_EQ(shown.height, c.height) << c.resource;
        // Setting the top byte on both sides leaves just the colour to compare, whatever the alpha
        // is.
        if (!c.resource) EXPECT_EQ(shown.pixels[0] | 0xFF000000u, 0xFFFFFFFFu) << "a blank picture is white";
        // The default is the item's own icon from now on.
        unsigned long size = 0;
        // The qualified call bypasses the script's own GetIcon, so it sees what is stored in the
        // item and cannot trigger the default again.
        EXPECT_NE(script.LibraryItem::GetIcon(size), nullptr);
        // A script's own icon is kept.
        const std::vector<unsigned char> own = JpegOf(Halves(8, 2));
        script.SetIcon(own.data(), (unsigned long)own.size());
        EXPECT_EQ(IconOf(script).width, 8u);
    }
}

TEST_F(ScriptIcons, ThumbnailsGoInAsIconsAndOutAsSixtyFourSquarePixels) {
    Script script(L"s");
    EXPECT_FALSE(script.AddScriptThumbnail(nullptr));
    const ImageBuffer wide = Halves(128, 64);
    // Without data the icon is set, but no header says so.
    EXPECT_FALSE(script.AddScriptThumbnail(&wide));
    EXPECT_EQ(IconOf(script).width, 128u);
    script.MakeNewScriptHeader();
    EXPECT_TRUE(script.AddScriptThumbnail(&wide));
    // With a header present, the call also sets its thumbnail flag, and only then does it return
    // true.
    EXPECT_EQ(script.Header()->thumbnail, 1);

    // The form is read below as four 16-bit numbers, 8 bytes, followed by 64 rows of 64 words.
    // Pixel (60, 32) therefore starts at 8 + (32 * 64 + 60) * 4 = 8440.
    std::vector<unsigned char> form(Script::kThumbnailSize, 0);
    EXPECT_FALSE(script.LoadScriptThumbnail(form.data(), Script::kThumbnailSize - 1)) << "too small a buffer";
    EXPECT_FALSE(script.LoadScriptThumbnail(nullptr, Script::kThumbnailSize));
    ASSERT_TRUE(script.LoadScriptThumbnail(form.data(), Script::kThumbnailSize));
    int16_t rect[4];
    std::memcpy(rect, form.data(), sizeof rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], 64);
    EXPECT_EQ(rect[3], 64);
    const auto pixel = [&](int x, int y) {
        uint32_t word;
        std::memcpy(&word, form.data() + 8 + (y * 64 + x) * 4, 4);
        return word;
    };
    // Takes bits 8 to 15: 255 for the pure green half, 0 for the pure red one.
    const auto green = [](uint32_t word) { return (word >> 8) & 0xFF; };
    // A larger icon is fitted whole: 64 x 32, centred, its green half on the
    // right, white above and below.
    EXPECT_EQ(pixel(32, 2), 0xFFFFFFFFu);
    // The picture covers rows 16 to 47, so row 32 lies inside it and row 2 above it. The icon went
    // through JPEG, which does not keep colours exactly, hence limits instead of equal values.
    EXPECT_GT(green(pixel(60, 32)), 200u) << std::hex << pixel(60, 32);
    EXPECT_LT(green(pixel(3, 32)), 60u) << std::hex << pixel(3, 32);
}

TEST_F(ScriptIcons, CapturingTakesTheDocumentThumbnailOrChangesNothing) {
    Script script(L"s");
    script.MakeNewScriptHeader();
    const std::vector<unsigned char> own = JpegOf(Halves(8, 2));
    script.SetIcon(own.data(), (unsigned long)own.size());
    EXPECT_FALSE(script.CaptureThumbnail()) << "no document";
    // The 8 pixel wide icon set before is still there, so a failed capture has neither cleared nor
    // replaced it.
    EXPECT_EQ(IconOf(script).width, 8u);
    EXPECT_EQ(script.Header()->thumbnail, 0);

    pictures.thumbnail = Halves(128, 96);
    EXPECT_TRUE(script.CaptureThumbnail());
    // The script asks for 128, and the picture of 128 by 96 is then taken in its own shape, not
    // made square.
    EXPECT_EQ(pictures.asked, 128);
    EXPECT_EQ(IconOf(script).width, 128u);
    EXPECT_EQ(IconOf(script).height, 96u);
    EXPECT_EQ(script.Header()->thumbnail, 1);

    Script bare(L"b");
    // Differs from AddScriptThumbnail, which returns false for a script without data although it
    // sets the icon too.
    EXPECT_TRUE(bare.CaptureThumbnail()) << "without data the icon is still taken";
    EXPECT_EQ(IconOf(bare).width, 128u);
}

TEST_F(ScriptIcons, TheKeptCommandSelectsThePickedScriptAndPlaysIt) {
    Script loose(L"loose");
    EXPECT_EQ(loose.GetCommand(), nullptr) << "outside a library";
    ScriptItemLibrary* library = AddLibrary(L"Lib", {L"one", L"two"});
    ASSERT_TRUE(library->MakeCurrentWithoutSelect());
    Script* two = ScriptOf(library, L"two");
    std::unique_ptr<IContentCommand> command = two->GetCommand();
    ASSERT_NE(command, nullptr);
    // The kept text holds the kind of command, the library's key and the script's key, so it can
    // be turned back into a command without the script object.
    EXPECT_EQ(command->Text(), L"script|Lib|two");
    std::unique_ptr<IContentCommand> again = ContentCommandFromText(command->Text());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->Run());
    // Run has to select the script before playing, as the player reads the current script and not
    // an argument.
    EXPECT_EQ(library->GetSelected(true), two);
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0], two->GetScriptNo(true));
    // Rules out that the two numbers above agree merely because both are a negative "none".
    EXPECT_GE(player.played[0], 0);

    // The text of a script that is gone still gives a command object; the missing script shows
    // when it is run.
    EXPECT_FALSE(ContentCommandFromText(L"script|Lib|gone")->Run());
    EXPECT_EQ(player.played.size(), 1u) << "nothing to play";
}

TEST_F(ScriptIcons, ANewLibraryIsNamedAsTypedAndStartsWithACopyOfTheSelectedScript) {
    ScriptItemLibrary* main = AddLibrary(L"Main", {L"one", L"two"});
    ASSERT_TRUE(main->MakeCurrentWithoutSelect());
    // The selected script is the one to be copied, so each new library below must hold "two" and
    // not the first script.
    ASSERT_EQ(main->Select(ScriptOf(main, L"two"), false), ScriptOf(main, L"two"));
    AddLibrary(L"Scripts 1", {});
    AddLibrary(L"Scripts 2", {});
    LibraryCollection& collection = ScriptItemLibrary::Collection();

    dialogs.answer = 2;
    EXPECT_FALSE(NewScriptLibrary()) << "cancelled";
    EXPECT_EQ(dialogs.layouts.back(), L"Libraries/New Library");
    EXPECT_EQ(dialogs.proposed, L"Scripts 3") << "the names for 1 and 2 are taken";
    // Cancelling leaves no library behind under the proposed name.
    EXPECT_EQ(collection.GetLibraryByKey(L"Scripts 3"), nullptr);

    // The typed name is kept for display, while the key has ':' and '/' replaced by '_'. "../up"
    // thus becomes the single folder name ".._up" and cannot lead out of the libraries' folder.
    const struct {
        const wchar_t* typed;
        const wchar_t* key;
        const wchar_t* shown;
    } cases[] = {
        {L"A:B", L"A_B", L"A:B"},
        {L"Plain", L"Plain", L"Plain"},
        {L"../up", L".._up", L"../up"},
    };
    dialogs.answer = 1;
    for (const auto& c : cases) {
        dialogs.typed = c.typed;
        ASSERT_TRUE(NewScriptLibrary()) << c.key;
        auto* made = dynamic_cast<ScriptItemLibrary*>(collection.GetLibraryByKey(c.key));
        ASSERT_NE(made, nullptr) << c.key;
        EXPECT_EQ(made->GetLibraryName(), c.shown) << c.key;
        ASSERT_EQ(made->ItemCount(), 1u) << c.key;
        EXPECT_EQ(made->GetItem(std::size_t(0))->GetKey(), L"two");
        const std::filesystem::path folder(made->GetWritePath());
        // The write path ends in a slash, so the first parent_path removes only that and the
        // second removes the library's folder. What remains is the folder the libraries share.
        EXPECT_EQ(folder.parent_path().parent_path(), std::filesystem::path(main->GetWritePath()).parent_path().parent_path())
            << "the folder stays beside the other libraries";
    }
    EXPECT_TRUE(dialogs.asked.empty());

    // A name in use is refused with the message; nothing else changes.
    const std::size_t before = collection.List().count();
    dialogs.typed = L"Main";
    EXPECT_FALSE(NewScriptLibrary());
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"LibraryNameIsUsed"});
    // The refused name adds no library, and the existing one keeps its two scripts without gaining
    // a copy.
    EXPECT_EQ(collection.List().count(), before);
    EXPECT_EQ(main->ItemCount(), 2u);
}

TEST_F(ScriptIcons, ProposedNamesSkipOnlyTheNamesTaken) {
    AddLibrary(L"Scripts 2", {});
    dialogs.answer = 0;
    EXPECT_FALSE(NewScriptLibrary());
    // The lowest free number is proposed. Counting the libraries or going on from the highest
    // number would have given 2 or 3.
    EXPECT_EQ(dialogs.proposed, L"Scripts 1");

    // Without a current library the library is still made, empty.
    ScriptItemLibrary::Collection().ClearCollection();
    // Clearing also leaves no current library, so there is no selected script to copy and the new
    // library starts empty.
    ASSERT_EQ(ScriptItemLibrary::Current(), nullptr);
    dialogs.answer = 1;
    dialogs.typed = L"X:Y";
    ASSERT_TRUE(NewScriptLibrary());
    Library* made = ScriptItemLibrary::Collection().GetLibraryByKey(L"X_Y");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ItemCount(), 0u);
    EXPECT_EQ(made->GetLibraryName(), L"X:Y");
    EXPECT_FALSE(SetCustomIconOfSelectedScript()) << "no script selected";
}

} // namespace
} // namespace script_icons_test
