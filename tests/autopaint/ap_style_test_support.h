// What the auto-painting style tests share: a fresh style state for each
// test and content folders in a scratch folder, with the settings store in
// its workspace.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "autopaint/ap_styles.h"
#include "content/content_folders.h"
#include "platform/strings/string_conversions.h"
#include "support/test_support.h"

namespace autopaint_test {

class StyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        mScratch.emplace("orvella-apstyles-");
        mData.emplace("XDG_DATA_HOME", mScratch->folder("data"));
        const Zantiq::Orvella::Content::ContentRoots roots{utf8_to_w(mScratch->folder("app") + "/"),
                                                          utf8_to_w(mScratch->folder("res") + "/"),
                                                          utf8_to_w(mScratch->folder("data") + "/")};
        ASSERT_EQ(Zantiq::Orvella::Content::ContentsManager::GetInstance()->Initialize(
                      roots, Zantiq::Orvella::Content::kResetNone),
                  0);
        mState = std::make_unique<Zantiq::Orvella::AutoPaint::AutoPaintingStyleState>();
        mBefore = Zantiq::Orvella::AutoPaint::AutoPaintingOfProgram().styles.lend(mState.get());
    }
    void TearDown() override {
        Zantiq::Orvella::AutoPaint::AutoPaintingOfProgram().styles.lend(mBefore);
        Zantiq::Orvella::Content::ContentsManager::finalize();
        mData.reset();
        mScratch.reset();
    }
    // A fresh state, as the next start of the program has.
    void Restart() {
        mState = std::make_unique<Zantiq::Orvella::AutoPaint::AutoPaintingStyleState>();
        Zantiq::Orvella::AutoPaint::AutoPaintingOfProgram().styles.lend(mState.get());
    }
    // Writes a file into the shipped style folders ("Auto Painting Styles/a.xml").
    std::string Ship(const std::string& relative, const std::string& text) {
        return mScratch->write("res/" + relative, text);
    }
    Zantiq::Orvella::AutoPaint::AutoPaintingStyleState& State() { return *mState; }

    std::optional<orvella_test::ScratchFolder> mScratch;
    std::optional<orvella_test::ScopedEnv> mData;
    std::unique_ptr<Zantiq::Orvella::AutoPaint::AutoPaintingStyleState> mState;
    Zantiq::Orvella::AutoPaint::AutoPaintingStyleState* mBefore = nullptr;
};

// A style file: its name and the attribute lines of each element given.
inline std::string StyleFile(const std::string& name, const std::string& parameters,
                             const std::string& smart = "", const std::string& random = "") {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<auto-painting-style-definition>\n";
    if (!name.empty()) text += "<auto-painting-style-name style-name=\"" + name + "\"></auto-painting-style-name>\n";
    text += "<auto-painting-style-parameters " + parameters + ">\n";
    if (!smart.empty()) text += "<smart-strokes-settings " + smart + "/>\n";
    if (!random.empty()) text += "<random-strokes-settings " + random + "/>\n";
    return text + "</auto-painting-style-parameters>\n</auto-painting-style-definition>\n";
}

} // namespace autopaint_test
