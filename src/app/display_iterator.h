// Steps the display through every combination of a folder of test documents,
// four rotation angles and seventeen zoom levels, one combination per step,
// for display regression checks: the zoom changes fastest, then the angle,
// then the document.
#pragma once

#include "platform/strings/kvo_string.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::App {

class ItemIterator {
public:
    virtual ~ItemIterator() = default;
    virtual void Reset() = 0;
    virtual void Next() = 0;
    virtual bool AtEnd() = 0;
};

class DisplayIterator : public ItemIterator {
public:
    // The native documents (".rif", any letter case) of the folder, in the
    // order the folder lists them; none for an empty or missing folder.
    explicit DisplayIterator(const TKvoStringUTF8& folder = TKvoStringUTF8());

    void Reset() override;
    void Next() override;
    bool AtEnd() override { return mDocumentIndex >= mDocumentCount; }

    const TKvoStringUTF8& GetDisplayFilesFolder() const { return mFolder; }
    // The current document's name without its extension; an empty name at
    // the end.
    const TKvoStringUTF8& GetCurrentFileName();
    // The zoom as a 16.16 value converted without scaling (65536 is 100 %),
    // and the angle in radians; 0 at the end.
    double GetCurrentZoomLevel();
    double GetCurrentRotAngle();

    bool NewDocument() const { return mNewDocument; }
    bool LastZoom() const { return mLastZoom; }
    bool LastZoomOfLastAngle() const { return mLastZoomOfLastAngle; }

private:
    TKvoStringUTF8 mFolder;
    std::size_t mDocumentCount = 0;
    std::size_t mDocumentIndex = 0;
    std::vector<TKvoStringUTF8> mDocuments;
    std::size_t mCurrentDocument = 0;
    std::vector<int32_t> mZoomLevels;
    std::size_t mCurrentZoom = 0;
    std::vector<double> mAngles;
    std::size_t mCurrentAngle = 0;
    bool mNewDocument = true;
    bool mLastZoom = false;
    bool mLastZoomOfLastAngle = false;
};

} // namespace Zantiq::Orvella::App
