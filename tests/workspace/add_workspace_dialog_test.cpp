// The rule a new workspace's name follows.
#include "workspace/add_workspace_dialog.h"

#include "workspace_fixture.h"

namespace orvella_test {
namespace {

class AddWorkspaceName : public WorkspaceTest {};

TEST_F(AddWorkspaceName, RefusesTakenAndUnusableNamesAndAcceptsTheRest) {
    const std::vector<TKvoStringUTF8> existing{U("Default"), U("Ink Work"), U("Élan")};
    using P = WorkspaceNameProblem;
    const struct {
        const char* name;
        P problem;
    } cases[] = {
        {"", P::Empty},
        {"Default", P::Exists},
        {"Ink Work", P::Exists},
        // Only the letter case differs: the same folder where case is ignored.
        {"default", P::ExistsOtherCase},
        {"INK WORK", P::ExistsOtherCase},
        {"éLAN", P::ExistsOtherCase},
        {"a/b", P::NotFolderName},
        {"a:b", P::NotFolderName},
        {"a<b", P::NotFolderName},
        {" lead", P::NotFolderName},
        {"trail ", P::NotFolderName},
        {"trail.", P::NotFolderName},
        {"...", P::NotFolderName},
        {"   ", P::NotFolderName},
        {"Defaults", P::None},
        {"Ink.Work 2", P::None},
        {"Wasserfarbe ü", P::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckWorkspaceName(U(c.name), existing), c.problem) << '"' << c.name << '"';
        EXPECT_EQ(WorkspaceNameProblemText(c.problem).empty(), c.problem == P::None) << c.name;
    }
    EXPECT_EQ(CheckWorkspaceName(U("Default"), {}), P::None);
}

} // namespace
} // namespace orvella_test
