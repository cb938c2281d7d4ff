// The Linux font services against the DejaVu fonts that fonts-dejavu-core
// installs: the system font list, glyph outlines, kerning from the face's
// kerning table and text measuring.
#include "platform/font/kvo_font.h"
#include "platform/linux/lnx_kerning.h"
#include "platform/font/text_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A string without text can give null; it is turned into empty text so that comparing and printing
// work.
std::string LnxFontUtf8(const TKvoStringUTF8& s) {
    return s.GetUTF8() ? s.GetUTF8() : "";
}

// Each test starts and ends without a process-wide list or open faces.
class LnxFontTest : public ::testing::Test {
protected:
    // The font list is shared by the whole process, so it is dropped after each test; otherwise
    // one test's list and open faces would serve the next.
    void TearDown() override { TFontList::ShutDown(); }

    // The caller owns the font's one reference. Only name and size are set, so finding the face
    // rests on the name.
    static TKvoFont* Font(const char* name, float size) {
        TKvoFont* font = nullptr;
        TKvoFont::Create(&font);
        font->SetName(TKvoStringUTF8(name));
        font->SetSize(size);
        return font;
    }
};

TEST_F(LnxFontTest, TheSystemListHoldsTheDejaVuFacesInFamilyOrder) {
    TFontList* list = TFontList::GetFontList();
    ASSERT_NE(list, nullptr);
    // A second request answers the same list instead of scanning the fonts again.
    EXPECT_EQ(TFontList::GetFontList(), list);
    ASSERT_GT(list->CountFonts(), 0u);
    EXPECT_EQ(list->GetType0Count(), list->CountFonts());
    EXPECT_EQ(list->GetType1Count(), 0);
    EXPECT_EQ(list->GetInsertedCount(), list->CountFonts());

    // Writing i + 1 < count instead of i < count - 1 avoids the wrap of an unsigned zero. The
    // check inside allows equal names, since a family may have several faces.
    for (unsigned i = 0; i + 1 < list->CountFonts(); ++i)
        EXPECT_FALSE(list->At(int(i + 1))->DisplayName() < list->At(int(i))->DisplayName()) << i;
    // Every face's number finds that face.
    for (unsigned i = 0; i < list->CountFonts(); ++i) {
        TKvoFont* found = nullptr;
        // This holds only while no two faces share a number, because the first match would hide
        // the second.
        EXPECT_EQ(list->FindFontNum(list->At(int(i))->GetFontNum(), found), int(i));
        EXPECT_EQ(found, list->At(int(i)));
    }

    TKvoFont* face = nullptr;
    // The position counts from 1, so a hit is above 0 and its face sits at position - 1.
    const int position = list->FindFont(TKvoStringUTF8("dejavu sans bold"), 255, 0, 0, face, 0);
    ASSERT_GT(position, 0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face, list->At(position - 1));
    EXPECT_EQ(LnxFontUtf8(face->Name()), "DejaVu Sans Bold");
    EXPECT_EQ(LnxFontUtf8(face->DisplayName()), "DejaVu Sans");
    EXPECT_EQ(LnxFontUtf8(face->StyleName()), "Bold");
    EXPECT_EQ(LnxFontUtf8(face->PostscriptName()), "DejaVuSans-Bold");
    EXPECT_EQ(face->GetFontType(), 0);
    // The bold face carries the same style bits as a new font. Its boldness shows in the names,
    // not in the style value.
    EXPECT_EQ(face->GetFontStyle(), 0x80000000u);

    ASSERT_GT(list->FindFont(TKvoStringUTF8("DejaVu Sans"), 255, 0, 0, face, 0), 0);
    EXPECT_EQ(LnxFontUtf8(face->DisplayName()), "DejaVu Sans");
}

TEST_F(LnxFontTest, AMissingNameFindsTheFaceStandingInForHelvetica) {
    TKvoStringUTF8 substitute;
    // The list has no need of a face called Helvetica: the name that stands in for it comes from
    // the system, and the test asks for it instead of fixing one.
    ASSERT_TRUE(SysDepGetFallbackSubstitute(substitute));
    TFontList* list = TFontList::GetFontList();
    TKvoFont* face = nullptr;
    const int position =
        list->FindFont(TKvoStringUTF8("No Such Font Anywhere"), 255, 0, 0, face, 0);
    ASSERT_GT(position, 0);
    ASSERT_NE(face, nullptr);
    // Known by its full name, or by its PostScript name where several files
    // of the face are merged into one entry under another file's full name.
    EXPECT_TRUE(face->Name().IsEqualNotCaseSensitive(substitute) ||
                face->PostscriptName().IsEqualNotCaseSensitive(substitute))
        << LnxFontUtf8(face->Name());
}

TEST_F(LnxFontTest, ShutDownLetsTheNextRequestBuildAFreshList) {
    TFontList* first = TFontList::GetFontList();
    const unsigned count = first->CountFonts();
    // The extra reference keeps the old list alive past ShutDown, so its count can be read. The 1
    // that remains is this one, which shows that the process-wide reference is gone.
    first->AddRef(); // watch it go
    TFontList::ShutDown();
    EXPECT_EQ(first->RefCount(), 1);
    first->Release();
    TFontList* second = TFontList::GetFontList();
    ASSERT_NE(second, nullptr);
    // Equal counts show that the second list was filled again. The pointers are not compared,
    // since the new list may get the old one's address.
    EXPECT_EQ(second->CountFonts(), count);
}

TEST_F(LnxFontTest, TheSystemFontHasAName) {
    const TKvoStringUTF8* name = TKvoFont::GetSystemFontName();
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->IsEmpty());
    // The same pointer comes back on each call, so the name stays with the font code and the
    // caller releases nothing.
    EXPECT_EQ(TKvoFont::GetSystemFontName(), name);
    EXPECT_TRUE(SysDepInitTrueType());
}

// ---- outlines ----

struct Recorded {
    char kind; // M move, L line, Q quadratic, C cubic, Z close
    // The points stand in the order of the callback's arguments, control points first and the end
    // point last, so back() is where the pen stops. A close has none.
    std::vector<TOutlinePoint> points;
};

// A pointer to this travels through BuildOutline as the data argument, and each callback below
// casts it back, so nothing else may be passed with these callbacks.
struct Recorder {
    std::vector<Recorded> calls;
};

int RecordMove(const TOutlinePoint& p, bool flag, void* data) {
    EXPECT_FALSE(flag);
    static_cast<Recorder*>(data)->calls.push_back({'M', {p}});
    return 0;
}
int RecordLine(const TOutlinePoint& p, void* data) {
    static_cast<Recorder*>(data)->calls.push_back({'L', {p}});
    return 0;
}
int RecordQuad(const TOutlinePoint& c, const TOutlinePoint& p, void* data) {
    static_cast<Recorder*>(data)->calls.push_back({'Q', {c, p}});
    return 0;
}
int RecordCubic(const TOutlinePoint& c1, const TOutlinePoint& c2, const TOutlinePoint& p,
                void* data) {
    static_cast<Recorder*>(data)->calls.push_back({'C', {c1, c2, p}});
    return 0;
}
int RecordClose(void* data) {
    static_cast<Recorder*>(data)->calls.push_back({'Z', {}});
    // If a value other than 0 stopped the trace, the 'O' test would miss its second contour, which
    // comes after the first close.
    return 1; // results are not examined
}

// Puts the kinds of the calls into one string, such as "MMLLLLZ", so that a whole outline's shape
// is compared at once.
std::string Kinds(const Recorder& r) {
    std::string kinds;
    for (const Recorded& call : r.calls)
        kinds += call.kind;
    return kinds;
}

TEST_F(LnxFontTest, OutlineOfIStartsAtTheOriginAndIsInPointsAtTheFontSize) {
    // At 2048 points one font unit of DejaVu Sans is one point.
    TKvoFont* font = Font("DejaVu Sans", 2048.0f);
    Recorder recorder;
    // Values of -1 show which metrics the trace writes: only the advance width changes.
    TKvoCharacterMetrics metrics{-1.0f, -1.0f, -1.0f};
    EXPECT_EQ(font->BuildOutline(RecordMove, RecordLine, RecordQuad, RecordCubic, RecordClose, 'I',
                                 metrics, &recorder),
              0u);
    // The first move goes to the origin and the second starts the contour. Four lines draw the
    // bar, the last one back to its start, and then the contour is closed.
    ASSERT_EQ(Kinds(recorder), "MMLLLLZ");
    const float expected[][2] = {{0, 0}, {201, 1493}, {403, 1493}, {403, 0}, {201, 0}, {201, 1493}};
    // Only the first six of the seven calls have a point; the closing one has none to index.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(recorder.calls[i].points[0].x, expected[i][0]) << i;
        EXPECT_EQ(recorder.calls[i].points[0].y, expected[i][1]) << i;
    }
    EXPECT_EQ(metrics.offset, -1.0f);
    EXPECT_EQ(metrics.advanceWidth, 604.0f);
    EXPECT_EQ(metrics.advanceHeight, -1.0f);
    // The eight-argument form leaves no callbacks behind.
    EXPECT_EQ(font->GetCallBacks().moveTo, nullptr);
    EXPECT_EQ(font->GetCallBacks().closePath, nullptr);

    font->SetSize(72.0f);
    // Without callbacks the trace still finds the glyph and writes the advance, so this form can
    // be used to measure. No recorder is needed either, hence the null data.
    font->SetCallBacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(font->BuildOutline('I', metrics, nullptr), 0u); // unset callbacks are skipped
    // The advance scales with the size: 604 x 72 / 2048 is 21.234375.
    EXPECT_EQ(metrics.advanceWidth, 604.0f * 72.0f / 2048.0f);
    font->Release();
}

TEST_F(LnxFontTest, CurvedOutlinesComeAsClosedCubicContours) {
    TKvoFont* font = Font("DejaVu Sans", 2048.0f);
    font->SetCallBacks(RecordMove, RecordLine, RecordQuad, RecordCubic, RecordClose);
    Recorder recorder;
    TKvoCharacterMetrics metrics;
    ASSERT_EQ(font->BuildOutline('O', metrics, &recorder), 0u);
    EXPECT_NE(font->GetCallBacks().moveTo, nullptr); // the three-argument form keeps them

    const std::string kinds = Kinds(recorder);
    // TrueType curves are quadratic, but they arrive here as cubics, so a client needs the cubic
    // callback for these faces.
    EXPECT_EQ(kinds.find('Q'), std::string::npos);
    EXPECT_NE(kinds.find('C'), std::string::npos);
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].points[0].x, 0.0f);
    EXPECT_EQ(recorder.calls[0].points[0].y, 0.0f);
    EXPECT_EQ(kinds.back(), 'Z');

    // Two contours, each ending where it began; every point inside the box
    // of the advance and the font's ascent and descent.
    int contours = 0;
    TOutlinePoint start{}, pen{};
    // Starts behind the move to the origin, which belongs to no contour and would otherwise be
    // counted as one.
    for (size_t i = 1; i < recorder.calls.size(); ++i) {
        const Recorded& call = recorder.calls[i];
        for (const TOutlinePoint& p : call.points) {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, metrics.advanceWidth);
            // The lower bound is the font's descent and the upper one its ascent, in font units,
            // which are points at this size.
            EXPECT_GE(p.y, -483.0f);
            EXPECT_LE(p.y, 1901.0f);
        }
        if (call.kind == 'M') {
            ++contours;
            // start remembers where the contour began, and pen follows the last point delivered.
            start = pen = call.points[0];
        } else if (call.kind == 'Z') {
            // A close moves nothing by itself, so the last line or curve must already have
            // returned to the start.
            EXPECT_EQ(pen.x, start.x);
            EXPECT_EQ(pen.y, start.y);
        } else {
            pen = call.points.back();
        }
    }
    // The letter has an outer and an inner ring.
    EXPECT_EQ(contours, 2);
    EXPECT_EQ(metrics.advanceWidth, 1612.0f);
    font->Release();
}

TEST_F(LnxFontTest, ACharacterWithoutAGlyphDeliversNothing) {
    TKvoFont* font = Font("DejaVu Sans", 72.0f);
    // 0xFFFF is not a character and 0xD800 is half of a surrogate pair, so no face has a glyph for
    // them. The answer is still 0, which means that a caller sees the difference only in the
    // missing calls and the untouched metrics.
    for (unsigned short c : {0xFFFF, 0xD800}) {
        Recorder recorder;
        TKvoCharacterMetrics metrics{1.0f, 2.0f, 3.0f};
        EXPECT_EQ(font->BuildOutline(RecordMove, RecordLine, RecordQuad, RecordCubic, RecordClose,
                                     c, metrics, &recorder),
                  0u);
        EXPECT_TRUE(recorder.calls.empty()) << c;
        EXPECT_EQ(metrics.advanceWidth, 2.0f);
    }
    // A space has a glyph without contours: the move to the origin and its advance.
    Recorder recorder;
    TKvoCharacterMetrics metrics;
    // At 2048 the advance can be compared in font units, as in the outline test.
    font->SetSize(2048.0f);
    EXPECT_EQ(font->BuildOutline(RecordMove, RecordLine, RecordQuad, RecordCubic, RecordClose, ' ',
                                 metrics, &recorder),
              0u);
    EXPECT_EQ(Kinds(recorder), "M");
    EXPECT_EQ(metrics.advanceWidth, 651.0f);
    font->Release();
}

bool SameCalls(const Recorder& a, const Recorder& b) {
    // The sizes are compared first, here and for each call's points, because the loops index both
    // recorders by the lengths of a. Coordinates must be equal to the bit of a float, as a
    // repeated trace does the same arithmetic or reuses the same result.
    if (a.calls.size() != b.calls.size()) return false;
    for (size_t i = 0; i < a.calls.size(); ++i) {
        if (a.calls[i].kind != b.calls[i].kind || a.calls[i].points.size() != b.calls[i].points.size())
            return false;
        for (size_t k = 0; k < a.calls[i].points.size(); ++k)
            if (a.calls[i].points[k].x != b.calls[i].points[k].x || a.calls[i].points[k].y != b.calls[i].points[k].y)
                return false;
    }
    return true;
}

TEST_F(LnxFontTest, AGlyphTracedAgainDeliversWhatItsFirstTraceDid) {
    // The outline of a glyph is kept per face and size: the next trace of it,
    // with other glyphs and sizes between, after ShutDown too, gives the same
    // calls and advance, and another size its own outline.
    const auto trace = [](TKvoFont* font, unsigned short c, Recorder& recorder, TKvoCharacterMetrics& metrics) {
        return font->BuildOutline(RecordMove, RecordLine, RecordQuad, RecordCubic, RecordClose, c, metrics,
                                  &recorder);
    };
    TKvoFont* font = Font("DejaVu Sans", 36.0f);
    for (unsigned short c : {0x67, 0x26, 0x20, 0xFFFF}) { // g, &, space, none
        Recorder first, again, other, fresh;
        // All four metrics start alike, so those of two traces can be compared even where the
        // trace writes nothing.
        TKvoCharacterMetrics m1{1, 2, 3}, m2{1, 2, 3}, m3{1, 2, 3}, m4{1, 2, 3};
        ASSERT_EQ(trace(font, c, first, m1), 0u) << c;
        // The order is 36 points, 72 points, 'W' at 36 and then the first character at 36 again.
        // An outline kept without regard to size or character would give itself away in the last
        // trace.
        font->SetSize(72.0f);
        ASSERT_EQ(trace(font, c, other, m3), 0u) << c;
        font->SetSize(36.0f);
        Recorder between;
        TKvoCharacterMetrics mb;
        (void)trace(font, 'W', between, mb);
        ASSERT_EQ(trace(font, c, again, m2), 0u) << c;
        EXPECT_TRUE(SameCalls(first, again)) << c;
        EXPECT_EQ(m1.advanceWidth, m2.advanceWidth) << c;
        EXPECT_EQ(m1.offset, 1.0f);
        if (c != 0xFFFF) {
            // Twice the size gives exactly twice the advance, since doubling a float loses
            // nothing. The outline's points are compared with a small tolerance instead.
            EXPECT_EQ(m3.advanceWidth, m1.advanceWidth * 2.0f) << c;
            ASSERT_EQ(Kinds(other), Kinds(first)) << c;
            for (size_t i = 0; i < first.calls.size(); ++i)
                for (size_t k = 0; k < first.calls[i].points.size(); ++k)
                    EXPECT_FLOAT_EQ(other.calls[i].points[k].x, first.calls[i].points[k].x * 2.0f) << c;
        } else {
            EXPECT_TRUE(first.calls.empty());
            EXPECT_EQ(m1.advanceWidth, 2.0f) << "no glyph leaves the metrics";
        }
        // The font outlives the list and the open faces. The next trace has to open its face again
        // and still deliver the same outline.
        TFontList::ShutDown();
        ASSERT_EQ(trace(font, c, fresh, m4), 0u) << c;
        EXPECT_TRUE(SameCalls(first, fresh)) << c;
        EXPECT_EQ(m4.advanceWidth, m1.advanceWidth) << c;
    }
    font->Release();
}

TEST_F(LnxFontTest, EachFontTracesTheFaceItsNameNamesAsNamesChange) {
    // Fonts of two faces traced in turn, and a font whose name changes
    // between traces, each deliver their own face's outline: the same as a
    // font of that name alone. A name is read up to a NUL in it.
    const auto trace = [](TKvoFont* font, Recorder& recorder) {
        TKvoCharacterMetrics metrics;
        return font->BuildOutline(RecordMove, RecordLine, RecordQuad, RecordCubic, RecordClose, 'a', metrics,
                                  &recorder);
    };
    TKvoFont* sans = Font("DejaVu Sans", 36.0f);
    TKvoFont* serif = Font("DejaVu Serif", 36.0f);
    // Each face is traced once as the pattern for the checks that follow.
    Recorder sans_alone, serif_alone;
    ASSERT_EQ(trace(sans, sans_alone), 0u);
    ASSERT_EQ(trace(serif, serif_alone), 0u);
    // If the two faces gave equal outlines, the comparisons below could not notice a mix-up.
    ASSERT_FALSE(SameCalls(sans_alone, serif_alone)) << "the faces differ";
    // Taking turns twice makes each trace follow one of the other face, so a face remembered from
    // the trace before would be caught.
    for (int round = 0; round < 2; ++round) {
        Recorder a, b;
        ASSERT_EQ(trace(sans, a), 0u);
        ASSERT_EQ(trace(serif, b), 0u);
        EXPECT_TRUE(SameCalls(a, sans_alone)) << round;
        EXPECT_TRUE(SameCalls(b, serif_alone)) << round;
    }
    TKvoFont* renamed = Font("DejaVu Sans", 36.0f);
    // The string holds "DejaVu Serif", a zero and an 'x'. Reading up to the zero leaves "DejaVu
    // Serif", so the serif outline is expected.
    TKvoStringUTF8 with_nul("DejaVu Serif");
    with_nul += char16_t(0);
    with_nul += 'x';
    const struct {
        TKvoStringUTF8 name;
        const Recorder* expected;
    } names[] = {{TKvoStringUTF8("DejaVu Serif"), &serif_alone},
                 {TKvoStringUTF8("DejaVu Sans"), &sans_alone},
                 {with_nul, &serif_alone}};
    for (const auto& n : names) {
        // The same font object is renamed between traces. The face must be chosen by the present
        // name, not by the one it had when it was last opened.
        renamed->SetName(n.name);
        Recorder r;
        ASSERT_EQ(trace(renamed, r), 0u);
        EXPECT_TRUE(SameCalls(r, *n.expected)) << LnxFontUtf8(n.name);
    }
    renamed->Release();
    serif->Release();
    sans->Release();
}

TEST_F(LnxFontTest, PostScriptAndUnknownNamesStillGiveAnOutline) {
    // The first is a PostScript name, which differs from the full name "DejaVu Sans Bold"; the
    // second matches nothing and gets the face that stands in.
    for (const char* name : {"DejaVuSans-Bold", "No Such Font Anywhere"}) {
        TKvoFont* font = Font(name, 72.0f);
        Recorder recorder;
        TKvoCharacterMetrics metrics;
        EXPECT_EQ(font->BuildOutline(RecordMove, RecordLine, RecordQuad, RecordCubic, RecordClose,
                                     'A', metrics, &recorder),
                  0u)
            << name;
        // More than two calls means more than the move to the origin and the first contour's move,
        // so something was drawn. Which face stands in is left open.
        EXPECT_GT(recorder.calls.size(), 2u) << name;
        EXPECT_GT(metrics.advanceWidth, 0.0f) << name;
        font->Release();
    }
}

// ---- kerning ----

TEST_F(LnxFontTest, KerningComesFromTheFacesKerningTable) {
    // DejaVu Sans kerns A-V by -131 and T-o by -348 of its 2048 units per em.
    TKvoFont* font = Font("DejaVu Sans", 72.0f);
    // -131 of 2048 units equals -262 of 4096, and the result is in points: 72 x -262 / 4096 is
    // -4.60546875.
    EXPECT_EQ(font->FindKerning('A', 'V'), 72.0f * (-262.0f / 4096.0f));
    EXPECT_EQ(font->FindKerning('T', 'o'), 72.0f * (-696.0f / 4096.0f));
    EXPECT_EQ(font->FindKerning('o', 'o'), 0.0f);
    EXPECT_EQ(font->FindKerning(0xC0, 'V'), 0.0f); // codes of 128 and above never kern
    ASSERT_NE(font->GetKerning(), nullptr);
    // The cast is unchecked and relies on the source being a TKvoFamilyKerning, so another kind of
    // source here would need a change to this line.
    EXPECT_GT(static_cast<TKvoFamilyKerning*>(font->GetKerning())->GetPairCount(), 0);
    font->Release();

    // The bold face has its own pairs.
    TKvoFont* bold = Font("DejaVu Sans Bold", 72.0f);
    EXPECT_EQ(bold->FindKerning('A', 'V'), 72.0f * (-278.0f / 4096.0f));
    bold->Release();
}

TEST_F(LnxFontTest, AFaceWithoutKerningKernsByTheBaseOffset) {
    TKvoFont* mono = Font("DejaVu Sans Mono", 10.0f);
    mono->SetBaseKerningOffset(0.5f);
    // The offset is a fraction of the size, so 10 x 0.5 is 5 points. The pair of zeros gives the
    // same, although it asks for no table.
    EXPECT_EQ(mono->FindKerning('A', 'V'), 5.0f);
    EXPECT_EQ(mono->FindKerning(0, 0), 5.0f);
    mono->Release();

    TKvoFont* sans = Font("DejaVu Sans", 72.0f);
    sans->SetBaseKerningOffset(0.25f);
    // The offset is added to the pair's width before the size is applied: 18 points less
    // 4.60546875.
    EXPECT_EQ(sans->FindKerning('A', 'V'), 72.0f * (0.25f - 262.0f / 4096.0f));
    sans->Release();
}

TEST(LnxKerningWidth, ScalesTo4096thsAndStaysClearOfTheSignAndMagnitudeForm) {
    // The first number is the kerning in font units, the second the units per em: -131 x 4096 /
    // 2048 is -262.
    EXPECT_EQ(LNX_KerningWidth(-131, 2048), -262);
    EXPECT_EQ(LNX_KerningWidth(-131, 1000), -537); // -536.576 rounds to nearest
    // The exact value is -30000, whose 16 bits start with 100 and would be read back as sign and
    // magnitude. Values below -0x6000 fall in that range, so they stop at -0x6000.
    EXPECT_EQ(LNX_KerningWidth(-15000, 2048), -0x6000);
    // 40000 scales to 80000, more than a signed 16-bit width holds, so it stops at the largest
    // one.
    EXPECT_EQ(LNX_KerningWidth(40000, 2048), 0x7FFF);
    // With zero units per em there is nothing to divide by, and the width is 0.
    EXPECT_EQ(LNX_KerningWidth(10, 0), 0);
}

// ---- text measuring ----

using Zantiq::Orvella::Platform::Mac::TextMetrics;

TEST_F(LnxFontTest, MeasureStringGivesTheWidestLineAndOneLineHeightPerLine) {
    const auto empty = TextMetrics::measureString(L"");
    EXPECT_EQ(empty.width, 0);
    // An empty string still counts as one line, so it has a height but no width.
    EXPECT_GT(empty.height, 0);

    const auto one = TextMetrics::measureString(L"Hello");
    EXPECT_GT(one.width, 0);
    EXPECT_EQ(one.height, empty.height);

    const auto two = TextMetrics::measureString(L"Hi\nHello");
    EXPECT_EQ(two.width, one.width);
    // The heights are whole pixels. Two lines rounded together can differ by one from one rounded
    // line doubled.
    EXPECT_NEAR(two.height, 2 * one.height, 1);
    const auto crlf = TextMetrics::measureString(L"Hi\r\nHello");
    // The carriage return adds neither width nor a further line.
    EXPECT_EQ(crlf.width, two.width);
    EXPECT_EQ(crlf.height, two.height);
    EXPECT_GT(TextMetrics::measureString(L"Hello, world").width, one.width);
}

TEST_F(LnxFontTest, MeasureStringInDejaVuSansAppliesKerning) {
    const TKvoStringUTF8* name = TKvoFont::GetSystemFontName();
    // The pixel values below hold for this one font, so the test is skipped where the system's
    // interface font is another.
    if (!name || LnxFontUtf8(*name) != "DejaVu Sans")
        GTEST_SKIP() << "the interface font is not DejaVu Sans";
    // 13-pixel DejaVu Sans: line height 2384 units, 'I' 604 units.
    EXPECT_EQ(TextMetrics::measureString(L"I").height, 15);
    EXPECT_EQ(TextMetrics::measureString(L"IIII").width, 15); // 4 x 604 x 13 / 2048 = 15.3
    // The same letters; only the kerning differs.
    EXPECT_LT(TextMetrics::measureString(L"AVAVAVAVAV").width,
              TextMetrics::measureString(L"AAAAAVVVVV").width);
}

} // namespace
