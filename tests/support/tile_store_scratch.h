// A fresh tile store for one test, as start-up leaves it (its tile budget
// computed), with its swap file and data folder in a private scratch folder
// that XDG_CACHE_HOME and XDG_DATA_HOME point into. Fixtures call start() in
// SetUp and end() in TearDown once their documents are gone; the scratch
// folder goes with the object. The alert log's path, kept once found, is
// forgotten whenever the data folder changes, so that an alert logs into the
// current test's folder and never makes a removed one again.
#pragma once

#include "picture/display_scratch.h"
#include "resources/alerts.h"
#include "rip/tile_manager.h"
#include "support/test_support.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvella_test {

class TileStoreScratch {
public:
    void start() {
        Zantiq::Orvella::RIP::ITileManager::finalize();
        mFolder.emplace();
        std::filesystem::create_directory(root() + "/cache");
        std::filesystem::create_directory(root() + "/data");
        mCache = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", root() + "/cache");
        mData = std::make_unique<ScopedEnv>("XDG_DATA_HOME", root() + "/data");
        ResetAlertLogPathName();
        Zantiq::Orvella::RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    }
    void end() {
        Zantiq::Orvella::Picture::display_scratch::release_all();
        Zantiq::Orvella::RIP::ITileManager::finalize();
        mData.reset();
        ResetAlertLogPathName();
        mCache.reset();
        mFolder.reset();
    }
    const std::string& root() const { return mFolder->path(); }

private:
    std::optional<ScratchFolder> mFolder;
    std::unique_ptr<ScopedEnv> mCache, mData;
};

} // namespace orvella_test
