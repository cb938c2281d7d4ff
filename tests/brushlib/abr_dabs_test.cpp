// The sampled dabs of ABR brush files: versions 1, 2 and 6 give their dabs
// in file order with their sizes and pixels; computed brushes are skipped;
// cut, oversized or unknown files are refused with no dab.
#include "brushlib/abr_dabs.h"

#include "support/abr_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Brushes = Zantiq::Orvella::BrushLib;
using namespace orvella_test;

bool Read(const std::string& bytes, std::vector<Brushes::AbrDab>& dabs, std::string& error) {
    return Brushes::ReadAbrDabs(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dabs, error);
}

TEST(AbrDabs, EveryVersionGivesItsSampledDabsInOrder) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::pair<int, int>> sizes;
    };
    const Case cases[] = {
        {"version 1", AbrVersion1(), {{4, 3}, {5, 2}}},
        {"version 2", AbrBig(2, 2) + AbrBig(1, 2) + AbrSampledBrush(2, 6, 1, true), {{6, 1}}},
        {"version 6", AbrVersion6(), {{3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Brushes::AbrDab> dabs;
        std::string error;
        ASSERT_TRUE(Read(c.bytes, dabs, error)) << error;
        ASSERT_EQ(dabs.size(), c.sizes.size());
        for (std::size_t i = 0; i < dabs.size(); ++i) {
            EXPECT_EQ(dabs[i].width, c.sizes[i].first);
            EXPECT_EQ(dabs[i].height, c.sizes[i].second);
            EXPECT_EQ(dabs[i].grey.size(), std::size_t(dabs[i].width * dabs[i].height));
        }
    }
    std::vector<Brushes::AbrDab> dabs;
    std::string error;
    ASSERT_TRUE(Read(AbrVersion1(), dabs, error));
    EXPECT_EQ(dabs[0].grey[5], uint8_t(5 * 37)) << "raw rows as stored";
    EXPECT_EQ(dabs[1].grey, std::vector<uint8_t>(10, 200)) << "PackBits rows unpacked";
}

TEST(AbrDabs, DamagedFilesAreRefusedWithNoDab) {
    const std::string whole = AbrVersion1();
    std::string oversized = AbrBig(1, 2) + AbrBig(1, 2) + AbrSampledBrush(1, 1, 1, false);
    // The 32-bit right edge of the only dab, made far too wide.
    oversized.replace(2 + 2 + 6 + 4 + 2 + 1 + 8 + 12, 4, AbrBig(100000, 4));
    // A whole sampled brush whose stated size ends inside its fixed fields.
    std::string understated = AbrBig(1, 2) + AbrBig(1, 2) + AbrSampledBrush(1, 2, 2, false);
    understated.replace(2 + 2 + 2, 4, AbrBig(4, 4));
    const std::string cases[] = {
        "",
        whole.substr(0, whole.size() - 3),                      // the last dab cut short
        AbrBig(3, 2) + AbrBig(1, 2),                            // no such version
        AbrVersion6().substr(0, 30),                            // a cut section
        oversized,
        AbrBig(6, 2) + AbrBig(7, 2),                            // no such sub-version
        understated,
    };
    for (const std::string& bytes : cases) {
        std::vector<Brushes::AbrDab> dabs;
        std::string error;
        EXPECT_FALSE(Read(bytes, dabs, error)) << bytes.size();
        EXPECT_TRUE(dabs.empty());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
