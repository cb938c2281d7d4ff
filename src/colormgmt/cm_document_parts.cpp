// What colour management registers for documents: each canvas's colour
// state, profiles and transforms for the picture model, the colour profile
// record of native documents, and the display transform the edit area's
// bands go through.
#include "colormgmt/cm_document_parts.h"

#include "colormgmt/cm_document.h"
#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "document/edit_area.h"
#include "document/neutral/neutral_cache.h"
#include "fileio/native_content.h"
#include "fileio/riff_parts.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "platform/core/registered.h"

#include <vector>

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Zantiq::Orvella::ColorMgmt {

namespace {

class ColourDocumentParts final : public Picture::ForwardingDocumentParts {
public:
    Picture::ICMDocument* createNewCMDocument() override { return new CMDocument(); }
    void delete_cm_document(Picture::ICMDocument* document) override { delete document; }
    Picture::ICMProfile* createICMProfile() override { return new Profile(); }
    Picture::ICMTransform* createICMTransform() override { return new Transform(getCurrentCMMSignature()); }
    bool convert_to_default_rgb(Picture::canvas* c) override {
        if (c == nullptr) return false;
        const Profile& standard = getCurentDoNotColorManageProfile();
        return c->ConvertToProfile(const_cast<Profile*>(&standard), getCurrentCMMSignature(),
                                   unsigned(getRenderingIntent()), false) != 0;
    }
    bool placing_picture_colour(Picture::canvas* target, const unsigned char* icc, unsigned long length,
                                const std::wstring& fileName, bool interactive, Picture::ICMTransform** convert) override {
        *convert = nullptr;
        if (target == nullptr || target->cm_document == nullptr) return true;
        CMDocument placed;
        bool convertPlaced = false;
        if (!placed.loadingRGBProfile(target, icc, length, fileName, convertPlaced, true, interactive)) return false;
        Profile embedded;
        const Picture::ICMProfile* into = target->cm_document->getCurrentProfile();
        if (!convertPlaced || into == nullptr || !embedded.init(icc, length)) return true;
        auto* transform = new Transform(getCurrentCMMSignature());
        if (transform->buildConvertTransform(embedded, *into, getCurrentCMMSignature(), uint32_t(getRenderingIntent())))
            *convert = transform;
        else
            transform->release();
        return true;
    }
};

// The "PRFL" record: the profile a document embeds, byte for byte.
class ProfileRecords final : public FileIO::OneTypeNativeDocumentRecords {
public:
    ProfileRecords() : OneTypeNativeDocumentRecords(FileIO::kProfileType) {}

private:
    bool packRecord(Picture::canvas& c, std::vector<uint8_t>& record) override {
        if (c.cm_document == nullptr || !c.cm_document->embedProfile()) return false;
        const size_t size = c.cm_document->getProfileContent(nullptr, 0);
        if (size == 0) return false;
        record.assign(size, 0);
        return c.cm_document->getProfileContent(record.data(), size) == size;
    }
    bool unpackRecord(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note) override {
        if (c.cm_document == nullptr) return false;
        // A profile that cannot be used (damaged, or of another colour space
        // than the document's RGB) is said with the reading's warnings; the
        // document then takes the default RGB profile.
        Profile carried;
        std::string why;
        const bool opened = carried.init(record.data(), record.size(), &why);
        if (opened && !carried.isRGB())
            why = "it is " + describeIccColourSpace(carried.colourSpace()) + ", and the document is RGB";
        const bool usable = opened && carried.isRGB();
        if (!usable) note = why + "; the document takes the default RGB profile";
        // A profile that is not taken after all leaves the document with the
        // colour state it had; that is told as other profile failures are.
        bool convert = false;
        if (!c.cm_document->loadingRGBProfile(nullptr, usable ? record.data() : nullptr,
                                              usable ? (unsigned long)record.size() : 0, L"", convert, false,
                                              false))
            tellProfileFailure("The colour profile the document carries could not be loaded; the document keeps "
                               "the colour management it had.");
        return note.empty();
    }
};

class ColourDisplay final : public Zantiq::Neutral::DisplayCache::IDisplayColour {
public:
    void apply(Zantiq::Orvella::Document::EditArea& area, uint32_t* pixels, int width, int rows,
               size_t rowBytes) override {
        Picture::canvas* c = area.GetCanvas();
        if (c == nullptr || c->cm_document == nullptr || !c->cm_document->enabled() || width <= 0 ||
            rows <= 0)
            return;
        Picture::ICMTransform* display = c->cm_document->getCurrentTransform(Picture::kAnyMonitor);
        if (display && display->isBuilt())
            display->applyRows(pixels, rowBytes, size_t(width), size_t(rows));
    }
};

}  // namespace

void install_document_colour() {
    static ColourDocumentParts parts;
    JoinDocumentParts(parts);
    static ProfileRecords records;
    join_chain(records, &FileIO::ChainedNativeDocumentRecords::before);
    static ColourDisplay display;
    Zantiq::Neutral::DisplayCache::DisplayColour::set(&display);
}

}  // namespace Zantiq::Orvella::ColorMgmt
