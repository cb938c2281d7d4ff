// Brush libraries opened from disk: categories and variants found in the
// application's and the user's trees, the variant installed at opening, the
// switch between variants with the user cache, saving and defaults, the
// category data written on a user's pick, and the faults a switch or a
// write must not cause.
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_paths.h"
#include "brushparams/pen_picture.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "brushlib_fixture.h"
#include "content/content_test_support.h"
#include "databinding/list_data_source.h"
#include "platform/services/app_services.h"

#include "support/current_brush.h"
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushlib_test {

namespace {

// Builds category data in which only the current variant is set; the other fields keep their
// defaults, so the category is visible and hides nothing.
CategoryData Remembering(const std::wstring& variant) {
    CategoryData data;
    data.currentVariant = variant;
    return data;
}

// The keys come in the library's own order, which the comparisons below check too. A null library
// gives an empty list, so a failed lookup shows as a failed comparison and not as a crash.
std::vector<std::wstring> Keys(Zantiq::Orvella::Content::Library* library) {
    std::vector<std::wstring> keys;
    if (library) library->ForEachItem([&](LibraryItem* item) { keys.push_back(item->GetKey()); });
    return keys;
}

} // namespace

// Gives each test a library "Lib" in the application's tree: Alpha with One (radius 5) and Two
// (radius 7), and Beta with Three (radius 9). The radii differ so that the active brush's radius
// tells which variant was loaded.
class BrushLibraries : public BrushLibraryTest {
protected:
    // The folders have to be started before the first file is written. The library is not opened
    // here, because many tests first add files that opening must find.
    void SetUp() override {
        BrushLibraryTest::SetUp();
        StartContents();
        AppFile("Lib/Alpha.jpg", "alpha icon");
        AppFile("Lib/Alpha/One.xml", VariantText(5));
        AppFile("Lib/Alpha/Two.xml", VariantText(7));
        // Two is remembered although One sorts first, so landing on Two shows that the category
        // data was read. Beta has no such file.
        AppFile("Lib/Alpha/Category.data", category_data_text(Remembering(L"Two")));
        AppFile("Lib/Beta.jpg", "beta icon");
        AppFile("Lib/Beta/Three.xml", VariantText(9));
        // Not categories: a folder without its icon, an icon in capitals.
        AppFile("Lib/NoIcon/x.xml", VariantText(3));
        AppFile("Lib/Capital.JPG", "x");
    }
    bool Open() { return open_brush_library(L"Lib", true); }
    // The path starts below "Lib/", while `UserFile` takes one that starts below "Brushes/" and so
    // needs the "Lib/" written out.
    std::string UserPath(const std::string& relative) { return userBrushes + "Lib/" + relative; }
    // True for folders as well as files; the mirroring check asks about folders.
    bool UserHas(const std::string& relative) { return std::filesystem::exists(UserPath(relative)); }
    // Asks the state afresh at each call, so the answer follows a switch of category.
    BrushVariantLibrary* Variants() { return BrushVariantLibrary::Current(state); }
};

TEST_F(BrushLibraries, OpeningInstallsTheRememberedVariantAndMirrorsTheFolders) {
    ASSERT_TRUE(Open()) << (host.reports.empty() ? "" : host.reports.front());
    EXPECT_EQ(state.brush_library_name, L"Lib");
    // NoIcon and Capital are left out: a category needs both its folder and an icon with the
    // lower-case extension.
    EXPECT_EQ(Keys(BrushCategoryLibrary::Current(state)), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(state.installed_category, L"Alpha");
    EXPECT_EQ(state.installed_variant, L"Two");
    EXPECT_EQ(state.variantKey, L"Two");
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 7.0f);
    EXPECT_EQ(get_category_count(), 2u);
    EXPECT_EQ(get_variant_count(), 2u);
    EXPECT_TRUE(is_application_brush());
    // Mirroring goes by folder and not by category, so NoIcon gets a user folder too although the
    // selector does not list it.
    for (const char* folder : {"Alpha", "Beta", "NoIcon"}) EXPECT_TRUE(UserHas(folder)) << folder;
    std::vector<VariantListItemData> list;
    get_current_brush_category_library_variants(L"Beta", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].key, L"Three");
    // The list still holds Three from the call before. An unknown category has to empty it rather
    // than leave the old entries.
    get_current_brush_category_library_variants(L"Missing", list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(BrushLibraries, VariantsAreTheVariantFilesOfBothTrees) {
    // The cache prefix is matched by letter case, so c_One.xml is skipped while C_One.xml below is
    // a variant. The reserved name and the ".xml" extension match in either case. The test needs a
    // file system that keeps c_One.xml and C_One.xml apart.
    AppFile("Lib/Alpha/c_One.xml", "cached, never a variant");
    AppFile("Lib/Alpha/CATEGORYDATA.XML", "reserved");
    AppFile("Lib/Alpha/Four.XML", VariantText(4));
    AppFile("Lib/Alpha/C_One.xml", VariantText(4));
    AppFile("Lib/Alpha/One.nib", "app preview");
    AppFile("Lib/Alpha/Orphan.nib", "no variant");
    UserFile("Lib/Alpha/One.nib", "user preview");
    UserFile("Lib/Alpha/Mine.xml", VariantText(6));
    // The user's own default of an application variant is the same variant.
    UserFile("Lib/Alpha/Two.xml", VariantText(8));
    ASSERT_TRUE(Open());
    Zantiq::Orvella::Content::Library* alpha = state.variants.GetLibraryByKey(L"Alpha");
    // The application's variants come first in key order, then those only the user has, which is
    // why Mine follows Two. Two exists in both trees but is listed once.
    EXPECT_EQ(Keys(alpha), (std::vector<std::wstring>{L"C_One", L"Four", L"One", L"Two", L"Mine"}));
    unsigned long size = 0;
    const unsigned char* icon = alpha->GetItem(L"One")->GetIcon(size);
    // The text is built from pointer and size, because the bytes are plain file contents and need
    // not end in a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon), size), "user preview");
    // The user's base file is read before the application's.
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 8.0f);
    // Two was found in the application's tree as well, but the user's own file is enough to make
    // it count as the user's brush.
    EXPECT_FALSE(is_application_brush());
}

// The selector's list shows each variant's stroke picture (its ".stk"
// file, the user's before the application's), and the icon of a variant
// that has none; the icon stays the dab picture.
TEST_F(BrushLibraries, EachVariantsListPictureIsItsOwnStroke) {
    AppFile("Lib/Alpha/One.nib", "one dab");
    AppFile("Lib/Alpha/One.stk", "one stroke");
    AppFile("Lib/Alpha/Two.nib", "two dab");
    AppFile("Lib/Alpha/Two.stk", "two stroke");
    UserFile("Lib/Alpha/Two.stk", "two stroke of the user's");
    // Three is a variant of Beta and not of Alpha, so this picture belongs to nothing here and
    // must not add an item.
    AppFile("Lib/Alpha/Three.stk", "no variant");
    AppFile("Lib/Alpha/Four.xml", VariantText(4));
    AppFile("Lib/Alpha/Four.nib", "four dab");
    ASSERT_TRUE(Open());
    Zantiq::Orvella::Content::Library* alpha = state.variants.GetLibraryByKey(L"Alpha");
    ASSERT_NE(alpha, nullptr);
    const auto picture = [&](const wchar_t* key) {
        unsigned long size = 0;
        const unsigned char* bytes = alpha->GetItem(key)->GetListPicture(size);
        return std::string(reinterpret_cast<const char*>(bytes), size);
    };
    EXPECT_EQ(picture(L"One"), "one stroke");
    // Both trees have a stroke picture for Two, and the user's is the one shown.
    EXPECT_EQ(picture(L"Two"), "two stroke of the user's");
    EXPECT_EQ(picture(L"Four"), "four dab") << "no stroke picture: the icon";
    unsigned long size = 0;
    const unsigned char* icon = alpha->GetItem(L"One")->GetIcon(size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon), size), "one dab");
    // A copy of the item keeps its picture.
    std::unique_ptr<LibraryItem> copy(alpha->GetItem(L"One")->Clone());
    // `size` still holds the icon's length from above; the call overwrites it with the length of
    // the copied picture.
    const unsigned char* copied = copy->GetListPicture(size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copied), size), "one stroke");
}

TEST_F(BrushLibraries, SwitchingCachesTheEditsOnceAndReadsThemBack) {
    ASSERT_TRUE(Open());
    // The edit goes straight into the active brush. Nothing reaches the disk until the switch
    // below leaves the variant.
    active_brush().bdef.opacity = 0.25f;
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    EXPECT_EQ(state.installed_category, L"Beta");
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 9.0f);
    // The edited settings go to a file with the "c_" prefix in the user's tree, and the
    // application's Two.xml stays as it was.
    ASSERT_TRUE(UserHas("Alpha/c_Two.xml"));
    ASSERT_TRUE(goto_brush_by_key(L"Alpha", L"Two"));
    EXPECT_FLOAT_EQ(active_brush().bdef.opacity, 0.25f) << "the cached copy is read";
    // Leaving it again unchanged writes nothing.
    std::filesystem::remove(UserPath("Alpha/c_Two.xml"));
    // Unchanged means unchanged since loading, not equal to the base file: the opacity of 0.25
    // still differs from Two.xml, yet no file is written. The old copy was removed first so that a
    // new write could not go unnoticed.
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    EXPECT_FALSE(UserHas("Alpha/c_Two.xml"));
    EXPECT_FALSE(UserHas("Beta/c_Three.xml"));
}

// A temporary brush change comes back whole however the code that made it
// ends: normally, by an exception, or with a step of its own failing.
TEST_F(BrushLibraries, ABrushScopePutsBackTheVariantTheSizeTheFieldsAndTheRecordedStroke) {
    ASSERT_TRUE(Open());
    recorded_stroke_state& recorded = recorded_stroke();
    // The recorded stroke is shared by the whole program and the fixture does not reset it, so the
    // test keeps a copy and puts it back in its last line.
    const auto before = std::make_unique<recorded_stroke_state>(recorded);
    recorded.nstroke = 2;
    recorded.stroke_array[1].x = 6 * 65536;
    const uint8_t diffuseBefore = active_brush().bdef.delayed_diffuse;
    // -1 stands for not yet known. The first pass notes Three's own value and the later passes
    // compare with it, so a temporary change that leaked into Three's cached copy would show.
    int threeDiffuse = -1;
    enum class Exit { normal, exception, failing_step };
    // The three passes share one open library, so whatever a pass fails to put back also disturbs
    // the next one.
    for (const Exit exit : {Exit::normal, Exit::exception, Exit::failing_step}) {
        SCOPED_TRACE(int(exit));
        host.reports.clear();
        // Declared outside the `try` so that it outlives the scope, whose closing steps still
        // write to it while an exception unwinds.
        std::vector<int> order;
        try {
            CurrentBrushScope scope;
            scope.atEnd([&order] { order.push_back(1); });
            ASSERT_TRUE(scope.switchVariant(L"Beta", L"Three"));
            // From the second pass on this also proves that the radius of 3 set further down was
            // not cached for Three when the scope switched back.
            EXPECT_FLOAT_EQ(active_brush().bdef.radius, 9.0f) << "the variant's cached copy keeps its own size";
            if (threeDiffuse < 0) threeDiffuse = active_brush().bdef.delayed_diffuse;
            EXPECT_EQ(active_brush().bdef.delayed_diffuse, threeDiffuse) << "and its own fields";
            scope.setRadius(3.0f);
            // `keep` hands back the field itself after noting its value, so the assignment changes
            // the live brush and the scope can undo it.
            scope.keep(active_brush().bdef.delayed_diffuse) = uint8_t(diffuseBefore + 7);
            recorded_stroke_state& borrowed = scope.borrowRecordedStroke();
            EXPECT_EQ(scope.recordedCountBefore(), 2);
            // The points are changed between the two borrowings. If the second one took a fresh
            // copy to put back, the scope would end with one point instead of the two recorded
            // before it.
            borrowed.nstroke = 1;
            borrowed.stroke_array[1].x = 0;
            // A second borrowing still ends with the first one's points.
            (void)scope.borrowRecordedStroke();
            borrowed.nstroke = 0;
            // Registered between steps 1 and 2, so the closing order is step 2, the throw, step 1.
            // Step 1 still has to run after the failure.
            if (exit == Exit::failing_step) scope.atEnd([] { throw std::bad_alloc(); });
            scope.atEnd([&order] { order.push_back(2); });
            // Thrown after the steps are registered, so the clean-up runs during unwinding. The
            // handler takes only this type, so a `bad_alloc` leaving the scope would not be
            // swallowed there.
            if (exit == Exit::exception) throw std::runtime_error("stroke failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(order, (std::vector<int>{2, 1})) << "the steps run latest first, each once";
        // The scope moved to Beta, so both the category and the variant have to be put back.
        EXPECT_EQ(state.installed_category, L"Alpha");
        EXPECT_EQ(state.installed_variant, L"Two");
        EXPECT_FLOAT_EQ(active_brush().bdef.radius, 7.0f);
        EXPECT_EQ(active_brush().bdef.delayed_diffuse, diffuseBefore);
        EXPECT_EQ(recorded.nstroke, 2);
        EXPECT_EQ(recorded.stroke_array[1].x, 6 * 65536);
        // A failing closing step is reported to the host once and goes no further. The exception
        // from the body is the caller's affair and adds no report.
        EXPECT_EQ(host.reports.size(), exit == Exit::failing_step ? 1u : 0u);
    }
    recorded = *before;
}

// A variant that cannot be switched to leaves the scope on the variant before.
TEST_F(BrushLibraries, ABrushScopeThatCannotSwitchStaysOnTheVariantBefore) {
    ASSERT_TRUE(Open());
    {
        CurrentBrushScope scope;
        EXPECT_FALSE(scope.switchVariant(L"Beta", L"Nope"));
        // Here the scope differs from `goto_brush_by_key`, which falls back to the category's
        // first variant when the name is unknown: Three is not installed and Two stays.
        EXPECT_EQ(state.installed_variant, L"Two");
        // The radius is the one noted when the scope began, and the failed switch has not
        // disturbed it.
        EXPECT_FLOAT_EQ(scope.radiusBefore(), 7.0f);
    }
    EXPECT_EQ(state.installed_variant, L"Two");
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 7.0f);
}

// Every clone-type call a variant load makes, in order, while it lives.
class CloneTypeProbe : public IVariantCloning {
public:
    // The probe registers itself for the whole program and its destructor clears the registration
    // to null, not to an earlier handler. Only one probe should therefore be alive at a time.
    CloneTypeProbe() { VariantCloning::set(this); }
    ~CloneTypeProbe() override { VariantCloning::set(nullptr); }
    // Each call becomes one readable word group: type 6 with both flags set is kept as "type 6
    // quiet forced", so order and arguments can be compared together.
    void set_clone_type(int type, bool quiet, bool force) override {
        calls.push_back("type " + std::to_string(type) + (quiet ? " quiet" : "") + (force ? " forced" : ""));
    }
    void reset_clone_cp() override { calls.push_back("forget points"); }
    std::vector<std::string> calls;
};

// Loading a variant applies its own clone type quietly and forgets the
// placed points; while the rubber stamp keeps its points the reload neither
// forces the type nor forgets them, and the install still applies it.
TEST_F(BrushLibraries, ALoadedVariantAppliesItsCloneTypeAndForgetsThePoints) {
    // Type 6 differs from the 0 of the other variants, so the recorded calls show which variant
    // each one came from.
    AppFile("Lib/Beta/Affine.xml", VariantText(4, [](BrushDef::BrushDefinition& b) { b.clone_type = 6; }));
    CloneTypeProbe probe;
    ASSERT_TRUE(Open());
    // Opening loads a variant too, so its calls are dropped before the switch under test.
    probe.calls.clear();
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Affine"));
    using Calls = std::vector<std::string>;
    // Leaving the old variant reloads it (its type 0), then the new one loads.
    EXPECT_EQ(probe.calls, (Calls{"type 0 quiet forced", "forget points", "type 0 quiet forced",
                                  "type 6 quiet forced", "forget points", "type 6 quiet forced"}));
    probe.calls.clear();
    // With the flag off, the build's own call is no longer forced and "forget points" disappears.
    // The forced call that follows comes from the install.
    state.reset_clone_points_on_brush_build = false;
    // Installs directly within the current category. Unlike the switch above, this does not first
    // reload the variant being left, hence two calls and not the extra set for the old one.
    ASSERT_TRUE(install_current_variant(L"Three"));
    EXPECT_EQ(probe.calls, (Calls{"type 0 quiet", "type 0 quiet forced"}));
    state.reset_clone_points_on_brush_build = true;
    // A variant that cannot be loaded applies nothing.
    probe.calls.clear();
    EXPECT_FALSE(install_current_variant(L"Nope"));
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(BrushLibraries, AFailedCacheWriteKeepsTheOldCopy) {
    ASSERT_TRUE(Open());
    active_brush().bdef.opacity = 0.5f;
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    const std::string before = Read(UserPath("Alpha/c_Two.xml"));
    // An empty first copy would make the comparison at the end meaningless.
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(goto_brush_by_key(L"Alpha", L"Two"));
    // A second, different edit gives the cache something new to write, so the old text can survive
    // only if the write failed.
    active_brush().bdef.opacity = 0.75f;
    {
        // A limit of 64 bytes is far below the size of a variant file, so the write breaks off
        // part way. The check on the next line makes sure that the limit took hold, and the block
        // lifts it again before the file is read.
        orvella_test::ScopedFileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        update_brush_cache(false);
    }
    // The copy with opacity 0.5 is still whole: a failed write must not cut short or remove what
    // was there.
    EXPECT_EQ(Read(UserPath("Alpha/c_Two.xml")), before);
}

TEST_F(BrushLibraries, AVariantWithoutABaseFileLosesItsCache) {
    ASSERT_TRUE(Open());
    // The cached copy is placed by hand after opening, so there is something to lose when the base
    // file goes.
    UserFile("Lib/Alpha/c_Two.xml", VariantText(7));
    // The user's tree has no Two.xml either, so after this line the variant has no base file in
    // either tree.
    std::filesystem::remove(appResources + "/Brushes/Lib/Alpha/Two.xml");
    // The edit gives the update a reason to write; even so it must delete the cached copy instead
    // of renewing it.
    active_brush().bdef.opacity = 0.5f;
    update_brush_cache(false);
    EXPECT_FALSE(UserHas("Alpha/c_Two.xml"));
}

TEST_F(BrushLibraries, UnknownNamesFallBackOrChangeNothing) {
    ASSERT_TRUE(Open());
    // False does not mean that nothing happened here: the category exists, so the brush has moved
    // to Beta's first variant.
    EXPECT_FALSE(goto_brush_by_key(L"Beta", L"Nope"));
    EXPECT_EQ(state.installed_variant, L"Three") << "the category's first variant";
    EXPECT_FALSE(goto_brush_by_key(L"", L"One"));
    // A category key with path parts is refused, although "../../Lib" might lead to an existing
    // folder.
    EXPECT_FALSE(goto_brush_by_key(L"../../Lib", L"One"));
    EXPECT_FALSE(install_current_variant(L"Nope"));
    EXPECT_FALSE(select_category(L"Gamma", true));
    EXPECT_FALSE(host.reports.empty());
    EXPECT_FALSE(select_variant(L"Alpha", L"Nope", false));
}

TEST_F(BrushLibraries, AMissingPlugInLeavesTheCurrentVariant) {
    // The identifier is a length-prefixed string: the first byte is 4 and the four letters follow
    // without a closing zero.
    AppFile("Lib/Beta/Plug.xml", VariantText(11, [](BrushDef::BrushDefinition& b) {
                b.pen_type = 100;
                b.pen_control_flags |= 0x100; // the plug-in brush block is kept
                b.identifier[0] = 4;
                std::memcpy(b.identifier + 1, "Fizz", 4);
            }));
    ASSERT_TRUE(Open());
    // `install_current_variant` takes only a variant key, so Beta has to be the current category
    // before Plug can be found.
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    // The whole definition is kept and compared, so a load that stopped half way would show in
    // whatever field it had touched.
    const BrushDef::BrushDefinition before = active_brush().bdef;
    // The host's set of plug-ins is still empty, so Fizz counts as not loaded and the install is
    // refused before the brush changes.
    EXPECT_FALSE(install_current_variant(L"Plug"));
    EXPECT_EQ(state.variantKey, L"Three");
    EXPECT_EQ(state.installed_variant, L"Three");
    EXPECT_TRUE(active_brush().bdef == before);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_NE(host.reports.back().find("Fizz"), std::string::npos) << host.reports.back();
    // Once the host knows the plug-in, the same call succeeds, which shows that the refusal came
    // from the missing plug-in and not from the file.
    host.plugins.insert("Fizz");
    EXPECT_TRUE(install_current_variant(L"Plug"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 11.0f);
}

TEST_F(BrushLibraries, ACapturedDabIsBuiltFromItsPictureAndCachedWithIt) {
    AppFile("Lib/Beta/Cap.xml", VariantText(6, [](BrushDef::BrushDefinition& b) { b.dab_type = 4; }));
    ASSERT_TRUE(Open());
    std::vector<uint8_t> grey(16 * 16, 200);
    // The variant lies in the application's tree and its picture in the user's, so the build has
    // to find the picture across both. Opening has already made the user's Beta folder.
    ASSERT_EQ(save_JPEG_pen_picture_from_memory(16, 16, grey.data(), W(UserPath("Beta/Cap.jpg"))), 0);
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Cap"));
    EXPECT_EQ(active_brush().bdef.dab_type, 4) << "built from the picture, not turned into a round dab";
    EXPECT_EQ(Zantiq::Orvella::BrushParams::PenPicture::PenPictureWidth(), 16);
    // The store must hold 16 by 16 = 256 bytes, one for each pixel of the picture.
    ASSERT_EQ(Zantiq::Orvella::BrushParams::PenPicture::Store().body.size(), grey.size());
    // The user's changes take the picture into the cache with them.
    active_brush().bdef.opacity = 0.5f;
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    EXPECT_TRUE(UserHas("Beta/c_Cap.xml"));
    EXPECT_TRUE(UserHas("Beta/c_Cap.jpg"));
    EXPECT_EQ(Zantiq::Orvella::BrushParams::PenPicture::PenPictureBody(), nullptr) << "a round dab holds no picture";
}

TEST_F(BrushLibraries, AVariantFileWithErrorsIsReportedAndLosesNothing) {
    AppFile("Lib/Beta/Broken.xml", "<orvella-brush-definition><unclosed>");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    const float radius = active_brush().bdef.radius;
    // The install returns true although the file is not well formed: the variant is installed, the
    // brush keeps its radius, and the fault shows only in the report. A file that cannot be read
    // at all returns false instead, as the next test checks.
    EXPECT_TRUE(install_current_variant(L"Broken"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, radius);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_NE(host.reports.back().find("Broken"), std::string::npos);
}

// A variant whose file went away after the library opened is reported and
// the brush keeps its settings.
TEST_F(BrushLibraries, AVariantThatCannotBeReadIsReported) {
    const std::string gone = AppFile("Lib/Beta/Gone.xml", VariantText(9, [](BrushDef::BrushDefinition&) {}));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    const float radius = active_brush().bdef.radius;
    // Removed after opening, so the library still lists the variant and the failure comes from
    // reading the file, not from an unknown key.
    ASSERT_EQ(std::remove(gone.c_str()), 0);
    host.reports.clear();
    EXPECT_FALSE(install_current_variant(L"Gone"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, radius);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_NE(host.reports.back().find("could not be read"), std::string::npos) << host.reports.back();
}

TEST_F(BrushLibraries, SavingAVariantReplacesOnlyWhenAllowedAndWritten) {
    ASSERT_TRUE(Open());
    active_brush().bdef.opacity = 0.5f;
    // The third argument stores the colours flag in the file. With the fourth set, the host is
    // asked before an existing file is replaced; Mine does not exist yet, so this save goes
    // through.
    ASSERT_TRUE(save_variant(L"Alpha", L"Mine", false, true, false));
    EXPECT_NE(Read(UserPath("Alpha/Mine.xml")).find("version-number=\"15.0\""), std::string::npos);
    // Asked and refused: nothing changes.
    UserFile("Lib/Alpha/c_Mine.xml", "cache");
    host.answer = false;
    active_brush().bdef.opacity = 0.75f;
    const std::string saved = Read(UserPath("Alpha/Mine.xml"));
    EXPECT_FALSE(save_variant(L"Alpha", L"Mine", false, true, false));
    EXPECT_EQ(Read(UserPath("Alpha/Mine.xml")), saved);
    EXPECT_EQ(Read(UserPath("Alpha/c_Mine.xml")), "cache");
    // A write that fails keeps both files.
    host.answer = true;
    {
        orvella_test::ScopedFileSizeLimit limit(64);
        // The replacement is allowed this time, so the only thing that can stop it is the size
        // limit.
        EXPECT_FALSE(save_variant(L"Alpha", L"Mine", false, false, false));
    }
    EXPECT_EQ(Read(UserPath("Alpha/Mine.xml")), saved);
    EXPECT_EQ(Read(UserPath("Alpha/c_Mine.xml")), "cache");
    // Saved: the cached copy goes; the flags of the brush stay.
    EXPECT_TRUE(save_variant(L"Alpha", L"Mine", true, false, false));
    // The cached copy has to go once the variant is saved, because it would otherwise be read in
    // place of the new file.
    EXPECT_FALSE(UserHas("Alpha/c_Mine.xml"));
    // The flag belongs to the written file only. The active brush must not carry it on, although
    // the file checked below contains it.
    EXPECT_EQ(active_brush().bdef.pen_control_flags & kSaveColorsFlag, 0);
    EXPECT_NE(Read(UserPath("Alpha/Mine.xml")).find("SaveColors"), std::string::npos);
    // Names that would leave the tree are refused.
    EXPECT_FALSE(save_variant(L"Alpha", L"../../../Escape", false, false, false));
    EXPECT_FALSE(save_variant(L"..", L"x", false, false, false));
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Escape.xml"));
}

TEST_F(BrushLibraries, TheDefaultReplacesTheCachedCopy) {
    ASSERT_TRUE(Open());
    active_brush().bdef.opacity = 0.5f;
    // Leaving Two writes its edited copy to the cache, and coming back loads it, so the default is
    // set from settings that differ from the base file.
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    ASSERT_TRUE(goto_brush_by_key(L"Alpha", L"Two"));
    ASSERT_TRUE(UserHas("Alpha/c_Two.xml"));
    host.answer = false;
    // The host answers no, so neither the user's Two.xml is written nor the cached copy touched.
    EXPECT_FALSE(set_default_variant());
    EXPECT_FALSE(UserHas("Alpha/Two.xml"));
    host.answer = true;
    EXPECT_TRUE(set_default_variant());
    EXPECT_TRUE(UserHas("Alpha/Two.xml"));
    EXPECT_FALSE(UserHas("Alpha/c_Two.xml"));
    // The application's Two.xml is still there, but the variant now counts as the user's because
    // the new file comes first.
    EXPECT_EQ(GetBrushDomain(L"Lib", L"Alpha", L"Two"), kUserDomain);
}

TEST_F(BrushLibraries, AUsersPickIsRememberedInTheCategoryData) {
    ASSERT_TRUE(Open());
    BrushVariantLibrary* alpha = Variants();
    ASSERT_NE(alpha, nullptr);
    {
        // While the guard lives, selections on this library count as the program's own. Its block
        // ends before the picks that should be remembered.
        Zantiq::Orvella::Content::NonUserSelect guard(alpha);
        alpha->SelectByKey(L"One");
    }
    EXPECT_FALSE(UserHas("Alpha/Category.data")) << "the program's own choice is not remembered";
    // One is still selected from the guarded step, so Two is picked first to make the pick of One
    // a real change.
    alpha->SelectByKey(L"Two");
    alpha->SelectByKey(L"One");
    EXPECT_EQ(state.installed_variant, L"One") << "the pick switches the brush";
    CategoryData data;
    // The application's file still remembers Two; the pick is written to the user's copy.
    ASSERT_TRUE(open_category_data_from_XML(W(UserPath("Alpha/Category.data")), data, L"Alpha"));
    EXPECT_EQ(data.currentVariant, L"One");
}

TEST_F(BrushLibraries, HiddenVariantsAndNamesComeFromTheUsersFiles) {
    CategoryData data = Remembering(L"One");
    data.hiddenKeys = {L"Two"};
    data.nameOverride = L"First Things";
    // The application's Category.data remembers Two, so opening on One shows that the user's file
    // is the one followed.
    UserFile("Lib/Alpha/Category.data", category_data_text(data));
    BrushVariantHeader header{L"Number One", true};
    UserFile("Lib/Alpha/One.header", header.text());
    ASSERT_TRUE(Open());
    BrushVariantLibrary* alpha = Variants();
    EXPECT_EQ(state.installed_variant, L"One");
    // A hidden variant stays in the library and can be fetched by key; it only stops being
    // visible.
    EXPECT_FALSE(alpha->GetItem(L"Two")->IsVisible());
    EXPECT_EQ(alpha->GetItem(L"One")->GetDisplayName(), L"Number One");
    EXPECT_EQ(BrushCategoryLibrary::Current(state)->GetItem(L"Alpha")->GetDisplayName(), L"First Things");
    // A rename is kept in the header and survives a reload.
    auto* two = static_cast<BrushVariant*>(alpha->GetItem(L"Two"));
    ASSERT_TRUE(two->ReplaceDisplayName(L"Second"));
    // A rename changes the shown name alone. The key, which finds the variant's files, stays.
    EXPECT_EQ(two->GetKey(), L"Two");
    // The new name has to be in the header file before the reload, since the reload builds the
    // names from disk.
    ASSERT_TRUE(two->SaveHeader());
    alpha->Reload();
    // The item is fetched again instead of using `two`, a pointer taken before the reload.
    EXPECT_EQ(alpha->GetItem(L"Two")->GetDisplayName(), L"Second");
    EXPECT_EQ(alpha->GetSelected(true)->GetKey(), L"One");
}

TEST_F(BrushLibraries, OpeningRefusesWhatIsNotAUsableLibrary) {
    ASSERT_TRUE(Open());
    const struct {
        std::wstring name;
        const char* what;
    } cases[] = {{L"Missing", "no such library"}, {L"../..", "a name outside the tree"}, {L"Empty", "no variant file"}};
    // The category is complete with folder and icon, but its files are a cached copy and a
    // reserved name, neither of which is a variant.
    AppFile("Empty/Cat/c_x.xml", "cache only");
    AppFile("Empty/Cat/CategoryData.xml", "reserved");
    AppFile("Empty/Cat.jpg", "icon");
    for (const auto& c : cases) {
        host.reports.clear();
        EXPECT_FALSE(open_brush_library(c.name, true)) << c.what;
        // Each refusal tells the user once, not once for every step that failed.
        EXPECT_EQ(host.reports.size(), 1u) << c.what;
        // The new library has to be judged before the old one is closed, or a refusal would leave
        // the user without brushes.
        EXPECT_EQ(state.brush_library_name, L"Lib") << c.what;
        EXPECT_EQ(state.installed_variant, L"Two") << c.what;
    }
    EXPECT_FALSE(select_library(L"Missing", true));
    EXPECT_EQ(state.brush_library_name, L"Lib");
    EXPECT_TRUE(select_library(L"lib", false)) << "the open library, letter case aside";
}

TEST_F(BrushLibraries, ALibraryOnlyTheUserHasOpensAndSwitchingClosesTheOld) {
    ASSERT_TRUE(Open());
    UserFile("Mine/Cat.jpg", "icon");
    UserFile("Mine/Cat/Solo.xml", VariantText(13));
    ASSERT_TRUE(open_brush_library(L"Mine", true));
    EXPECT_EQ(state.brush_library_name, L"Mine");
    EXPECT_EQ(state.installed_variant, L"Solo");
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 13.0f);
    // The variant libraries of the old library are gone from the state after the switch, so a
    // lookup by an old category key gives null.
    EXPECT_EQ(state.variants.GetLibraryByKey(L"Alpha"), nullptr);
    EXPECT_TRUE(FilterUserCategoriesOnly(L"Cat"));
    EXPECT_TRUE(is_any_category_a_user_category());
}

TEST_F(BrushLibraries, UniqueCategoryNamesGroupsAndDeletes) {
    ASSERT_TRUE(Open());
    BrushCategoryLibrary* library = BrushCategoryLibrary::Current(state);
    std::wstring name;
    // Names are compared without regard to letter case, so "alpha" clashes with Alpha. The number
    // starts at 002 with three digits, and once that name is taken the next answer is 003.
    ASSERT_TRUE(library->generateCategoryUniqueName(L"alpha", name));
    EXPECT_EQ(name, L"alpha 002");
    ASSERT_NE(library->AddUserCategory(L"alpha 002", L"Alpha Two"), nullptr);
    ASSERT_TRUE(library->generateCategoryUniqueName(L"alpha", name));
    EXPECT_EQ(name, L"alpha 003");
    // A key with path parts is refused with null, so no folder is made outside the library.
    EXPECT_EQ(library->AddUserCategory(L"../x", L"x"), nullptr);
    EXPECT_TRUE(library->brushGroups().empty());
    // The selector's list of libraries loses an entry only with its folder.
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> libraries("brush-category-library-list", L"", false);
    for (const wchar_t* name : {L"Lib", L"Old"}) libraries.addBack(name, name, true);
    // A delete that cannot happen reports failure and leaves everything.
    EXPECT_FALSE(BrushCategoryLibrary::Delete(W(userBrushes), L".."));
    // This library exists, but it lies in the application's tree, and only the user's can be
    // deleted.
    EXPECT_FALSE(BrushCategoryLibrary::Delete(W(appResources) + L"/Brushes/", L"Lib"));
    EXPECT_TRUE(std::filesystem::exists(appResources + "/Brushes/Lib/Alpha/One.xml"));
    EXPECT_EQ(libraries.count(), 2u);
    // "Old" was in the list without a folder until now; the folder is made so that this delete has
    // something to remove.
    UserFile("Old/Cat/x.xml", "x");
    EXPECT_TRUE(BrushCategoryLibrary::Delete(W(userBrushes), L"Old"));
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Old"));
    // The list was not passed to `Delete`, yet its entry went along with the folder.
    EXPECT_EQ(libraries.count(), 1u);
    EXPECT_EQ(libraries.getIndexOfKey(L"Old"), Zantiq::Orvella::DataBinding::NoSelection);
}

TEST_F(BrushLibraries, CategoriesAreNewUntilADayAfterFirstUse) {
    CategoryData data = Remembering(L"One");
    // A day is 86400 seconds, so the category is new up to 1000 + 86399 = 87399 and no longer at
    // 87400.
    data.firstUseTime = 1000;
    UserFile("Lib/Alpha/Category.data", category_data_text(data));
    ASSERT_TRUE(Open());
    auto* alpha = static_cast<BrushCategory*>(BrushCategoryLibrary::Current(state)->GetItem(L"Alpha"));
    EXPECT_TRUE(alpha->IsNewAt(1000 + 86399));
    EXPECT_FALSE(alpha->IsNewAt(1000 + 86400));
    auto* beta = static_cast<BrushCategory*>(BrushCategoryLibrary::Current(state)->GetItem(L"Beta"));
    // Beta has no stored first use, so its time is 0. That means not yet used, not first used in
    // 1970, and so it is still new at this late time.
    EXPECT_TRUE(beta->IsNewAt(1 << 30)) << "never used";
}

// Runs on the real resources, while the user's folder stays a scratch one. `AppFile` writes to the
// scratch resources, so files made with it would not be seen here.
class ShippedLibrary : public BrushLibraryTest {
protected:
    void SetUp() override {
        BrushLibraryTest::SetUp();
        StartContents(orvella_test::resources_dir());
    }
};

TEST_F(ShippedLibrary, OpensOnTheRoundBrushAndEveryVariantInstalls) {
    // The fixture has emptied the library name in the preferences, so this opens the program's own
    // default.
    ASSERT_TRUE(open_startup_brush_library()) << (host.reports.empty() ? "" : host.reports.front());
    EXPECT_EQ(state.brush_library_name, L"Orvella Brushes");
    // The full list is compared in order, so adding, removing or renaming a shipped category means
    // changing it here too.
    EXPECT_EQ(Keys(BrushCategoryLibrary::Current(state)),
              (std::vector<std::wstring>{L"Basic Round", L"Blenders", L"Bristle Oils", L"Cloners",
                                         L"Digital Watercolor", L"Erasers", L"Image Hose", L"Impasto", L"Liquid Ink",
                                         L"Particles", L"Pencils", L"Real Watercolor", L"Sketch_Pad",
                                         L"Soft Airbrushes", L"Watercolor", L"Watercolor Particles"}));
    EXPECT_EQ(state.installed_category, L"Basic Round");
    EXPECT_EQ(state.installed_variant, L"Round");
    // The round brush a new document starts with.
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 4.0f);
    EXPECT_EQ(active_brush().bdef.profile, 2);
    EXPECT_EQ(active_brush().bdef.pen_type, 2);
    int variants = 0;
    std::set<int32_t> dabTypes;
    std::set<int16_t> methods;
    // `Keys` returns a copy, so the switches inside the loop cannot disturb the walk over the
    // categories.
    for (const std::wstring& category : Keys(BrushCategoryLibrary::Current(state))) {
        std::vector<VariantListItemData> list;
        get_current_brush_category_library_variants(category, list);
        for (const VariantListItemData& variant : list) {
            EXPECT_TRUE(goto_brush_by_key(category, variant.key)) << U(category) << "/" << U(variant.key);
            // Checked besides the result, because a failed switch can end on the category's first
            // variant.
            EXPECT_EQ(state.installed_variant, variant.key);
            dabTypes.insert(active_brush().bdef.dab_type);
            methods.insert(active_brush().bdef.pen_type);
            ++variants;
        }
    }
    // A lower bound, so that new variants can be shipped without touching the test, while a
    // library that came up nearly empty still fails.
    EXPECT_GE(variants, 12);
    for (int32_t dab : {0, 8, 13, 20}) EXPECT_TRUE(dabTypes.count(dab)) << dab;
    EXPECT_TRUE(methods.count(41)) << "digital watercolour";
    EXPECT_TRUE(methods.count(25)) << "lattice watercolour";
    EXPECT_TRUE(methods.count(22)) << "classic watercolour";
    // An installed variant shows its method in the popups.
    ASSERT_TRUE(goto_brush_by_key(L"Digital Watercolor", L"Soft Wash"));
    EXPECT_EQ(get_methods_category(), 6);
    EXPECT_EQ(get_methods_subcategory(), 0);
    // The message is evaluated only when the check fails, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    // Nothing of the application's tree was written.
    EXPECT_FALSE(std::filesystem::exists(appResources + "/Brushes/Orvella Brushes/Basic Round/c_Round.xml"));
}

namespace {
// Services of an edition whose brushes are linked to their content.
class LinkedContentServices : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return {}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    // Only the linked content feature is switched on; any other name gets false.
    bool FeatureEnabled(const std::string& name) override { return name == "BrushLinkedToContent"; }
};

// A library of linked content that will not be made current, or will not
// choose what it is asked to.
class RefusingPapers : public content_test::PaperLibrary {
public:
    bool MakeCurrentWithoutSelect() override { return current; }
    // Refuses by returning null without reaching the base class; otherwise the ordinary selection
    // runs.
    LibraryItem* Select(LibraryItem* item, bool force) override {
        return choose ? PaperLibrary::Select(item, force) : nullptr;
    }
    // Both start as true, so the library behaves like a plain paper library until a case says
    // otherwise.
    bool current = true, choose = true;
};
} // namespace

// A variant whose linked content (the hose's nozzle, a paper) cannot be
// chosen in its library says so, naming the variant, the content and the
// library; one that is chosen says nothing.
TEST_F(BrushLibraryTest, LinkedContentThatCannotBeChosenIsReported) {
    // This test sits directly on the base fixture, which does not start the content folders
    // itself.
    StartContents();
    LinkedContentServices services;
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> servicesSlot{&services};
    // One refusal is enough for a report: either the library will not become current, or it does
    // and then will not choose the paper.
    const struct {
        bool current, choose, reported;
    } cases[] = {{true, true, false}, {false, true, true}, {true, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.current << k.choose);
        Zantiq::Orvella::Content::LibraryCollection collection{"linked-paper-list",
                                                               Zantiq::Orvella::Content::LibraryCollection::DisplayMode::kMedium};
        auto* library = new RefusingPapers();
        library->SetKey(L"Linked");
        library->SetLibraryName(L"Linked Papers");
        auto* paper = new content_test::PaperItem(L"Rough");
        paper->SetFileName(L"Default.paper");
        paper->SetIndex(1);
        // The test does not delete the paper or the library itself; the paper is handed to the
        // library and the library to the collection.
        library->Add(paper, false);
        collection.Add(L"Linked", library, false);
        collection.UpdateLibraryList();
        // Set only after the collection is built, so its set-up works on a library that accepts
        // everything and just the install below meets the refusal.
        library->current = k.current;
        library->choose = k.choose;
        BrushVariant variant(L"Pen");
        // Both halves of the link name the same paper, so there is no other paper to fall back on.
        variant.addContentLinks({{paper->GetUniqueId(), paper->GetUniqueId()}});
        host.reports.clear();
        variant.installContentLinks();
        if (k.reported) {
            ASSERT_EQ(host.reports.size(), 1u);
            // The quotation marks are part of the search, so the message has to show each name in
            // quotes.
            for (const char* name : {"\"Pen\"", "\"Rough\"", "\"Linked Papers\""})
                EXPECT_NE(host.reports[0].find(name), std::string::npos) << host.reports[0];
        } else {
            EXPECT_EQ(host.reports, std::vector<std::string>{});
            // The paper was chosen exactly once; silence alone would also fit an install that did
            // nothing.
            EXPECT_EQ(paper->selects, 1);
        }
        // Each pass closes its collection before the next builds another of the same name.
        collection.Finalize();
    }
}

} // namespace brushlib_test
