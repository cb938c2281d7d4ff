// The chain of registered document parts: parts join at its front once, a
// second join (the program started again in the same process) leaves the
// chain as it is, and parts leave it from wherever they stand, the ones
// behind them moving up.
#include "picture/document_parts_neighbour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace document_parts_chain_test {

// Parts that note their name when the current document changes, then hand on.
class NamedParts final : public Picture::ForwardingDocumentParts {
public:
    NamedParts(const char* name, std::string& heard) : mName(name), mHeard(heard) {}
    void current_document_changed(Picture::canvas* now) override {
        mHeard += mName;
        next().current_document_changed(now);
    }

private:
    const char* mName;
    std::string& mHeard;
};

class DocumentPartsChain : public ::testing::Test {
protected:
    void SetUp() override { before = Registered<Picture::IDocumentParts>::set(nullptr); }
    void TearDown() override { Registered<Picture::IDocumentParts>::set(before); }
    // The names in the order the chain tells them; at most a few rounds, so
    // that a loop shows as repeated names instead of a stack overflow.
    std::string Told() {
        heard.clear();
        std::vector<const Picture::IDocumentParts*> seen;
        for (Picture::IDocumentParts* p = &Registered<Picture::IDocumentParts>::get(); p != nullptr;) {
            for (const Picture::IDocumentParts* s : seen)
                if (s == p) return heard + " (loop)";
            seen.push_back(p);
            auto* forwarding = dynamic_cast<Picture::ForwardingDocumentParts*>(p);
            if (forwarding == nullptr) break;
            p = forwarding->before;
        }
        Registered<Picture::IDocumentParts>::get().current_document_changed(nullptr);
        return heard;
    }

    Picture::IDocumentParts* before = nullptr;
    std::string heard;
    NamedParts a{"a", heard}, b{"b", heard}, c{"c", heard};
};

TEST_F(DocumentPartsChain, JoiningAgainAfterOthersJoinedLinksNoLoop) {
    Picture::JoinDocumentParts(a);
    Picture::JoinDocumentParts(b);
    Picture::JoinDocumentParts(c);
    EXPECT_EQ(Told(), "cba");
    // A second start: each joins again, in the same order.
    for (NamedParts* parts : {&a, &b, &c}) Picture::JoinDocumentParts(*parts);
    EXPECT_EQ(Told(), "cba");
    EXPECT_TRUE(Picture::InDocumentPartsChain(a));
}

TEST_F(DocumentPartsChain, PartsLeaveFromWhereverTheyStand) {
    struct Case {
        const char* leaving; // a, b or c
        const char* left;    // what the chain tells afterwards
    };
    for (const Case& k : {Case{"c", "ba"}, Case{"b", "ca"}, Case{"a", "cb"}}) {
        SCOPED_TRACE(k.leaving);
        Registered<Picture::IDocumentParts>::set(nullptr);
        for (NamedParts* parts : {&a, &b, &c}) parts->before = nullptr;
        for (NamedParts* parts : {&a, &b, &c}) Picture::JoinDocumentParts(*parts);
        NamedParts& leaving = k.leaving[0] == 'a' ? a : k.leaving[0] == 'b' ? b : c;
        Picture::LeaveDocumentParts(leaving);
        EXPECT_EQ(Told(), k.left);
        EXPECT_FALSE(Picture::InDocumentPartsChain(leaving));
        // Leaving twice, or joining back, keeps the chain whole.
        Picture::LeaveDocumentParts(leaving);
        EXPECT_EQ(Told(), k.left);
        Picture::JoinDocumentParts(leaving);
        EXPECT_EQ(Told(), std::string(k.leaving) + k.left);
    }
}

} // namespace document_parts_chain_test
