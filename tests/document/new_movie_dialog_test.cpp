// The New Movie dialog driven headless through its data sources' names: its
// onion-skin text and storage choice read as the movie takes them, and
// every value range-checked before a movie is made.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/data_source_lookup.h"
#include "document/guide_options_dialog.h"
#include "document/new_movie_dialog.h"

namespace {

using namespace Zantiq::Orvella::Document;
using orvella_test::registered_source;

// Checks that the movie layout is the one asked for, then lets the callback fill in the sources
// and choose the result; without a callback it returns -1.
class MovieDialogAnswers : public IDocumentDialogs {
public:
    int runModal(const std::string& layout) override {
        EXPECT_EQ(layout, "New Movie Dialog");
        return user ? user() : -1;
    }
    std::function<int()> user;
};

class NewMovieDialogTest : public ::testing::Test {
protected:
    void SetUp() override { DocumentDialogs::set(&dialog); }
    void TearDown() override { DocumentDialogs::set(nullptr); }
    MovieDialogAnswers dialog;
};

TEST_F(NewMovieDialogTest, OkGivesTheMovieAndValuesOutOfRangeAreRefused) {
    // The first two rows are accepted. Each later row has one value out of range: 0.5 or 40000
    // frames, 6 or 1 onion-skin layers, and a width of 0 or 20000.
    const struct {
        float width, height, frames;
        const wchar_t* layers;
        bool landscape, made;
    } cases[] = {
        {500, 300, 12.9f, L"3", true, true},  {500, 300, 1, L"2", false, true}, {500, 300, 0.5f, L"2", true, false},
        {500, 300, 40000, L"2", true, false}, {500, 300, 3, L"6", true, false}, {500, 300, 3, L"1", true, false},
        {0, 300, 3, L"2", true, false},       {20000, 300, 3, L"2", true, false},
    };
    for (const auto& c : cases) {
        dialog.user = [&] {
            registered_source<float>("Dialog-FileNew-Width")->setValue(c.width, nullptr);
            registered_source<float>("Dialog-FileNew-Height")->setValue(c.height, nullptr);
            registered_source<bool>("Dialog-FileNew-Orientation")->setValue(c.landscape, nullptr);
            registered_source<float>("new-movie-number-of-frames")->setValue(c.frames, nullptr);
            registered_source<std::wstring>("new-movie-onion-skin-layers")->setValue(c.layers, nullptr);
            registered_source<int16_t>("new-movie-encoding-type-dropdown")->setValue(2, nullptr);
            return 1;
        };
        NewMovieAnswers answers;
        // A value the dialog would not produce, so that a write to the answers shows even when the
        // movie is refused.
        answers.frames = -5;
        std::string problem;
        EXPECT_EQ(new_movie_dialog(answers, problem), c.made) << c.width << " " << c.frames;
        // A refusal has to come with a message, and success has to leave the text empty.
        EXPECT_EQ(problem.empty(), c.made) << problem;
        if (!c.made) {
            EXPECT_EQ(answers.frames, -5) << "nothing is written when refused";
            continue;
        }
        // The fraction is dropped: 12.9 frames become 12.
        EXPECT_EQ(answers.frames, short(c.frames));
        // The portrait row swaps its sides, so 500 by 300 gives a width of 300.
        EXPECT_EQ(answers.document.width, c.landscape ? 500 : 300);
        EXPECT_EQ(answers.storage, 2);
    }
    // Cancelling also returns false but leaves no problem text, which is how a caller can tell it
    // from a refusal.
    dialog.user = [] { return 0; };
    NewMovieAnswers untouched;
    std::string problem;
    EXPECT_FALSE(new_movie_dialog(untouched, problem));
    EXPECT_TRUE(problem.empty());
}

TEST_F(NewMovieDialogTest, OnionSkinTextAndStorageReadAsTheMovieTakesThem) {
    // Leading spaces are skipped and reading stops at the first character that is no digit, so
    // "4x" is 4 and "x4" is 0. Empty or blank text means 2 layers, and numbers beyond a short are
    // held at its limits.
    const struct {
        const wchar_t* text;
        short layers;
    } texts[] = {{L" 3", 3}, {L"", 2}, {L"  ", 2}, {L"x4", 0}, {L"99999", 32767}, {L"-99999", -32768}, {L"4x", 4}};
    for (const auto& t : texts) EXPECT_EQ(onion_skin_layers_of(t.text), t.layers) << std::wstring(t.text).size();
    const short storage[] = {4, 3, 2, 1, 1};
    // Indexes 0 to 3 count down from 4 to 1. The last pass asks for index 7 instead of 4, and an
    // index outside the list gives 1 as well.
    for (int index = 0; index < 5; ++index) EXPECT_EQ(storage_type_of(index == 4 ? 7 : index), storage[index]);
}

} // namespace
