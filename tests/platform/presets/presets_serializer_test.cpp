// Tests of the presets serializer and the preset object list: reading the
// preset lists, applying presets to data sources (also when their listeners
// select presets meanwhile), storing and deleting presets in the unprotected
// lists only, and writing the file without ever losing the old one.
#include "platform/presets/presets_serializer.h"

#include "platform/services/app_services.h"
#include "platform/binding/data_binding_sources.h"
#include "platform/strings/kvo_string.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "platform/strings/string_conversions.h"

#include "support/test_support.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace Zantiq::Orvella;
using Framework::PresetObjectList;
using Framework::PresetsSerializer;
using orvella_test::ScratchFolder;
using Names = std::vector<DataBinding::WString>;

// A data source with a text form; "bad" is a text it cannot convert.
class TextSource : public DataBinding::IDataSourceSerializable {
public:
    TextSource(std::string name, std::wstring value)
        : mName(std::move(name)), value(std::move(value)) {}
    void registerForChangeNotifications(DataBinding::IDataListener*, bool) override {}
    void unregisterForChangeNotifications(DataBinding::IDataListener*) override {}
    void registerForHasChangedNotifications(DataBinding::IDataListener*, bool) override {}
    void notify(const DataBinding::IDataListener*) const override {}
    std::string getName() const override { return mName; }
    void initialize() override {}
    void finalize() override {}
    void toString(std::wstring& text) override { text = value; }
    void fromString(const std::wstring& text) override {
        if (text == L"bad") throw QzvPref::Detail::BadConversion();
        value = text;
        ++sets;
        if (onSet) onSet();
    }
    bool isSerializable() const override { return true; }

    std::string mName;
    std::wstring value;
    int sets = 0;
    std::function<void()> onSet; // stands for the source's listeners
};

// A registered data source without a text form.
class PlainSource : public DataBinding::INamedDataSource {
public:
    void registerForChangeNotifications(DataBinding::IDataListener*, bool) override {}
    void unregisterForChangeNotifications(DataBinding::IDataListener*) override {}
    void registerForHasChangedNotifications(DataBinding::IDataListener*, bool) override {}
    void notify(const DataBinding::IDataListener*) const override {}
    std::string getName() const override { return "guide-plain"; }
    void initialize() override {}
    void finalize() override {}
};

class TestServices : public Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return {}; }
    void adjustRectForScrollBars(Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    std::wstring getUserPresetsPath() override { return utf8_to_w(presets); }
    DataBinding::IDataSource* findDataSource(const std::string& name, bool) override {
        const auto found = sources.find(name);
        return found == sources.end() ? nullptr : found->second;
    }
    std::string presets;
    std::map<std::string, DataBinding::IDataSource*> sources;
};

const char* const kGuides = R"(<?xml version="1.0" encoding="utf-8"?>
<presets ID="Guides">
	<preset-format protected="true">
		<datasource name="guide-a" />
		<datasource name="guide-b" />
	</preset-format>
	<preset-format>
		<datasource name="guide-unregistered" />
		<datasource name="guide-plain" />
		<datasource name="guide-c" />
	</preset-format>
	<preset-list name="Factory" protected="true">
		<preset name="One-Point" default="true">
			<datasource name="guide-a">1</datasource>
			<datasource name="guide-b">10</datasource>
			<datasource name="guide-c">one</datasource>
		</preset>
		<preset name="Two-Point">
			<datasource name="guide-a">2</datasource>
		</preset>
	</preset-list>
	<preset-list protected="yes">
		<preset name="Mine" default="true">
			<datasource name="guide-a">7</datasource>
			<datasource name="guide-old">kept</datasource>
		</preset>
	</preset-list>
	<preset-list protected="true">
		<preset name="Mine">
			<datasource name="guide-a">99</datasource>
		</preset>
	</preset-list>
	<preset-list>
		<preset name="Mine">
			<datasource name="guide-a">8</datasource>
		</preset>
	</preset-list>
</presets>
)";

class Presets : public ::testing::Test {
protected:
    void SetUp() override {
        services.presets = presetsFolder.path();
        for (TextSource* s : {&a, &b, &c})
            services.sources[s->mName] = s;
        services.sources["guide-plain"] = &plain;
        Framework::AppServicesSlot::set(&services);
        file = presetsFolder.write("Guides.xml", kGuides);
    }
    void TearDown() override {
        PresetsSerializer::FinalizeInstances();
        PresetObjectList::finalizeInstances();
        Framework::AppServicesSlot::set(nullptr);
    }
    std::wstring values() const { return a.value + L"," + b.value + L"," + c.value; }
    // The file as the tree model reads it back.
    std::string onDisk() const { return ScratchFolder::read(file); }

    ScratchFolder presetsFolder;
    TestServices services;
    TextSource a{"guide-a", L"0"}, b{"guide-b", L"0"}, c{"guide-c", L"0"};
    PlainSource plain;
    std::string file;
};

TEST_F(Presets, InstancesByName) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    EXPECT_EQ(PresetsSerializer::Instance("Guides"), guides);
    EXPECT_EQ(guides->fileName(), utf8_to_w(file));
    EXPECT_EQ(guides->id(), "Guides");
    EXPECT_FALSE(guides->inUse());
    EXPECT_EQ(PresetObjectList::instance("Guides"), PresetObjectList::instance("Guides"));

    // A file that is not in the presets folder is still looked for there
    // (never in the working folder); without a document nothing is found and
    // nothing is written.
    PresetsSerializer* elsewhere = PresetsSerializer::Instance("Orvella-No-Such-Presets");
    EXPECT_EQ(elsewhere->fileName(), utf8_to_w(presetsFolder / "Orvella-No-Such-Presets.xml"));
    Names names{L"stale"};
    elsewhere->GetPresetListNames(&names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(elsewhere->getDefault(), L"");
    EXPECT_FALSE(elsewhere->SelectNamedPreset(L"Mine"));
    EXPECT_FALSE(elsewhere->DeleteNamedPreset(L"Mine"));
    EXPECT_FALSE(elsewhere->AddPresetDataSourceName("x"));
    elsewhere->AddNamedPreset(L"New");
    EXPECT_EQ(elsewhere->currentPreset(), L"New");
    PresetsSerializer::FinalizeInstances();
    EXPECT_FALSE(std::filesystem::exists("Orvella-No-Such-Presets.xml"));
    EXPECT_FALSE(std::filesystem::exists(presetsFolder / "Orvella-No-Such-Presets.xml"));
}

// Preset names, and the ID of a presets file, are plain names inside the
// presets folder. Anything that could lead elsewhere is refused and reported.
TEST_F(Presets, NamesThatLeaveThePresetsFolderAreRefused) {
    for (const char* name : {"/tmp/Guides", "../Guides", "sub/Guides", "..", ".", "", "Guides/"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PresetsSerializer::Instance(name), nullptr) << name;
        const std::string report = ::testing::internal::GetCapturedStderr();
#ifndef NDEBUG
        if (*name) {
            EXPECT_NE(report.find("refused"), std::string::npos) << name;
        }
#endif
        EXPECT_TRUE(PresetObjectList::instance(name)->getPresetNames().empty()) << name;
    }
    // No presets folder: nothing to be inside of.
    services.presets.clear();
    EXPECT_EQ(PresetsSerializer::Instance("Guides"), nullptr);
}

// A presets file whose ID points outside the presets folder (absolute, up the
// tree, or a file of the working folder) neither reads nor rewrites the file
// there: its presets apply to no data source.
TEST_F(Presets, AnIdFromTheFileStaysInsideThePresetsFolder) {
    ScratchFolder outside;
    const std::string stolen = R"(<presets ID="Other"><preset-format><datasource name="guide-a" />
</preset-format></presets>)";
    outside.write("Other.xml", stolen);
    outside.write("presets/keep.txt", "");
    const std::string nested = outside / "presets";
    services.presets = nested;
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(outside.path());
    const std::string ids[] = {outside / "Other", "../Other", "Other"};
    for (const std::string& id : ids) {
        outside.write("presets/Guides.xml",
                      "<presets ID=\"" + id + R"("><preset-list><preset name="P">
<datasource name="guide-a">5</datasource></preset></preset-list></presets>)");
        ::testing::internal::CaptureStderr();
        PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
        const std::string report = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(guides, nullptr);
        EXPECT_EQ(guides->id(), id == "Other" ? "Other" : "") << id;
#ifndef NDEBUG
        if (id != "Other") {
            EXPECT_NE(report.find("refused"), std::string::npos) << id;
        }
#endif
        a.value = L"0";
        EXPECT_TRUE(guides->SelectNamedPreset(L"P"));
        guides->AddNamedPreset(L"Q");
        EXPECT_EQ(a.value, L"0") << id;
        PresetsSerializer::FinalizeInstances();
        PresetObjectList::finalizeInstances();
        EXPECT_EQ(ScratchFolder::read(outside / "Other.xml"), stolen) << id;
        EXPECT_FALSE(std::filesystem::exists(nested + "/Other.xml")) << id;
    }
    std::filesystem::current_path(oldCwd);
}

TEST_F(Presets, NameLists) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    Names names{L"stale"};
    guides->GetPresetListNames(&names);
    EXPECT_EQ(names, (Names{L"One-Point", L"Two-Point", L"Mine", L"Mine", L"Mine"}));
    guides->GetProtectedPresetListNames(&names);
    EXPECT_EQ(names, (Names{L"One-Point", L"Two-Point", L"Mine"}));
    std::vector<std::string> sources{"stale"};
    guides->GetPresetDataSourceNames(&sources);
    EXPECT_EQ(sources, (std::vector<std::string>{"guide-a", "guide-b", "guide-unregistered",
                                                 "guide-plain", "guide-c"}));
    EXPECT_EQ(PresetObjectList::instance("Guides")->getPresetNames(), sources);
    guides->GetPresetListNames(nullptr);
    guides->GetProtectedPresetListNames(nullptr);
    guides->GetPresetDataSourceNames(nullptr);
    // The first preset marked default in document order.
    EXPECT_EQ(guides->getDefault(), L"One-Point");
}

TEST_F(Presets, SourcesOfTheObjectList) {
    const auto sources = PresetObjectList::instance("Guides")->getPresetSources();
    ASSERT_EQ(sources.size(), 5u);
    EXPECT_EQ(sources[0], &a);
    EXPECT_EQ(sources[1], &b);
    EXPECT_EQ(sources[2], nullptr); // not registered
    EXPECT_EQ(sources[3], nullptr); // no text form
    EXPECT_EQ(sources[4], &c);
}

TEST_F(Presets, SelectAppliesStoredValues) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    EXPECT_TRUE(guides->SelectNamedPreset(L"One-Point"));
    EXPECT_EQ(values(), L"1,10,one");
    EXPECT_EQ(guides->currentPreset(), L"One-Point");
    // A source the preset does not mention keeps its value.
    EXPECT_TRUE(guides->SelectNamedPreset(L"Two-Point"));
    EXPECT_EQ(values(), L"2,10,one");
    // The first preset of a name in document order, protected or not.
    EXPECT_TRUE(guides->SelectNamedPreset(L"Mine"));
    EXPECT_EQ(a.value, L"7");
    EXPECT_FALSE(guides->SelectNamedPreset(L"Nope"));
    EXPECT_FALSE(guides->SelectNamedPreset(L""));
    EXPECT_EQ(guides->currentPreset(), L"Mine");
    EXPECT_FALSE(guides->inUse());
}

// A listener that selects another preset while one is being applied does not
// change where the remaining sources are read from.
TEST_F(Presets, NestedSelectionDuringApply) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    int nested = 0;
    a.onSet = [&] {
        if (nested++ == 0) {
            EXPECT_TRUE(guides->SelectNamedPreset(L"Two-Point"));
        }
    };
    EXPECT_TRUE(guides->SelectNamedPreset(L"One-Point"));
    // The nested call set guide-a last; the others still come from One-Point
    // (Two-Point stores neither of them).
    EXPECT_EQ(values(), L"2,10,one");
    EXPECT_EQ(a.sets, 2);
    EXPECT_EQ(guides->currentPreset(), L"One-Point");
}

TEST_F(Presets, BadStoredTextLeavesThroughSelect) {
    presetsFolder.write("Guides.xml",
                        R"(<presets ID="Guides"><preset-format><datasource name="guide-a" />
<datasource name="guide-b" /><datasource name="guide-c" /></preset-format>
<preset-list><preset name="P"><datasource name="guide-a">5</datasource><datasource name="guide-b">bad</datasource>
<datasource name="guide-c">6</datasource></preset></preset-list></presets>)");
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    EXPECT_THROW(guides->SelectNamedPreset(L"P"), QzvPref::Detail::BadConversion);
    EXPECT_EQ(values(), L"5,0,0");
    EXPECT_FALSE(guides->inUse());
    EXPECT_EQ(guides->currentPreset(), L"P");
    EXPECT_THROW(guides->SetDSObjectFromPreset(&b, "guide-b"), QzvPref::Detail::BadConversion);
    EXPECT_FALSE(guides->inUse());
}

TEST_F(Presets, SetOneSourceFromTheCurrentPreset) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    guides->SetDSObjectFromPreset(&a, "guide-a"); // no current preset yet
    EXPECT_EQ(a.value, L"0");
    ASSERT_TRUE(guides->SelectNamedPreset(L"Two-Point"));
    guides->SetDSObjectFromPreset(&b, "guide-a"); // the stored value of another name
    EXPECT_EQ(b.value, L"2");
    guides->SetDSObjectFromPreset(&c, "guide-c"); // not stored in this preset
    EXPECT_EQ(c.value, L"0");
    guides->SetDSObjectFromPreset(&plain, "guide-a"); // no text form
    guides->SetDSObjectFromPreset(nullptr, "guide-a");
}

// Adding updates the first unprotected preset of that name in place: values
// replaced, new sources appended, stale ones kept.
TEST_F(Presets, AddUpdatesInPlaceAndWrites) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    a.value = L"a&<1>";
    b.value = L"\u00E9t\u00E9";
    c.value = L"";
    guides->AddNamedPreset(L"Mine");
    EXPECT_EQ(guides->currentPreset(), L"Mine");

    Platform::XML::Document doc;
    ASSERT_TRUE(doc.load(TKvoStringUTF8(utf8_to_w(file))));
    Platform::XML::Node* mine = doc.root->children.at(3)->children.at(0);
    ASSERT_EQ(mine->attributes["name"], "Mine");
    EXPECT_EQ(mine->attributes["default"], "true");
    const auto names = mine->children.getAll_string("datasource", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"guide-a", "guide-old", "guide-b", "guide-c"}));
    EXPECT_EQ(mine->children.at(0)->value, "a&<1>");
    EXPECT_EQ(mine->children.at(1)->value, "kept");
    EXPECT_EQ(mine->children.at(2)->value, "\xC3\xA9t\xC3\xA9");
    // The protected preset of that name is untouched.
    EXPECT_EQ(doc.root->children.at(4)->children.at(0)->children.at(0)->value, "99");

    a.value = L"0";
    b.value = L"0";
    ASSERT_TRUE(
        guides->SelectNamedPreset(L"Mine")); // the first "Mine" is the one of the "yes" list
    EXPECT_EQ(values(), L"a&<1>,\u00E9t\u00E9,");
}

// A name that exists only in a protected list gets a second preset in the
// first unprotected list; selecting still finds the protected one first.
TEST_F(Presets, AddingAProtectedNameMakesACopy) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    a.value = L"42";
    guides->AddNamedPreset(L"One-Point");
    Names names;
    guides->GetPresetListNames(&names);
    EXPECT_EQ(names, (Names{L"One-Point", L"Two-Point", L"Mine", L"One-Point", L"Mine", L"Mine"}));
    ASSERT_TRUE(guides->SelectNamedPreset(L"One-Point"));
    EXPECT_EQ(a.value, L"1");
}

TEST_F(Presets, AllListsProtectedAcceptNoPreset) {
    const std::string before =
        R"(<presets ID="Guides"><preset-format><datasource name="guide-a" /></preset-format>
<preset-list protected="true"><preset name="P" /></preset-list></presets>)";
    presetsFolder.write("Guides.xml", before);
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    guides->AddNamedPreset(L"New");
    EXPECT_EQ(guides->currentPreset(), L"New");
    EXPECT_EQ(onDisk(), before);
    EXPECT_FALSE(guides->DeleteNamedPreset(L"P"));
    EXPECT_EQ(onDisk(), before);
}

TEST_F(Presets, DeleteFromEveryUnprotectedList) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    ASSERT_TRUE(guides->SelectNamedPreset(L"Mine"));
    EXPECT_TRUE(guides->DeleteNamedPreset(L"Mine"));
    EXPECT_EQ(guides->currentPreset(), L"Mine");
    Names names;
    guides->GetPresetListNames(&names);
    EXPECT_EQ(names, (Names{L"One-Point", L"Two-Point", L"Mine"}));
    EXPECT_EQ(onDisk().find(">7<"), std::string::npos);
    EXPECT_EQ(onDisk().find(">8<"), std::string::npos);
    EXPECT_NE(onDisk().find(">99<"), std::string::npos);

    const std::string written = onDisk();
    EXPECT_FALSE(guides->DeleteNamedPreset(L"One-Point"));
    EXPECT_FALSE(guides->DeleteNamedPreset(L"Mine"));
    EXPECT_EQ(onDisk(), written);
}

TEST_F(Presets, AddDataSourceNames) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    EXPECT_FALSE(guides->AddPresetDataSourceName("guide-a")); // in a protected format
    EXPECT_FALSE(guides->AddPresetDataSourceName("guide-c"));
    EXPECT_TRUE(guides->AddPresetDataSourceName("guide-d"));
    std::vector<std::string> sources;
    guides->GetPresetDataSourceNames(&sources);
    EXPECT_EQ(sources.back(), "guide-d");
    EXPECT_NE(onDisk().find("<datasource name=\"guide-d\" />"), std::string::npos);

    presetsFolder.write("Locked.xml",
                        R"(<presets ID="Locked"><preset-format protected="true" /></presets>)");
    EXPECT_FALSE(PresetsSerializer::Instance("Locked")->AddPresetDataSourceName("guide-d"));
}

// The serializers write their files once more when they are finalized, in
// the fixed layout, keeping the file's permission bits.
TEST_F(Presets, FinalizeWritesTheFixedLayout) {
    ::chmod(file.c_str(), 0640);
    PresetsSerializer::Instance("Guides");
    PresetsSerializer::FinalizeInstances();
    Platform::XML::Document doc;
    ASSERT_TRUE(doc.loadFromMemory(kGuides));
    std::string expected;
    doc.saveToMemory(expected);
    EXPECT_EQ(onDisk(), expected);
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // A new instance reads the file afresh.
    EXPECT_EQ(PresetsSerializer::Instance("Guides")->getDefault(), L"One-Point");
}

// A write that fails half-way leaves the old file whole and no scraps in the
// folder. The file-size limit makes the write fail even for the super-user.
TEST_F(Presets, FailedWriteKeepsTheOldFile) {
    PresetsSerializer* guides = PresetsSerializer::Instance("Guides");
    const std::string before = onDisk();
    a.value = std::wstring(4096, L'x');

    bool added;
    {
        orvella_test::ScopedFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        guides->AddNamedPreset(L"Mine");
        added = guides->AddPresetDataSourceName("guide-e");
    }

    EXPECT_FALSE(added); // added in memory, but not written
    EXPECT_EQ(onDisk(), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(presetsFolder.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Guides.xml"});

    // With room again the next write stores everything.
    PresetsSerializer::FinalizeInstances();
    EXPECT_NE(onDisk().find(std::string(4096, 'x')), std::string::npos);
    EXPECT_NE(onDisk().find("guide-e"), std::string::npos);
}

} // namespace
