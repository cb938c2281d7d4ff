// Tests of the preference files of persistent data sources: where the default
// file lives, how entries are read and written, what happens to missing and
// damaged files, the kept answer of Validate and the start-up initializers.
#include "binding_fixture.h"

#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "platform/strings/string_conversions.h"

#include <dirent.h>
#include <sys/stat.h>
#include "support/test_support.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::BindingTest;
using Platform::XML::Node;

class Serializer : public BindingTest {
protected:
    static bool exists(const std::string& path) {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0;
    }
    // Names of the entries of a folder, "." and ".." left out.
    static std::vector<std::string> folderEntries(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The "name" attributes and texts of the document's entries, in order.
    static std::vector<std::pair<std::string, std::string>> entries(DataSourceSerializer& s) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Node* child : s.document().root->children)
            out.emplace_back(child->attributes["name"], child->value);
        return out;
    }
};

TEST_F(Serializer, DefaultFileIsUserPrefsInTheConfigFolder) {
    DataSourceSerializer* byDefault = DataSourceSerializer::Instance(L"");
    EXPECT_EQ(byDefault->fileName(), utf8_to_w(prefsPath()));
    EXPECT_EQ(DataSourceSerializer::Instance(std::wstring()), byDefault);
    EXPECT_EQ(DataSourceSerializer::InstanceWinFullPath(utf8_to_w(prefsPath())), byDefault);
    EXPECT_EQ(DataSourceSerializer::InstanceWinFullPath(L""), byDefault);
    EXPECT_EQ(byDefault->loadStatus(), DataSourceSerializer::LoadStatus::Missing);
    EXPECT_EQ(byDefault->document().root->name, "preferences");
    // Another path is another serializer.
    const std::wstring other = utf8_to_w(mFolder + "/Other.xml");
    EXPECT_NE(DataSourceSerializer::InstanceWinFullPath(other), byDefault);
    EXPECT_EQ(DataSourceSerializer::Instance(other)->fileName(), other);
}

TEST_F(Serializer, WriteAppendsOnceAndRewritesInPlace) {
    DataSourceSerializer* s = DataSourceSerializer::Instance(L"");
    s->Write<int>(L"zoom", 100);
    s->Write<bool>(L"grid", true);
    s->Write<std::wstring>(L"title", L"A & <b>");
    s->Write<int>(L"zoom", -5);
    EXPECT_EQ(entries(*s), (std::vector<std::pair<std::string, std::string>>{
                               {"zoom", "-5"}, {"grid", "1"}, {"title", "A & <b>"}}));

    int zoom = 0;
    bool grid = false;
    std::wstring title;
    EXPECT_TRUE(s->Read(L"zoom", zoom));
    EXPECT_TRUE(s->Read(L"grid", grid));
    EXPECT_TRUE(s->Read(L"title", title));
    EXPECT_EQ(zoom, -5);
    EXPECT_TRUE(grid);
    EXPECT_EQ(title, L"A & <b>");

    int untouched = 42;
    EXPECT_FALSE(s->Read(L"never-written", untouched));
    EXPECT_EQ(untouched, 42);
}

TEST_F(Serializer, ReadingAcceptsTheBoolWordsAndPassesOnConversionErrors) {
    writeFile(prefsPath(), prefsDocument({{"on", "true"}, {"off", "false"}, {"bad", "yes"}}));
    DataSourceSerializer* s = DataSourceSerializer::Instance(L"");
    EXPECT_EQ(s->loadStatus(), DataSourceSerializer::LoadStatus::Loaded);
    bool on = false, off = true, bad = true;
    EXPECT_TRUE(s->Read(L"on", on));
    EXPECT_TRUE(s->Read(L"off", off));
    EXPECT_TRUE(on);
    EXPECT_FALSE(off);
    EXPECT_THROW(s->Read(L"bad", bad), QzvPref::Detail::BadConversion);
    EXPECT_TRUE(bad);
}

TEST_F(Serializer, NewFileIsWrittenWholeAtShutDown) {
    DataSourceSerializer::Instance(L"")->Write<unsigned long>(L"big", 5000000000ul);
    EXPECT_FALSE(exists(prefsPath())); // nothing reaches the disk before
    DataSourceSerializer::FinalizeInstances();
    const std::string text = readFile(prefsPath());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<preferences>"), std::string::npos) << text;
    EXPECT_NE(text.find("<datasource name=\"big\">5000000000</datasource>"), std::string::npos)
        << text;
    // Written through a temporary file that did not stay behind.
    EXPECT_EQ(folderEntries(mFolder + "/Orvella"), std::vector<std::string>{"UserPrefs.xml"});

    // The next run reads it back.
    unsigned long big = 0;
    EXPECT_TRUE(DataSourceSerializer::Instance(L"")->Read(L"big", big));
    EXPECT_EQ(big, 5000000000ul);
}

TEST_F(Serializer, OtherContentOfALoadedFileIsKept) {
    writeFile(prefsPath(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<settings version=\"3\"><note>keep me</note>"
                           "<datasource name=\"a\" extra=\"x\">1</datasource>"
                           "<datasource name=\"a\">2</datasource></settings>");
    DataSourceSerializer* s = DataSourceSerializer::Instance(L"");
    s->Write<int>(L"a", 7);
    s->Write<int>(L"b", 8);
    ASSERT_TRUE(s->Flush());
    const std::string text = readFile(prefsPath());
    EXPECT_NE(text.find("<settings version=\"3\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<note>keep me</note>"), std::string::npos) << text;
    // The first entry of a name is rewritten; the duplicate stays.
    EXPECT_NE(text.find("<datasource extra=\"x\" name=\"a\">7</datasource>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<datasource name=\"a\">2</datasource>"), std::string::npos) << text;
    EXPECT_LT(text.find("name=\"a\">2<"), text.find("name=\"b\">8<")) << text;
}

TEST_F(Serializer, DamagedFilesAreKeptAsideNeverOverwritten) {
    const std::string truncated =
        "<?xml version=\"1.0\"?>\n<preferences><datasource name=\"a\">1</da";
    const std::string garbage = "not xml at all \x01\x02";
    for (const std::string& damaged : {truncated, garbage}) {
        writeFile(prefsPath(), damaged);
        DataSourceSerializer* s = DataSourceSerializer::Instance(L"");
        EXPECT_EQ(s->loadStatus(), DataSourceSerializer::LoadStatus::Damaged);
        EXPECT_EQ(s->document().root->name, "preferences");
        EXPECT_TRUE(s->document().root->children.empty());
        int value = 99;
        EXPECT_FALSE(s->Read(L"a", value)); // defaults stay
        EXPECT_EQ(value, 99);
        s->Write<int>(L"a", 3);
        DataSourceSerializer::FinalizeInstances();
        EXPECT_NE(readFile(prefsPath()).find("<datasource name=\"a\">3</datasource>"),
                  std::string::npos);
    }
    // Both damaged files survive, under names of their own.
    EXPECT_EQ(readFile(prefsPath() + ".damaged"), truncated);
    EXPECT_EQ(readFile(prefsPath() + ".damaged-2"), garbage);
}

TEST_F(Serializer, AFileThatCanBeNeitherReadNorMovedIsLeftAlone) {
    // A folder where the file should be: not loadable, not a file to move.
    Platform::Linux::MakeFolders(prefsPath(), 0700);
    DataSourceSerializer* s = DataSourceSerializer::Instance(L"");
    EXPECT_EQ(s->loadStatus(), DataSourceSerializer::LoadStatus::Unsafe);
    s->Write<int>(L"a", 1);
    EXPECT_FALSE(s->Flush());
    DataSourceSerializer::FinalizeInstances();
    struct stat info;
    ASSERT_EQ(::stat(prefsPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(Serializer, FlushReportsAFailedWrite) {
    DataSourceSerializer* s =
        DataSourceSerializer::InstanceWinFullPath(utf8_to_w(mFolder + "/no/such/folder/P.xml"));
    EXPECT_EQ(s->loadStatus(), DataSourceSerializer::LoadStatus::Missing);
    s->Write<int>(L"a", 1);
    EXPECT_FALSE(s->Flush());
    EXPECT_FALSE(DataSourceSerializer::FlushAll());
}

TEST_F(Serializer, ARunEndingWithoutTheShutDownPassStillWritesItsFiles) {
    EXPECT_EXIT(
        {
            DataSourceSerializer::Instance(L"")->Write<int>(L"written-at-exit", 12);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(readFile(prefsPath()).find("<datasource name=\"written-at-exit\">12</datasource>"),
              std::string::npos);
}

class CountingValidation : public Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{}; }
    void adjustRectForScrollBars(Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    bool validateUserPrefs() override {
        ++asked;
        return answer;
    }
    int asked = 0;
    bool answer = false;
};

TEST_F(Serializer, ValidateKeepsOnlyATrueAnswer) {
    CountingValidation services;
    orvella_test::ScopedSlot<Framework::AppServicesSlot> restoreServices(&services);
    EXPECT_FALSE(DataSourceSerializer::Validate());
    EXPECT_FALSE(DataSourceSerializer::Validate());
    EXPECT_EQ(services.asked, 2);
    services.answer = true;
    EXPECT_TRUE(DataSourceSerializer::Validate());
    services.answer = false;
    EXPECT_TRUE(DataSourceSerializer::Validate());
    EXPECT_EQ(services.asked, 3);
}

std::vector<int> gActivated;
struct FirstInitializer : GeneralInitializer {
    void OnInitialize() const override { gActivated.push_back(1); }
};
struct SecondInitializer : GeneralInitializer {
    void OnInitialize() const override { gActivated.push_back(2); }
};
struct MadeOnce {
    MadeOnce() { gActivated.push_back(3); }
};

TEST(GeneralInitializer, ActivateCallsEachInRegistrationOrder) {
    gActivated.clear();
    {
        FirstInitializer first;
        SecondInitializer second;
        FireUpOnes<MadeOnce> fireUp;
        GeneralInitializer::Activate();
        EXPECT_EQ(gActivated, (std::vector<int>{1, 2, 3}));
        GeneralInitializer::Activate();
        EXPECT_EQ(gActivated.size(), 6u);
    }
    // Initializers that are gone are not called.
    gActivated.clear();
    GeneralInitializer::Activate();
    EXPECT_TRUE(gActivated.empty());
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
