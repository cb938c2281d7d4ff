// The scripts panel: its sources and its list handler.
#include "palettes/script_palette.h"

#include "content/types/script_icons.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

namespace DB = DataBinding;

ScriptPalette::ScriptPalette()
    : LibraryListHelper("script-list"),
      mSelectedId("selected-script-id", std::wstring(), false),
      mList(&mirror()),
      mListHandler(std::string(), this, &ScriptPalette::onPropertyChanged),
      mRendered("current-script-rendered", nullptr, false),
      mName("current-script-name", std::wstring(), false) {
    mList->PropertyChanged()->registerForEvent(&mListHandler);
}

void ScriptPalette::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    connectToCollection();
    Content::LibraryItem* item = selectedOfCurrentLibrary();
    if (!item) return;
    // Nothing of the panel listens to the id: publishing it is all.
    mSelectedId.setValue(item->GetUniqueId(), nullptr);
}

void ScriptPalette::onPropertyChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* script = newlySelected<Content::Script>(sender, arguments);
    if (!script) return;
    unsigned long size = 0;
    const unsigned char* icon = script->GetIcon(size);
    // No bytes: one white pixel; bytes that do not decode: an empty picture.
    mPreview.fromJpegEncodedBuffer(icon && size > 0 ? icon : nullptr, icon ? size : 0);
    mRendered.setValue(&mPreview, nullptr);
    // The picture's address never changes: every new picture is announced.
    mRendered.notify(nullptr);
    mName.setValue(script->GetDisplayName(), nullptr);
}

namespace {

// The main window's document through its thumbnail cache.
class DocumentPictures : public Content::IScriptPictureHost {
public:
    bool documentThumbnail(Platform::ImageBuffer& image, int size) override {
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (!document || !document->thumbnails || size <= 0) return false;
        const Platform::ImageBuffer* thumbnail = document->thumbnails->Get(document, short(size));
        if (!thumbnail || !thumbnail->pixels) return false;
        image = *thumbnail;
        return image.pixels != nullptr;
    }
};

DocumentPictures& Pictures() {
    static DocumentPictures pictures;
    return pictures;
}

} // namespace

void InstallScriptPictures() { Registered<Content::IScriptPictureHost>::set(&Pictures()); }

void RemoveScriptPictures() {
    if (Registered<Content::IScriptPictureHost>::isRegistered() &&
        &Registered<Content::IScriptPictureHost>::get() == &Pictures())
        Registered<Content::IScriptPictureHost>::set(nullptr);
}

} // namespace Zantiq::Orvella::Palettes
