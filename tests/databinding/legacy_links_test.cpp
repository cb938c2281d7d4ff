// Tests of legacy data-source links: a list's selection following a legacy
// small-integer source, the lifetimes of link, legacy source and list, and
// the reading of "legacy.links.xml" by the registry's start-up pass.
#include "list_test_support.h"

#include "databinding/legacy_links.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::ListTest;

class LegacyLinking : public ListTest {
protected:
    // A list of five items, nothing selected.
    std::unique_ptr<ListDataSource<short>> makeList(const std::string& name) {
        auto list = std::make_unique<ListDataSource<short>>(name, short(0), false);
        for (short key = 0; key < 5; ++key)
            list->addBack(key, L"item " + std::to_wstring(key));
        list->setSelectedIndex(NoSelection);
        return list;
    }
    std::string linksPath() const { return mFolder + "/Orvella/data-sources/legacy.links.xml"; }
    void writeLinks(const std::string& body) {
        writeFile(linksPath(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body);
    }
};

TEST_F(LegacyLinking, TheListFollowsTheLegacyValueOneWay) {
    DataSource<short> legacy("legacy-grain", 2, false);
    auto list = makeList("grain-list");
    auto link = createLegacyLinker(L"grain-list", L"legacy-grain");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->bindingCount(), 1u);
    EXPECT_EQ(list->getSelectedIndex(), NoSelection); // not applied when made

    legacy = short(3);
    EXPECT_EQ(list->getSelectedIndex(), 3u);
    legacy = short(-1);
    EXPECT_EQ(list->getSelectedIndex(), NoSelection);
    legacy = short(7); // beyond the last item
    EXPECT_EQ(list->getSelectedIndex(), NoSelection);
    legacy = short(1);
    list->setSelectedIndex(4);
    EXPECT_EQ(legacy.getValue(), 1); // never written back
    legacy = short(1); // unchanged: not told, nothing reselected
    EXPECT_EQ(list->getSelectedIndex(), 4u);
}

TEST_F(LegacyLinking, ALinkMadeBeforeItsListActsOnceTheListExists) {
    DataSource<short> legacy("legacy-grain", 0, false);
    auto link = createLegacyLinker(L"grain-list", L"legacy-grain");
    legacy = short(2); // no list: nothing happens
    auto list = makeList("grain-list");
    legacy = short(4);
    EXPECT_EQ(list->getSelectedIndex(), 4u);
    list.reset(); // the list goes: the link does nothing again
    legacy = short(1);
}

TEST_F(LegacyLinking, UnknownOrMismatchedSourcesMakeTheLinkDoNothing) {
    auto list = makeList("grain-list");
    auto unknown = createLegacyLinker(L"grain-list", L"no-such-source");
    EXPECT_EQ(unknown->bindingCount(), 0u);

    DataSource<int> wide("legacy-int", 0, false);
    auto wrongType = createLegacyLinker(L"grain-list", L"legacy-int");
    wide = 2;
    EXPECT_EQ(list->getSelectedIndex(), NoSelection);

    DataSource<short> legacy("legacy-grain", 0, false);
    DataSource<short> notAList("plain", 0, false);
    auto toPlain = createLegacyLinker(L"plain", L"legacy-grain");
    legacy = short(2);
    EXPECT_EQ(notAList.getValue(), 0);

    ClearableReflectBindings bindings;
    LegacyDataSourceLinker owner;
    EXPECT_FALSE(bindings.bind<LegacyDataSourceLinker>(
        nullptr, &owner, &LegacyDataSourceLinker::onLegacyChanged, false));
    EXPECT_EQ(bindings.bindingCount(), 0u);
}

TEST_F(LegacyLinking, LinkAndLegacySourceMayGoInEitherOrder) {
    auto list = makeList("grain-list");
    auto legacy = std::make_unique<DataSource<short>>("legacy-grain", 0, false);
    auto first = createLegacyLinker(L"grain-list", L"legacy-grain");
    first.reset(); // the link goes first: the source no longer calls it
    *legacy = short(2);
    EXPECT_EQ(list->getSelectedIndex(), NoSelection);

    auto second = createLegacyLinker(L"grain-list", L"legacy-grain");
    legacy.reset(); // the source goes first: the link lets go of it
    second->initialize(); // finds nothing now
    EXPECT_EQ(second->bindingCount(), 0u);
    second.reset();

    // Linking anew never leaves two bindings.
    DataSource<short> again("legacy-grain", 0, false);
    auto third = createLegacyLinker(L"grain-list", L"legacy-grain");
    third->initialize();
    third->legacy_link(L"grain-list", L"legacy-grain");
    EXPECT_EQ(third->bindingCount(), 1u);
    third->reset();
    EXPECT_EQ(third->bindingCount(), 0u);
    EXPECT_TRUE(third->legacyName().empty());
}

TEST_F(LegacyLinking, TheLinkFileMakesOneLinkerPerLinkElementInOrder) {
    writeLinks("<links>"
               "<legacy-data-source-link legacy=\"legacy-a\" data-source=\"list-a\"/>"
               "<comment>ignored</comment>"
               "<legacy-data-source-link legacy=\"legacy-b\" data-source=\"list-b\" extra=\"x\"/>"
               "<legacy-data-source-link data-source=\"list-c\"/>"
               "</links>");
    LegacyLinks::FileStatus status = LegacyLinks::FileStatus::kMissing;
    const auto links = LegacyLinks::load(LegacyLinks::path(), status);
    EXPECT_EQ(status, LegacyLinks::FileStatus::kRead);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0]->legacyName(), L"legacy-a");
    EXPECT_EQ(links[1]->dataSourceName(), L"list-b");
    EXPECT_EQ(links[2]->legacyName(), L"");
    EXPECT_EQ(links[2]->dataSourceName(), L"list-c");
}

TEST_F(LegacyLinking, TheStartUpPassLinksFromTheFileAndSharedLegacySourcesReachEveryList) {
    writeLinks("<links>"
               "<legacy-data-source-link legacy=\"legacy-grain\" data-source=\"list-a\"/>"
               "<legacy-data-source-link legacy=\"legacy-grain\" data-source=\"list-b\"/>"
               "</links>");
    DataSource<short> legacy("legacy-grain", 0, false);
    auto a = makeList("list-a");
    auto b = makeList("list-b");
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(LegacyLinks::lastStatus(), LegacyLinks::FileStatus::kRead);
    legacy = short(2);
    EXPECT_EQ(a->getSelectedIndex(), 2u);
    EXPECT_EQ(b->getSelectedIndex(), 2u);
}

TEST_F(LegacyLinking, AMissingOrMalformedFileMakesNoLinkAndIsReported) {
    DataSource<short> legacy("legacy-grain", 0, false);
    auto list = makeList("list-a");
    LegacyLinks::FileStatus status = LegacyLinks::FileStatus::kRead;

    // No "data-sources" folder at all: not even a file at the root is tried.
    EXPECT_EQ(LegacyLinks::path(), "");
    EXPECT_TRUE(LegacyLinks::load(LegacyLinks::path(), status).empty());
    EXPECT_EQ(status, LegacyLinks::FileStatus::kNoFolder);

    writeFile(mFolder + "/Orvella/data-sources/other.xml", "<list/>");
    EXPECT_TRUE(LegacyLinks::load(LegacyLinks::path(), status).empty());
    EXPECT_EQ(status, LegacyLinks::FileStatus::kMissing);

    writeLinks("<links><legacy-data-source-link legacy=\"legacy-grain\" data-source=\"list-a\">");
    EXPECT_TRUE(LegacyLinks::load(LegacyLinks::path(), status).empty());
    EXPECT_EQ(status, LegacyLinks::FileStatus::kMalformed);

    writeLinks("<links/>");
    EXPECT_TRUE(LegacyLinks::load(LegacyLinks::path(), status).empty());
    EXPECT_EQ(status, LegacyLinks::FileStatus::kNoLinks);

    // The start-up pass goes on without links.
    writeLinks("<links><legacy-data-source-link legacy=\"legacy-grain\"");
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(LegacyLinks::lastStatus(), LegacyLinks::FileStatus::kMalformed);
    list->setSelectedIndex(NoSelection); // initializing selected the default item
    legacy = short(3);
    EXPECT_EQ(list->getSelectedIndex(), NoSelection);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
