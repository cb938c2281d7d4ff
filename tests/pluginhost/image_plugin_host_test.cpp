// The host's objects: the iterator walks the registered plug-ins of the
// kinds asked for, disabled ones included; a plug-in object describes its
// record and gives a format plug-in's file types.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugins/host/image_plugin_host.h"
#include "plugins/host/image_plugin_registry.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// The registry behind image_plugin_list() is shared by the whole program, so it is emptied on both
// sides of each test and no record reaches the next one. The tests put records straight into it,
// without property files, and then look at them only through the host objects.
class ImagePluginHostTest : public ::testing::Test {
protected:
    void SetUp() override { clear_image_plugins(); }
    void TearDown() override { clear_image_plugins(); }
    // The list owns the new record. The plain pointer handed back stays good while more records
    // are added, because a growing list moves its smart pointers and not the records. The category
    // is made from the name, "Blur" giving "Blur things", which lets Walk check the pair. The
    // record's kind is left for the caller to set.
    sPluginInfo* Add(int32_t mask, const std::string& name, bool usable = true) {
        auto& list = image_plugin_list().aPluginInfoArrayBase;
        list.push_back(std::make_unique<sPluginInfo>());
        list.back()->kindMask = mask;
        list.back()->menuName = name;
        list.back()->category = name + " things";
        list.back()->usable = usable;
        return list.back().get();
    }
    static std::vector<std::string> Walk(int mask) {
        TPSPluginHost host;
        std::unique_ptr<TPSPluginIterator> it;
        EXPECT_EQ(host.GetPluginIter(it, mask), 0);
        std::vector<std::string> names;
        std::unique_ptr<TPSPlugin> plugin;
        // First and Next both replace the object in plugin, so it has to be read before the step
        // at the end of the loop.
        for (it->First(plugin); it->More(); it->Next(plugin)) {
            APIPSPluginInfo info;
            EXPECT_EQ(plugin->GetInfo(info), 0);
            // A name and category that fit together show that GetInfo took both from the same
            // record.
            EXPECT_EQ(info.category, info.menuName + " things");
            names.push_back(info.menuName);
        }
        // Running off the end must also reset the caller's pointer, and so must First when no
        // record matches.
        EXPECT_EQ(plugin, nullptr);
        return names;
    }
};

TEST_F(ImagePluginHostTest, TheIteratorVisitsTheKindsAskedForInRegistrationOrder) {
    const int listed = kImageAcquire | kImageExport | kImageFilter;
    EXPECT_TRUE(Walk(listed).empty()) << "an empty list";
    Add(kImageFormatReads | kImageFormatWrites, "Format");
    EXPECT_TRUE(Walk(listed).empty()) << "format plug-ins only";
    Add(kImageFilter, "Blur");
    Add(kImageAcquire, "Scan", false); // disabled after a failed load: still visited
    Add(kImageExport, "Web");
    EXPECT_EQ(Walk(listed), (std::vector<std::string>{"Blur", "Scan", "Web"}));
    // One shared bit is enough for a match: Format has the read and the write bit, the mask only
    // the write bit.
    EXPECT_EQ(Walk(kImageExport | kImageFormatWrites), (std::vector<std::string>{"Format", "Web"}));
    // Next past the end stays there.
    TPSPluginIterator it{uint32_t(kImageFilter)};
    std::unique_ptr<TPSPlugin> plugin;
    it.First(plugin);
    it.Next(plugin);
    // Blur is the only filter, so the first Next already reached the end and this one starts from
    // there.
    it.Next(plugin);
    EXPECT_FALSE(it.More());
    EXPECT_EQ(plugin, nullptr);
}

TEST_F(ImagePluginHostTest, FileTypesComeOnlyFromFormatPlugins) {
    sPluginInfo* format = Add(kImageFormatWrites, "Format");
    format->kind = OIP_KIND_FORMAT;
    format->writeType = OIP_CODE('?', '?', '?', '?');
    format->readExtensionCount = 2;
    format->readExtensions[0] = OIP_CODE('p', 'n', 'g', ' ');
    format->readExtensions[1] = OIP_CODE('j', 'p', 'g', ' ');
    sPluginInfo* filter = Add(kImageFilter, "Filter");
    filter->kind = OIP_KIND_FILTER;
    struct Case {
        sPluginInfo* record;
        int32_t result;
        uint32_t saveType, typeCount, extensionCount;
    } const cases[] = {
        {format, 0, OIP_CODE('p', 'n', 'g', ' '), 0, 2}, // no read type: the first extension
        {filter, kImageHostUnsupported, 7, 7, 7},        // untouched
    };
    for (const Case& c : cases) {
        // The counts and the save type start at 7, a value no format result here has, so an
        // untouched output can be told from one set to 0.
        uint32_t saveType = 7, types[8] = {}, typeCount = 7, extensions[8] = {}, extensionCount = 7;
        EXPECT_EQ(TPSPlugin(c.record).GetFileTypes(saveType, types, typeCount, extensions, extensionCount), c.result);
        EXPECT_EQ(saveType, c.saveType) << c.record->menuName;
        EXPECT_EQ(typeCount, c.typeCount) << c.record->menuName;
        EXPECT_EQ(extensionCount, c.extensionCount) << c.record->menuName;
    }
    // A read type comes before the extensions; a count past the table is cut to it.
    format->readTypeCount = 40;
    format->readTypes[0] = OIP_CODE('P', 'N', 'G', 'f');
    uint32_t saveType = 0, types[8] = {}, typeCount = 0, extensions[8] = {}, extensionCount = 0;
    EXPECT_EQ(TPSPlugin(format).GetFileTypes(saveType, types, typeCount, extensions, extensionCount), 0);
    EXPECT_EQ(saveType, OIP_CODE('P', 'N', 'G', 'f'));
    EXPECT_EQ(typeCount, 8u);
}

} // namespace
