// Closing a document of the started program without windows (the socket's
// close-all, File Close from a script or request, the program's shut-down)
// frees every layer at any depth with its planes and its own data, once.
#include "app/headless_documents.h"
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

// A native document with a liquid-ink layer on the canvas and another inside
// a group.
const std::string kInkDocument = orvella_test::test_data_path("documents/liquid_ink_in_group.rif");

// One way a document without a window is closed (a scratch folder at hand
// for the files it needs).
struct ClosePath {
    const char* name;
    std::function<void(Shell&, Picture::canvas*, const orvella_test::ScratchFolder&)> close;
};

void PrintTo(const ClosePath& path, std::ostream* out) { *out << path.name; }

const ClosePath kClosePaths[] = {
    {"SocketCloseAll",
     [](Shell& shell, Picture::canvas*, const orvella_test::ScratchFolder&) {
         EXPECT_EQ(shell.handle({"close-all", "without-asking"}), "");
     }},
    {"FileClose",
     [](Shell& shell, Picture::canvas* document, const orvella_test::ScratchFolder&) {
         document->changes = false; // nothing to ask about
         EXPECT_EQ(shell.handle({"command", "MenuFile|Close"}), "");
     }},
    {"ScriptClose",
     [](Shell& shell, Picture::canvas* document, const orvella_test::ScratchFolder& scratch) {
         document->changes = false;
         const std::string script = scratch.write("close.txt", "is_orvella_3\nscript_version_number version 1\nclose\n");
         EXPECT_EQ(shell.handle({"play", script}), "");
     }},
};

class DocumentCloseTest : public ShellProgramTest {
protected:

    // The ink document opened, its inner group grouped again (a group in a
    // group) and a plain and a watercolour layer added on top.
    Picture::canvas* OpenNestedDocument() {
        EXPECT_TRUE(shell->launch({{"open", kInkDocument}}));
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (document == nullptr) return nullptr;
        Picture::cruiser* group = nullptr;
        for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
            if (Picture::cruiser::FromLink(q)->kind == Picture::kCruiserGroup) group = Picture::cruiser::FromLink(q);
        EXPECT_NE(group, nullptr);
        Registered<Picture::ILayersModel>::get().set_floating_picture(document, group, true, true);
        for (const char* key : {"MenuLayers|Group", "MenuLayers|New_Layer", "MenuLayers|New_Watercolor_Layer"})
            EXPECT_EQ(shell->handle({"command", key}), "") << key;
        return document;
    }

    // Copies of the plane handles of every item at every depth, and what the
    // tree holds: liquid-ink layers, groups within groups.
    struct Held {
        std::vector<Picture::picture_database> planes;
        int inks = 0, nestedGroups = 0, items = 0;
    };
    static void Collect(Utility::queue* members, int depth, Held& held) {
        for (Utility::queue* q = members->next; q != members; q = q->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(q);
            ++held.items;
            if (item->kind == Picture::kCruiserLiquidInk) ++held.inks;
            if (item->kind == Picture::kCruiserGroup && depth > 0) ++held.nestedGroups;
            if (auto* p = dynamic_cast<Picture::picture*>(item))
                for (int i = 0; i < Picture::picture::kPlanes; ++i)
                    if (p->plane(i)->get() != nullptr) held.planes.push_back(*p->plane(i));
            if (auto* holder = dynamic_cast<Picture::cruiser_group*>(item)) Collect(&holder->children, depth + 1, held);
        }
    }
    // Every plane was disposed of by its layer, which let go of its handle:
    // only the test's copy is left, holding nothing.
    static void ExpectAllFreed(const Held& held) {
        for (const Picture::picture_database& plane : held.planes) {
            EXPECT_EQ(plane.get(), nullptr);
            EXPECT_EQ(plane.reference_count(), 1);
        }
    }

};

class DocumentClose : public DocumentCloseTest, public ::testing::WithParamInterface<ClosePath> {};
class DocumentShutDown : public DocumentCloseTest {};

TEST_P(DocumentClose, FreesEveryLayerAtAnyDepth) {
    Picture::canvas* document = OpenNestedDocument();
    ASSERT_NE(document, nullptr);
    Held held;
    Collect(&document->children, 0, held);
    ASSERT_EQ(held.inks, 2);
    ASSERT_EQ(held.nestedGroups, 1);
    ASSERT_GE(held.items, 6);
    ASSERT_FALSE(held.planes.empty());

    GetParam().close(*shell, document, scratch);
    EXPECT_TRUE(TrackedDocuments().empty());
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    ExpectAllFreed(held);
}

INSTANTIATE_TEST_SUITE_P(Paths, DocumentClose, ::testing::ValuesIn(kClosePaths),
                         [](const ::testing::TestParamInfo<ClosePath>& info) { return std::string(info.param.name); });

// A document still open when the program ends goes with the shut-down, all
// of it.
TEST_F(DocumentShutDown, FreesEveryLayerOfAnOpenDocument) {
    Picture::canvas* document = OpenNestedDocument();
    ASSERT_NE(document, nullptr);
    Held held;
    Collect(&document->children, 0, held);
    ASSERT_FALSE(held.planes.empty());
    shell.reset();
    ExpectAllFreed(held);
}

} // namespace
} // namespace app_test
