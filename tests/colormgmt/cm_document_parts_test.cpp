// What colour management registers for documents: the profile record of a
// native document read into a document whose colour state does not take it.
#include "colormgmt/cm_document_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colormgmt/cms_manager.h"
#include "databinding/binding_fixture.h"
#include "document/neutral/neutral_cache.h"
#include "fileio/native_content.h"
#include "fileio/riff_parts.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/picture_create.h"
#include "platform/core/registered.h"
#include "test_profiles.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;
namespace FileIO = Zantiq::Orvella::FileIO;

// A document colour state that abandons every open-time decision.
class AbandoningColour : public Picture::ICMDocument {
public:
    // The getters give fixed answers and the setters drop what they are given, so nothing done to
    // this state alters a later answer. The one trace a caller leaves is the list of lengths in
    // loaded.
    bool changed() const override { return false; }
    bool enabled() const override { return false; }
    void enabled(bool) override {}
    bool proofing() const override { return false; }
    void proofing(bool) override {}
    bool doNotColorManage() const override { return false; }
    void doNotColorManage(bool) override {}
    bool embedProfile() const override { return false; }
    void embedProfile(bool) override {}
    Picture::ICMProfile* getCurrentProfile() override { return nullptr; }
    const Picture::ICMProfile* getCurrentProfile() const override { return nullptr; }
    Picture::ICMTransform* getCurrentTransform(unsigned long) override { return nullptr; }
    unsigned long getMonitorIndex() override { return Picture::kAnyMonitor; }
    // Notes only the length, which is enough to tell a profile handed on whole from one held back
    // as zero bytes. Returning false is the refusal under test, and the flag passed by reference
    // stays as the caller set it.
    bool loadingRGBProfile(Picture::canvas*, const unsigned char*, unsigned long length, const std::wstring&, bool&, bool,
                           bool) override {
        loaded.push_back(length);
        return false;
    }
    Picture::ICMProfile* setProfile(const std::string&) override { return nullptr; }
    Picture::ICMProfile* setProfile(const unsigned char*, unsigned long) override { return nullptr; }
    Picture::ICMProfile* setProfile(const Picture::ICMProfile&) override { return nullptr; }
    size_t getProfileContent(unsigned char*, size_t) override { return 0; }
    bool rebuildTransform(unsigned long) override { return false; }
    // One entry for each offer in call order, so a record offered twice would show as two entries.
    std::vector<unsigned long> loaded;
};

// Installs the real document colour parts over whatever was registered and puts the earlier
// registrations back afterwards, so tests that run later find the slots as they were.
class CmDocumentParts : public Zantiq::Orvella::DataBinding::Testing::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        ColorMgmt::setProfileFailureTeller([this](const std::string& m) { told.push_back(m); });
        ColorMgmt::install_document_colour();
    }
    void TearDown() override {
        // What install_document_colour registered leaves again.
        Registered<Picture::IDocumentParts>::set(partsBefore);
        Registered<FileIO::INativeDocumentRecords>::set(recordsBefore);
        Zantiq::Neutral::DisplayCache::DisplayColour::set(displayBefore);
        // The teller from SetUp writes into this fixture and must not outlive it.
        ColorMgmt::setProfileFailureTeller([](const std::string&) {});
        BindingTest::TearDown();
    }
    // These three initialisers run while the fixture is constructed, before SetUp installs
    // anything, so they hold the earlier registrations. Each slot is asked whether it is filled
    // before get() is called, and null stands for an empty one; setting null in TearDown empties
    // it again.
    Picture::IDocumentParts* partsBefore =
        Registered<Picture::IDocumentParts>::isRegistered() ? &Registered<Picture::IDocumentParts>::get() : nullptr;
    FileIO::INativeDocumentRecords* recordsBefore =
        Registered<FileIO::INativeDocumentRecords>::isRegistered()
            ? &Registered<FileIO::INativeDocumentRecords>::get()
            : nullptr;
    Zantiq::Neutral::DisplayCache::IDisplayColour* displayBefore =
        Zantiq::Neutral::DisplayCache::DisplayColour::isRegistered()
            ? &Zantiq::Neutral::DisplayCache::DisplayColour::get()
            : nullptr;
    std::vector<std::string> told;
};

// The carried profile (usable or not) that the document's colour state does
// not take is told, and the document keeps the colour state it had.
TEST_F(CmDocumentParts, AProfileRecordTheDocumentDoesNotTakeIsTold) {
    const std::vector<uint8_t> rgb = cm_test::wideRgbProfile(), cmyk = cm_test::cmykProfile();
    // The RGB record is handed over in full and the reading adds no warning. The CMYK record is
    // held back: the colour state is offered 0 bytes and the reading writes a note. The state
    // refuses both, so both end with one message to the user.
    const struct {
        const std::vector<uint8_t>* record;
        unsigned long given; // what the colour state is handed
        bool noted;          // the reading's own warning
    } cases[] = {{&rgb, (unsigned long)rgb.size(), false}, {&cmyk, 0, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.given);
        Picture::canvas* c = Picture::make_picture(4, 4, "", 0x00804020u, false, false);
        // A new state for each row starts with an empty list. The pointer is kept under its own
        // type because loaded is not part of the interface the canvas sees.
        auto* colour = new AbandoningColour;
        c->cm_document = colour;
        told.clear();
        // The note is a channel apart from the failure teller: it carries the reading's own
        // warning, while the refusal by the colour state arrives in told.
        std::string note;
        (void)Registered<FileIO::INativeDocumentRecords>::get().unpack_noted(
            *c, FileIO::kProfileType, *k.record, note);
        // Compared as a whole list, which checks the length and also that the profile was offered
        // exactly once.
        EXPECT_EQ(colour->loaded, std::vector<unsigned long>{k.given});
        // One message for the CMYK row too, so its note does not come with a second telling. The
        // check also guards the access to the first element below.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("could not be loaded"), std::string::npos) << told[0];
        EXPECT_EQ(!note.empty(), k.noted) << note;
        // Released here, and the pointer cleared, before the canvas is disposed of.
        delete colour;
        c->cm_document = nullptr;
        Picture::dispose_picture(c);
    }
}

} // namespace
