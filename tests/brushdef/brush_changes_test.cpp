// The script tokens of a brush change: which settings are sent, under which
// parameter, in which form and order.
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushdef/brush_settings_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushdef_changes_test {

// Compares brush records field by field through encode_modified_fields and checks the script
// tokens that come out. The fixture registers a Recorder and a Plugins stub in place of the real
// services, changes() edits a copy of the base record and encodes it against that base, and the
// recorded tokens are compared with an expected list. Later tests walk the settings tables and
// change one field at a time, so a new table row is checked without a new case. Tokens pile up in
// the shared recorder, so it has to be cleared before each encoding that is compared.
struct Token {
    char kind; // 'l' long, 's' short, 't' text
    int16_t parameter;
    int32_t value;
    std::string text;
    bool operator==(const Token& o) const {
        return kind == o.kind && parameter == o.parameter && value == o.value && text == o.text;
    }
};

// Lets gtest print a readable token when a comparison fails, such as l97=32768; a text token shows
// its zero value before the text.
std::ostream& operator<<(std::ostream& out, const Token& t) {
    return out << t.kind << t.parameter << "=" << t.value << t.text;
}

class Recorder : public BrushDef::IBrushChangeRecorder {
public:
    std::vector<Token> tokens;
    // Keeps the channel of the latest token only; clearing the tokens does not reset it.
    session_channel* channel = nullptr;
    void record_long(session_channel* c, int16_t p, int32_t v) override { add({'l', p, v, {}}, c); }
    void record_short(session_channel* c, int16_t p, int16_t v) override { add({'s', p, v, {}}, c); }
    void record_string(session_channel* c, int16_t p, const unsigned char* t) override {
        // The text carries its length in the first byte and its characters from the second, so
        // \x04Glow becomes Glow with no terminator needed.
        add({'t', p, 0, std::string(reinterpret_cast<const char*>(t + 1), t[0])}, c);
    }

private:
    void add(Token t, session_channel* c) {
        channel = c;
        tokens.push_back(std::move(t));
    }
};

class Plugins : public BrushDef::IPluginBrushes {
public:
    // Null stands for no current plug-in brush, the state most tests run in.
    const unsigned char* name = nullptr;
    int updates = 0;
    void update_plugin_brushes() override { ++updates; }
    const unsigned char* current_plugin_brush_name() const override { return name; }
};

class BrushChanges : public ::testing::Test {
protected:
    void SetUp() override {
        // set() hands back the previous registration, which TearDown puts back before the recorder
        // and plug-in members are destroyed, so no pointer to a dead fixture stays registered.
        old_recorder_ = Registered<BrushDef::IBrushChangeRecorder>::set(&recorder);
        old_plugins_ = Registered<BrushDef::IPluginBrushes>::set(&plugins);
        base.radius = 10.0f;
        base.pen_type = 2;
    }
    void TearDown() override {
        Registered<BrushDef::IBrushChangeRecorder>::set(old_recorder_);
        Registered<BrushDef::IPluginBrushes>::set(old_plugins_);
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture. The base itself
    // stays unchanged, which lets one test call this repeatedly with independent edits.
    std::vector<Token> changes(void (*change)(BrushDef::BrushDefinition&)) {
        BrushDef::BrushDefinition now = base;
        change(now);
        recorder.tokens.clear();
        now.encode_modified_fields(base, nullptr);
        return recorder.tokens;
    }
    Recorder recorder;
    Plugins plugins;
    BrushDef::BrushDefinition base;

private:
    BrushDef::IBrushChangeRecorder* old_recorder_ = nullptr;
    BrushDef::IPluginBrushes* old_plugins_ = nullptr;
};

TEST_F(BrushChanges, EachChangedSettingSendsItsToken) {
    struct Case {
        const char* what;
        void (*change)(BrushDef::BrushDefinition&);
        std::vector<Token> tokens;
    };
    // Reals travel as 16.16 fixed point: 0.5 gives 32768. The value -0.25 gives -16383, which fits
    // adding a half to -16384 and cutting towards zero, and 40000 * 65536 exceeds 32 bits, so
    // INT32_MIN is expected. Some edits bring extra tokens or switch parameter: a radius sends
    // three, and feature_size goes under 103 normally but under 270, rescaled to 0.25, once
    // dab_type is 52.
    const std::vector<Case> cases = {
        {"nothing", [](BrushDef::BrushDefinition&) {}, {}},
        {"radius", [](BrushDef::BrushDefinition& d) { d.radius = 12.0f; },
         {{'l', 105, 12 * 65536, {}}, {'l', 106, 65536, {}}, {'s', 33, 0, {}}}},
        {"spread", [](BrushDef::BrushDefinition& d) { d.spread = 2.0f; }, {{'l', 95, 2 * 65536, {}}}},
        {"flow 0.5", [](BrushDef::BrushDefinition& d) { d.flow = 0.5f; }, {{'l', 97, 32768, {}}}},
        {"flow -0.25", [](BrushDef::BrushDefinition& d) { d.flow = -0.25f; }, {{'l', 97, -16383, {}}}},
        {"flow too large", [](BrushDef::BrushDefinition& d) { d.flow = 40000.0f; }, {{'l', 97, INT32_MIN, {}}}},
        {"njitter", [](BrushDef::BrushDefinition& d) { d.njitter = 3; }, {{'l', 11, 196608, {}}}},
        {"post-diffuse", [](BrushDef::BrushDefinition& d) { d.post_diffuse = 2; }, {{'l', 49, 131072, {}}}},
        {"graduation from 1", [](BrushDef::BrushDefinition& d) { d.graduation_animator = 4; }, {{'s', 23, 4, {}}}},
        {"jitter invert", [](BrushDef::BrushDefinition& d) { d.behavior_flags |= 0x80; }, {{'s', 86, 1, {}}}},
        {"method", [](BrushDef::BrushDefinition& d) { d.pen_type = 5; }, {{'s', 3, 5, {}}}},
        {"plug-in method, none current", [](BrushDef::BrushDefinition& d) { d.pen_type = 104; }, {{'s', 3, 2, {}}}},
        {"speckle animator", [](BrushDef::BrushDefinition& d) { d.dynamic_stamp_speckle_thickness_animator = 4; },
         {{'s', 280, 3, {}}}},
        {"audio flag", [](BrushDef::BrushDefinition& d) { d.audio.depth.enabled = true; }, {{'s', 293, 1, {}}}},
        {"clone flags", [](BrushDef::BrushDefinition& d) { d.clone_flags = 0x05; }, {{'s', 79, 1, {}}, {'s', 81, 1, {}}}},
        {"feature size", [](BrushDef::BrushDefinition& d) { d.feature_size = 2.0f; }, {{'l', 103, 2 * 65536, {}}}},
        {"speckle feature size", [](BrushDef::BrushDefinition& d) { d.dab_type = 52; d.feature_size = 50.5f; },
         {{'s', 57, 52, {}}, {'l', 270, 16384, {}}}},
        {"particle count, dynamic stamp", [](BrushDef::BrushDefinition& d) { d.dab_type = 48; d.particle_count = 0.5f; },
         {{'s', 57, 48, {}}, {'l', 270, 32768, {}}}},
        {"particle count", [](BrushDef::BrushDefinition& d) { d.particle_count = 0.5f; }, {{'l', 243, 32768, {}}}},
        {"never sent", [](BrushDef::BrushDefinition& d) {
             // These fields differ from the base and still must produce no token; only bit 0 of
             // behavior_flags is touched here, since bit 0x80 does send one.
             d.version_number = 3; d.squeeze_log = 9; d.foreground_color = 5; d.use_multicore = 0;
             d.volume_animator = 5; d.brush_control_flags = 1; d.behavior_flags |= 1; d.relaxation = 2;
         }, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(changes(c.change), c.tokens) << c.what;
}

// Changes a setting's field: a number by a half, a flag or a 16-bit value by one.
void change_setting(BrushDef::BrushDefinitionPacked& d, const BrushDef::BrushSetting& s) {
    // The offset counts from the start of the packed record, hence the byte pointer.
    unsigned char* at = reinterpret_cast<unsigned char*>(&d) + s.offset;
    switch (brush_setting_parameter_kind(s)) {
    case 'F': brush_setting_float(d, s) += 0.5f; break;
    case 'B': *at = *at ? 0 : 1; break;
    default: {
        int16_t v;
        // Copied out and back because a field in a packed record may not be aligned for an
        // int16_t.
        std::memcpy(&v, at, sizeof v);
        v = int16_t(v + 1);
        std::memcpy(at, &v, sizeof v);
    }
    }
}

// Every setting with a script parameter is sent under that parameter, one
// token each, in the fixed order; the count (its own token), the speckle
// animator (sent one below) and the alpha wells (sent by their controls) aside.
TEST_F(BrushChanges, ScriptParameterSettingsAreSentUnderTheirParametersInOrder) {
    // 243 has its own case in the first test, and 280 is expected there with 3 for a field value
    // of 4.
    auto aside = [](int16_t n) { return n == 243 || n == 280 || n == 282 || n == 283; };
    BrushDef::BrushDefinition all = base;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        const int16_t n = s.parameter.number;
        if (n < 0 || aside(n)) continue;
        BrushDef::BrushDefinition now = base;
        change_setting(now, s);
        // The same change is gathered in one record, so the loop checks settings singly and the
        // final encoding checks their order together.
        change_setting(all, s);
        recorder.tokens.clear();
        now.encode_modified_fields(base, nullptr);
        // Must stop the test on failure, because the next lines read tokens[0].
        ASSERT_EQ(recorder.tokens.size(), 1u) << s.name;
        EXPECT_EQ(recorder.tokens[0].parameter, n) << s.name;
        EXPECT_EQ(recorder.tokens[0].kind, brush_setting_parameter_kind(s) == 'F' ? 'l' : 's') << s.name;
    }
    std::vector<int16_t> order;
    // Both ends are included, so run(207, 212) appends six numbers.
    auto run = [&order](int first, int last) {
        for (int n = first; n <= last; ++n) order.push_back(int16_t(n));
    };
    // The runs spell out the expected sequence: 206, 218 to 240, 207 to 211, 194 to 205, 212, and
    // then upwards from 241 with the numbers set aside left out, 99 parameters in all.
    run(206, 206); // with the other pen expressions
    run(218, 240);
    run(207, 212);
    order.erase(order.end() - 1); // 212 follows the lattice watercolour's
    run(194, 205);
    run(212, 212);
    run(241, 242);
    run(244, 267);
    run(271, 279);
    run(281, 281);
    run(284, 304);
    recorder.tokens.clear();
    all.encode_modified_fields(base, nullptr);
    std::vector<int16_t> sent;
    for (const Token& t : recorder.tokens) sent.push_back(t.parameter);
    EXPECT_EQ(sent, order);
}

TEST_F(BrushChanges, AnimatorRangesOrderAndChannels) {
    // Zero lies below the graduation animator's None value of 1, so moving from 0 to 1 is no
    // change there, while the radius animator compares the raw numbers.
    base.graduation_animator = 0;
    base.radius_animator = 0;
    EXPECT_EQ(changes([](BrushDef::BrushDefinition& d) { d.graduation_animator = 1; }), std::vector<Token>{})
        << "an earlier 0 counts as None";
    EXPECT_EQ(changes([](BrushDef::BrushDefinition& d) { d.radius_animator = 1; }), (std::vector<Token>{{'s', 19, 1, {}}}))
        << "the radius source has no range: 0 and 1 differ";
    EXPECT_EQ(changes([](BrushDef::BrushDefinition&) {}), std::vector<Token>{})
        << "equal definitions send nothing, even with a source outside its range";
    // Tokens follow the fixed order, not the order of the changes.
    base = BrushDef::BrushDefinition();
    // Replacing the base drops the fixture's radius and pen type; only the radius is set again.
    base.radius = 10.0f;
    // The fields are assigned in reverse of the expected output. base_angle accounts for
    // parameters 28 and 33, then grain gives 0.25 * 65536 = 16384 and opacity 32768.
    EXPECT_EQ(changes([](BrushDef::BrushDefinition& d) {
                  d.opacity = 0.5f;
                  d.grain = 0.25f;
                  d.base_angle = 1.0f;
              }),
              (std::vector<Token>{{'l', 28, 65536, {}}, {'s', 33, 0, {}}, {'l', 1, 16384, {}}, {'l', 2, 32768, {}}}));
    // A channel given is the one every token goes to.
    BrushDef::BrushDefinition now = base;
    now.opacity = 0.5f;
    // Any distinct address will do as a channel, since the recorder stores the pointer and the
    // test only compares it.
    auto* channel = reinterpret_cast<session_channel*>(&now);
    now.encode_modified_fields(base, channel);
    EXPECT_EQ(recorder.channel, channel);
}

TEST_F(BrushChanges, APluginMethodSendsTheCurrentPluginBrushByName) {
    const unsigned char name[] = "\x04" "Glow";
    plugins.name = name;
    // With a name available, text under 287 replaces the short under 3 that the same pen type
    // sends when no plug-in brush is current.
    EXPECT_EQ(changes([](BrushDef::BrushDefinition& d) { d.pen_type = 104; }), (std::vector<Token>{{'t', 287, 0, "Glow"}}));
    EXPECT_EQ(plugins.updates, 1);
}

// Every slider and pop-up of the settings table is sent under its script
// face's parameter, once, when its field alone changed: by the encoder's own
// code in its fixed order, or after everything else for a control that code
// does not name.
template <class T> T& FieldOf(BrushDef::BrushDefinition& d, const BrushDef::BrushSetting& s) {
    // The cast to the packed base comes first because offsets are relative to that part, not to
    // the derived object.
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(static_cast<BrushDef::BrushDefinitionPacked*>(&d)) + s.offset);
}

void ChangeField(BrushDef::BrushDefinition& d, const BrushDef::BrushSetting& s) {
    switch (s.codec) {
    case BrushDef::BrushCodec::kFloat:
    case BrushDef::BrushCodec::kAngle: brush_setting_float(d, s) += 0.25f; break;
    // Switches between 2 and 3, so the value is sure to change and keeps clear of 0 and 1, which
    // can count as the same None.
    case BrushDef::BrushCodec::kAnimator: FieldOf<int8_t>(d, s) = FieldOf<int8_t>(d, s) == 2 ? 3 : 2; break;
    case BrushDef::BrushCodec::kDabType:
    case BrushDef::BrushCodec::kProfile: FieldOf<int32_t>(d, s) += 1; break;
    default: FieldOf<int16_t>(d, s) += 1; break;
    }
}

TEST_F(BrushChanges, EverySliderAndPopupOfTheTableIsSentOnceUnderItsParameter) {
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(BrushDef::brush_script_controls().empty());
    // The volume expression is recorded by its pop-up's line alone.
    const std::string neverSent = "volume-animator";
    for (const BrushDef::BrushSetting* s : BrushDef::brush_script_controls()) {
        BrushDef::BrushDefinition now = base;
        ChangeField(now, *s);
        recorder.tokens.clear();
        now.encode_modified_fields(base, nullptr);
        int sent = 0;
        // Counts only the setting's own parameter, because a change such as the radius
        // legitimately brings other tokens along.
        for (const Token& t : recorder.tokens) sent += t.parameter == s->control.script.token ? 1 : 0;
        EXPECT_EQ(sent, s->name == neverSent ? 0 : 1) << s->name;
    }
    recorder.tokens.clear();
    BrushDef::BrushDefinition same = base;
    same.encode_modified_fields(base, nullptr);
    EXPECT_TRUE(recorder.tokens.empty());
}

// Uses no fixture, so nothing is registered here. The opacity and a plug-in range pen type both
// differ, which leads the encoder into work it would normally record; returning at all is the pass
// condition.
TEST(BrushChangesHeadless, WithoutARecorderNothingIsSentAndNothingBreaks) {
    BrushDef::BrushDefinition a, b;
    b.opacity = 0.25f;
    b.pen_type = 150;
    b.encode_modified_fields(a, nullptr);
    SUCCEED();
}

} // namespace brushdef_changes_test
