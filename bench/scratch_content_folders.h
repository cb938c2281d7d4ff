// The content folders on a scratch tree (its "app/", "app/Resources/" and
// "data/" folders) and a brush library host of a benchmark's own, for as long
// as this object lives. The content folders, host and brush library there were
// before (a program an earlier benchmark started has its own) come back when
// it goes, after the libraries the benchmark opened are closed: otherwise every
// later benchmark would find the scratch tree, gone at exit, in their place.
#pragma once

#include <string>

#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/library_opening.h"
#include "content/content_folders.h"
#include "platform/core/registered.h"
#include "platform/strings/string_conversions.h"

class ScratchContentFolders {
public:
    ScratchContentFolders(const std::string& base, Zantiq::Orvella::BrushLib::IBrushLibraryHost& host)
        : mKeptFolders(*Zantiq::Orvella::Content::ContentsManager::GetInstance()),
          mKeptLibrary(Zantiq::Orvella::BrushLib::GetCurrentBrushLibraryName()) {
        namespace Content = Zantiq::Orvella::Content;
        mKeptHost = Registered<Zantiq::Orvella::BrushLib::IBrushLibraryHost>::set(&host);
        const Content::ContentRoots roots{utf8_to_w(base + "/app/"), utf8_to_w(base + "/app/Resources/"),
                                          utf8_to_w(base + "/data/")};
        mReady = Content::ContentsManager::GetInstance()->Initialize(roots, Content::kResetNone) == 0;
    }
    ~ScratchContentFolders() {
        namespace BrushLib = Zantiq::Orvella::BrushLib;
        BrushLib::close_brush_libraries();
        Zantiq::Orvella::Brush::dispose_brush(
            Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
        *Zantiq::Orvella::Content::ContentsManager::GetInstance() = mKeptFolders;
        Registered<BrushLib::IBrushLibraryHost>::set(mKeptHost);
        if (!mKeptLibrary.empty()) (void)BrushLib::open_brush_library(mKeptLibrary, false);
    }
    ScratchContentFolders(const ScratchContentFolders&) = delete;
    ScratchContentFolders& operator=(const ScratchContentFolders&) = delete;

    // Whether the content folders are on the scratch tree.
    bool ready() const { return mReady; }

private:
    const Zantiq::Orvella::Content::ContentsManager mKeptFolders;
    const std::wstring mKeptLibrary;
    Zantiq::Orvella::BrushLib::IBrushLibraryHost* mKeptHost = nullptr;
    bool mReady = false;
};
