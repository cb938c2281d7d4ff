// The perspective guides' sources follow the current document in the started
// program: with two documents holding different guides, making either one
// current shows its own values and leaves both records exactly as they were,
// also after the program has been started a second time in the same process
// (the document parts then form one chain without a loop).
#include "app/missing_services.h"
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/guide_settings.h"
#include "program_fixture.h"
#include "transform/perspective_guide_data_sources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_guide_documents_test {

namespace Orvella = Zantiq::Orvella;
using Orvella::Transform::PerspectiveGuideDataSources;

// Guides set up with values of their own: `a` tells one document's apart
// from the other's.
void GiveGuides(Picture::canvas& c, bool a) {
    Picture::PerspectiveGuidesData& g = c.perspective_guides;
    g.in_use = true;
    g.enabled = true;
    g.snap = false;
    g.primary_visible = a;
    g.secondary_visible = !a;
    g.num_points = a ? 1 : 3;
    g.primary_line_opacity = a ? 0.3f : 0.8f;
    g.horizon_line_color = a ? 0x112233u : 0x445566u;
    // A point at a fraction that a round trip through the sources would
    // not give back exactly: the record must keep it as it is.
    g.points[0].enable = true;
    g.points[0].position.x = int32_t(c.width) * 65536 / 3 + (a ? 7 : 11);
    g.points[0].position.y = int32_t(c.height) * 65536 / 7;
}

// Whether the chain of document parts ends without coming back to a link.
bool ChainEndsWithoutLoop() {
    std::vector<const Picture::IDocumentParts*> seen;
    for (Picture::IDocumentParts* p = &Registered<Picture::IDocumentParts>::get(); p != nullptr;) {
        for (const Picture::IDocumentParts* s : seen)
            if (s == p) return false;
        seen.push_back(p);
        auto* forwarding = dynamic_cast<Picture::ForwardingDocumentParts*>(p);
        p = forwarding != nullptr ? forwarding->before : nullptr;
    }
    return true;
}

class ProgramGuideDocuments : public app_test::ShellProgramTest {
protected:
    void TearDown() override {
        PerspectiveGuideDataSources& sources = PerspectiveGuideDataSources::getInstance();
        sources.snappingEnabled.setValue(false, nullptr);
        sources.enabled.setValue(false, nullptr);
        ShellProgramTest::TearDown();
    }
    std::string Play(const std::string& name, const std::string& lines) {
        const std::string path = scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
    // Two documents of different sizes with different guides; the second current.
    void TwoDocuments() {
        first = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(first, nullptr);
        GiveGuides(*first, true);
        ASSERT_EQ(Play("new.txt", "new width 300 height 200 resolution 72.00000 width_unit 1 height_unit 1 "
                                  "resolution_unit 1 paper_color red 255 green 255 blue 255\n"),
                  "");
        second = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(second, first);
        GiveGuides(*second, false);
        firstRecord = first->perspective_guides;
        secondRecord = second->perspective_guides;
    }
    // Makes each document current in turn: the sources show its guides and
    // neither record changes.
    void SwitchBetweenThem() {
        PerspectiveGuideDataSources& sources = PerspectiveGuideDataSources::getInstance();
        for (Picture::canvas* now : {first, second, first}) {
            SCOPED_TRACE(now == first ? "the first document" : "the second document");
            Registered<Orvella::App::IOpenDocuments>::get().makeCurrent(now);
            ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), now);
            const Picture::PerspectiveGuidesData& g = now->perspective_guides;
            EXPECT_TRUE(sources.enabled.getValue());
            EXPECT_EQ(sources.numPoints.getValue(), g.num_points);
            EXPECT_EQ(sources.primaryVisible.getValue(), g.primary_visible);
            EXPECT_EQ(sources.secondaryVisible.getValue(), g.secondary_visible);
            EXPECT_FLOAT_EQ(sources.primaryOpacity.getValue(), g.primary_line_opacity);
            EXPECT_EQ(sources.horizonColour->colour().getValue(), g.horizon_line_color);
            EXPECT_NEAR(sources.points[0].x.getValue(), 1.0 / 3, 1e-4);
            EXPECT_NEAR(sources.points[0].y.getValue(), 1.0 / 7, 1e-4);
            for (const auto& [document, record] : {std::pair{first, &firstRecord}, std::pair{second, &secondRecord}}) {
                const Picture::PerspectiveGuidesData& kept = document->perspective_guides;
                EXPECT_EQ(kept.points[0].position.x, record->points[0].position.x) << "the record keeps its point";
                EXPECT_EQ(kept.points[0].position.y, record->points[0].position.y);
                EXPECT_EQ(kept.num_points, record->num_points);
                EXPECT_EQ(kept.primary_line_opacity, record->primary_line_opacity);
                EXPECT_EQ(kept.enabled, record->enabled);
            }
        }
        // A document without guides set up reads as off.
        second->perspective_guides = Picture::PerspectiveGuidesData{};
        Registered<Orvella::App::IOpenDocuments>::get().makeCurrent(second);
        EXPECT_FALSE(sources.enabled.getValue());
        EXPECT_FALSE(second->perspective_guides.in_use) << "showing it sets nothing up";
    }

    Picture::canvas* first = nullptr;
    Picture::canvas* second = nullptr;
    Picture::PerspectiveGuidesData firstRecord, secondRecord;
};

TEST_F(ProgramGuideDocuments, EachDocumentMadeCurrentShowsItsOwnGuides) {
    ASSERT_TRUE(shell->launch({}));
    ASSERT_NO_FATAL_FAILURE(TwoDocuments());
    SwitchBetweenThem();
}

TEST_F(ProgramGuideDocuments, ASecondStartInTheSameProcessLinksNoLoop) {
    ASSERT_TRUE(shell->launch({}));
    ASSERT_TRUE(shell->requestQuit());
    shell->terminated();
    shell.reset();
    shell = std::make_unique<Orvella::App::Shell>([] {});
    ASSERT_TRUE(shell->launch({}));
    ASSERT_TRUE(ChainEndsWithoutLoop()) << "the document parts link back to themselves";
    ASSERT_NO_FATAL_FAILURE(TwoDocuments());
    SwitchBetweenThem();
}

} // namespace program_guide_documents_test
