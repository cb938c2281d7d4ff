// Content libraries on disk for the content panels' tests: a program folder
// and a workspace of their own, papers, flow maps and nozzles written into
// library folders and opened as the program opens them, the recorder and the
// reporter of the content libraries caught, and every panel and library shut
// down when the test ends.
#pragma once

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source_registry.h"
#include "palettes/flowmap_palette.h"
#include "palettes/nozzle_palette.h"
#include "palettes/paper_palette.h"
#include "platform/image/image_buffer.h"
#include "platform/services/app_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace panel_test {

namespace Orvella = Zantiq::Orvella;
namespace Content = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

inline std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The named source of that type, or null.
template <class T> DB::TypedDataSource<T>* Named(const std::string& name) {
    return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(name, false));
}

// Counts the notices of one source while it lives.
class Heard : public DB::IDataListener {
public:
    explicit Heard(const std::string& name) {
        if (DB::IDataSource* source = DB::DataSourceRegistry::instance()->find(name, false))
            source->registerForChangeNotifications(this, false);
    }
    void onSourceChanged(const DB::IDataSource*) override { ++times; }
    int times = 0;
};

// What the libraries record, as parameter number and value.
struct Recorded : Content::IPaperRecorder {
    void recordLong(int16_t parameter, int32_t value) override { values.push_back({parameter, value}); }
    void recordShort(int16_t parameter, int16_t value) override { values.push_back({parameter, value}); }
    std::vector<std::pair<int, int32_t>> values;
};

struct Reports : Content::IContentReporter {
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// The application services with some features of the edition on.
struct Features : Orvella::Framework::ICombinedServices {
    bool FeatureEnabled(const std::string& name) override { return on.count(name) != 0; }
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 1080, 1920}; }
    void adjustRectForScrollBars(Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    std::set<std::string> on;
};

// A grain item of width x height bytes, every byte `value`, saved into the
// library folder's store.
template <class Item>
void WriteGrain(const std::wstring& folder, const wchar_t* key, int value, int width = 4, int height = 4,
                const std::wstring& store = L"Default.paper") {
    Item item(key);
    const std::vector<unsigned char> grain(std::size_t(width) * std::size_t(height), (unsigned char)value);
    ASSERT_TRUE(item.AssignGrain(grain.data(), width, height));
    item.Save(folder, store);
}

// JPEG bytes of a w x h picture of one colour.
inline std::vector<unsigned char> JpegOf(unsigned long w, unsigned long h) {
    Orvella::Platform::ImageBuffer picture;
    picture.makeSolidPicture(w, h, 0xFF336699u);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (!picture.saveToJPG(&bytes, &length)) return {};
    std::vector<unsigned char> out(bytes, bytes + length);
    delete[] bytes;
    return out;
}

// A nozzle with its picture size fields (none when empty) and icon bytes.
struct NozzleRow {
    const wchar_t* key;
    const char* cols;
    const char* rows;
    std::vector<unsigned char> icon;
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Content::ContentRoots roots{Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                    Wide(scratch.folder("data") + "/")};
        ASSERT_EQ(manager.Initialize(roots, Content::kResetNone), 0);
    }
    void TearDown() override {
        Orvella::Palettes::PaperPalette::Finalize();
        Orvella::Palettes::FlowmapPalette::Finalize();
        Orvella::Palettes::NozzlePalette::Finalize();
        Content::PaperLibrary::Finalize();
        Content::FlowMapLibrary::Finalize();
        Content::NozzleLibrary::Finalize();
    }

    std::wstring ProgramFolder(const std::string& type, const std::string& library) {
        return Wide(scratch.folder("app/Resources/" + type + "/" + library) + "/");
    }
    void WritePapers(const std::string& library, std::initializer_list<std::pair<const wchar_t*, int>> papers) {
        for (auto [key, value] : papers) WriteGrain<Content::Paper>(ProgramFolder("Papers", library), key, value);
    }
    void WriteFlowMaps(const std::string& library, std::initializer_list<std::pair<const wchar_t*, int>> maps) {
        for (auto [key, value] : maps)
            WriteGrain<Content::FlowMap>(ProgramFolder("Flow Maps", library), key, value, 4, 4, L"Default.flowmap");
    }
    void WriteNozzles(const std::string& library, const std::vector<NozzleRow>& nozzles) {
        for (const NozzleRow& row : nozzles) {
            Content::NozzleLibrary::Item nozzle(row.key);
            const auto number = [](const char* text) { return short(text ? std::atoi(text) : 0); };
            nozzle.SetAttributes(0, 0, 0, number(row.rows), number(row.cols), 0, 0, 0, 0, 0, 0);
            if (!row.icon.empty()) nozzle.SetIcon(row.icon.data(), (unsigned long)row.icon.size());
            const unsigned char data[4] = {1, 2, 3, 4};
            nozzle.SetData(data, 4);
            nozzle.Save(ProgramFolder("Nozzles", library), L"Default.nozzle");
        }
    }

    ScratchFolder scratch{"orvella-panels-"};
    Content::ContentsManager manager;
    orvella_test::ScopedLoan<Content::ContentPart<Content::ContentsManager>> managerSlot{
        Content::ContentOfProgram().folders, &manager};
    Recorded recorded;
    ScopedSlot<Registered<Content::IPaperRecorder>> recorderSlot{&recorded};
    Reports reports;
    ScopedSlot<Registered<Content::IContentReporter>> reporterSlot{&reports};
};

} // namespace panel_test
