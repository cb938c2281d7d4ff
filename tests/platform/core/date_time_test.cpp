// Tests of the classic dates: record to seconds and back to text in fixed
// time zones, the current time and its day of the week, and out-of-range
// dates.
#include "platform/core/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using Zantiq::Orvella::Platform::DateTime;

constexpr unsigned int k2001 = 3061152000u;  // 2001-01-01 00:00:00 UTC, a Monday

// Runs each test in a chosen time zone and restores the old one.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        _hadTZ = tz != nullptr;
        if (_hadTZ) _oldTZ = tz;
        UseZone("UTC0");
    }
    void TearDown() override {
        if (_hadTZ)
            setenv("TZ", _oldTZ.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool _hadTZ = false;
    std::string _oldTZ;
};

std::string Text(const unsigned char* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

std::string Date(unsigned int seconds, int form) {
    unsigned char out[256];
    out[0] = 99;
    DateTime::DateString(static_cast<int>(seconds), static_cast<signed char>(form), out, nullptr);
    return Text(out);
}

std::string Time(unsigned int seconds, bool withSeconds) {
    unsigned char out[256];
    DateTime::TimeString(static_cast<int>(seconds), withSeconds ? 1 : 0, out, nullptr);
    return Text(out);
}

unsigned int Seconds(int y, int mo, int d, int h, int mi, int s) {
    const DateTimeRec r{static_cast<SInt16>(y),  static_cast<SInt16>(mo), static_cast<SInt16>(d),
                        static_cast<SInt16>(h),  static_cast<SInt16>(mi), static_cast<SInt16>(s),
                        0};
    unsigned int out = 777;
    DateTime::DateToSeconds(&r, &out);
    return out;
}

TEST_F(DateTimeTest, DateToSecondsInUTC) {
    EXPECT_EQ(Seconds(2001, 1, 1, 0, 0, 0), k2001);
    EXPECT_EQ(Seconds(1904, 1, 1, 0, 0, 0), 0u);
    EXPECT_EQ(Seconds(2040, 2, 6, 6, 28, 15), 4294967295u);  // last classic second
    EXPECT_EQ(Seconds(2001, 1, 1, 13, 5, 9), k2001 + 13 * 3600 + 5 * 60 + 9);
    // Out-of-range components are carried into the next field.
    EXPECT_EQ(Seconds(2000, 13, 1, 0, 0, 0), k2001);
}

TEST_F(DateTimeTest, DateToSecondsOutsideTheClassicRangeGivesZero) {
    EXPECT_EQ(Seconds(1903, 12, 31, 23, 59, 59), 0u);
    EXPECT_EQ(Seconds(2040, 2, 6, 6, 28, 16), 0u);
    EXPECT_EQ(Seconds(2100, 1, 1, 0, 0, 0), 0u);
    unsigned int untouched = 5;
    DateTime::DateToSeconds(nullptr, &untouched);
    EXPECT_EQ(untouched, 5u);
}

TEST_F(DateTimeTest, LocalTimeZoneIsUsed) {
    UseZone("XYZ-2");  // two hours east of UTC
    EXPECT_EQ(Seconds(2001, 1, 1, 0, 0, 0), k2001 - 7200);
    EXPECT_EQ(Date(k2001 - 3600, 1), "Monday, January 1, 2001");
    EXPECT_EQ(Time(k2001 - 3600, true), "1:00:00 AM");
}

TEST_F(DateTimeTest, DateTexts) {
    EXPECT_EQ(Date(k2001, 0), "1/1/01");
    EXPECT_EQ(Date(k2001, 1), "Monday, January 1, 2001");
    EXPECT_EQ(Date(k2001, 2), "Mon, Jan 1, 2001");
    EXPECT_EQ(Date(k2001, -1), "Mon, Jan 1, 2001");
    const unsigned int lateDate = Seconds(2039, 12, 25, 23, 0, 0);
    EXPECT_EQ(Date(lateDate, 0), "12/25/39");
    EXPECT_EQ(Date(lateDate, 1), "Sunday, December 25, 2039");
    EXPECT_EQ(Date(0, 0), "1/1/04");
    EXPECT_EQ(Date(0, 1), "Friday, January 1, 1904");
}

TEST_F(DateTimeTest, TimeTexts) {
    const unsigned int t = k2001 + 13 * 3600 + 5 * 60 + 9;
    EXPECT_EQ(Time(t, true), "1:05:09 PM");
    EXPECT_EQ(Time(t, false), "1:05 PM");
    EXPECT_EQ(Time(k2001, false), "12:00 AM");
    EXPECT_EQ(Time(k2001 + 12 * 3600, true), "12:00:00 PM");
    EXPECT_EQ(Time(k2001 + 11 * 3600 + 59 * 60 + 59, true), "11:59:59 AM");
}

TEST_F(DateTimeTest, CurrentTime) {
    unsigned int before = 0, after = 0;
    DateTime::GetDateTime(&before);
    DateTimeRec r{1, 2, 3, 4, 5, 6, 99};
    DateTime::GetTime(&r);
    DateTime::GetDateTime(&after);
    EXPECT_GT(before, k2001);

    const unsigned int fromRecord = Seconds(r.year, r.month, r.day, r.hour, r.minute, r.second);
    EXPECT_GE(fromRecord, before);
    EXPECT_LE(fromRecord, after);
    // 1904-01-01 was a Friday (6 in the classic numbering, 1 = Sunday).
    EXPECT_EQ(r.dayOfWeek, static_cast<int>((fromRecord / 86400 + 5) % 7 + 1));

    DateTime::GetDateTime(nullptr);
    DateTime::GetTime(nullptr);
}

} // namespace
