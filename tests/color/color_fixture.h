// What the colour tests start from: the current colours back at red on
// white with the main colour active, the brush state's colours cleared, and
// a recording channel that receives what the colours record.
#pragma once

#include "brush/engine/engine_context.h"
#include "color/color_scripts.h"
#include "color/current_color.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <string>
#include <vector>

namespace color_test {

using Zantiq::Orvella::Color::CurrentColor;

inline void ResetColors() {
    CurrentColor& c = CurrentColor::instance();
    c.activateForeColor(false);
    c.setForeRGB(0xFF0000u);
    c.setBackRGB(0xFFFFFFu);
    c._setHSVMode(false);
    c.changed_mask = 0;
    active_brush().BSR.cur_color = 0;
    active_brush().BSR.bkg_color = 0xFFFFFFu;
}

template <class T> Zantiq::Orvella::DataBinding::TypedDataSource<T>* Source(const std::string& name) {
    return dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<T>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
}

// A memory channel that the recorders broadcast into while it lives.
class Recording {
public:
    Recording() : mChannel(token_start(1, 2)) {
        if (mChannel) mChannel->flags |= kChannelReceives;
    }
    ~Recording() {
        if (!mChannel) return;
        token_end(mChannel);
        session_dispose(mChannel);
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    // Bytes recorded so far.
    int32_t written() const { return channel_bytes_written(mChannel); }
    // What was recorded, as script text.
    std::string text() {
        token_end(mChannel);
        auto* start = reinterpret_cast<unsigned char*>(*mChannel->buffer);
        std::vector<unsigned char> bytes(start, start + mChannel->capacity);
        session_dispose(mChannel);
        mChannel = nullptr;
        return orvella_test::session_to_text(bytes);
    }

private:
    session_channel* mChannel;
};

// The script vocabulary with the colour procedures attached.
class ColorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetColors();
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        Zantiq::Orvella::Color::attach_color_script_handlers();
    }
    void TearDown() override {
        kill_all_sessions();
        terminate_script_tables();
        ResetColors();
    }
};

} // namespace color_test
