// The brush tool's default pen samples over a tablet that, like the window
// system's, answers its last packet again while the pen stays down and
// nothing new is buffered: each event's batch ends with the new samples.
#include "tools/brush_tool.h"

#include "platform/tablet/kvo_tablet.h"
#include "script/spooler.h"

#include <gtest/gtest.h>

#include <deque>
#include "support/test_support.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Tools::IStrokeSamples;
using Zantiq::Orvella::Platform::Kvo::TKvoTablet;
using Zantiq::Orvella::Platform::Kvo::TKvoTabletPacket;

class HeldPenTablet : public TKvoTablet {
public:
    HeldPenTablet() {
        mPressureLevels = 1024;
        mAvailable = true;
    }
    bool SyncOSMouseDown(int, int, int) override { return true; }
    bool ReadPacket(TKvoTabletPacket& p) override {
        if (!queue.empty()) {
            last = queue.front();
            queue.pop_front();
        }
        p = last;
        return true;
    }
    bool ReadHoverPacket(TKvoTabletPacket&) override { return false; }
    void push(int x, int y, uint16_t pressure, uint32_t ticks) {
        TKvoTabletPacket p{};
        p.deviceKind = Zantiq::Orvella::Platform::Kvo::kKvoTabletDeviceTablet;
        p.buttonDown = true;
        p.pressureValid = true;
        p.pressure = pressure;
        p.x = x;
        p.y = y;
        p.ticks = ticks;
        queue.push_back(p);
    }
    std::deque<TKvoTabletPacket> queue;
    TKvoTabletPacket last{};
};

class Host : public Zantiq::Orvella::Script::ISpoolerHost {
public:
    TKvoTablet* Tablet() override { return &tablet; }
    HeldPenTablet tablet;
};

TEST(StrokeSamples, HeldPenWithNothingNewEndsTheBatch) {
    Host host;
    orvella_test::ScopedSlot<Zantiq::Orvella::Script::SpoolerHostSlot> restoreSpoolerHost(&host);
    CSpooler::dispose();
    IStrokeSamples samples;
    const DocEvent none{};
    samples.Press(none);
    CSpooler::getInstance()->mouseDown(Point{0, 0}, 0); // what a press in a window does

    auto readBatch = [&] {
        int count = 0;
        Utility::BrushSavePnt s{};
        samples.BeginBatch(none);
        while (count < 1000 && samples.Next(none, s))
            ++count;
        return count;
    };
    for (int i = 0; i < 3; ++i)
        host.tablet.push(10 + i, 20, 500, 100 + i);
    EXPECT_EQ(readBatch(), 3);
    EXPECT_EQ(readBatch(), 0); // the pen is still down, nothing new
    host.tablet.push(20, 20, 600, 110);
    EXPECT_EQ(readBatch(), 1);
    EXPECT_FALSE(samples.Done());

    CSpooler::dispose();
}

} // namespace
