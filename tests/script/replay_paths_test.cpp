// Script-encoded file paths, and replayed paths kept to the folders the user
// chose: hostile scripts name files elsewhere, climb out with "..", lead out
// through symbolic links or aim a save at an existing file.
#include "script_fixture.h"

#include "script/replay_paths.h"

#include <filesystem>
#include <unistd.h>

namespace script_test {
namespace {

namespace fs = std::filesystem;
using Zantiq::Orvella::Script::ReplayPathPolicy;
using Use = ReplayPathPolicy::Use;

TEST(ScriptEncodedPaths, EncodeAndDecode) {
    struct Case {
        const char* path;
        const char* encoded;
    };
    const Case cases[] = {
        {"/Users/ann/pic.rif", ":Users:ann:pic.rif"},
        {"/", ":"},
        {"/a b/c.png", ":a b:c.png"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(pathname_to_script_encoded_path(std::string(k.path)), k.encoded);
        EXPECT_EQ(script_encoded_path_to_pathname(std::string(k.encoded)), k.path);
    }
    // A "/" inside a stored name is a ":" in the file system's name.
    EXPECT_EQ(script_encoded_path_to_pathname(std::string(":tmp:a/b")), "/tmp/a:b");
    // Without the leading ":" the text is still taken from the top.
    EXPECT_EQ(script_encoded_path_to_pathname(std::string("tmp:x")), "/tmp/x");
    EXPECT_EQ(script_encoded_path_to_pathname(std::string()), "");
}

TEST(LocalContent, NamesStayInTheContentFolder) {
    ScratchFolder data;
    ScopedEnv home{"XDG_DATA_HOME", data.path().c_str()};
    const unsigned char plain[] = "\x08Pine.nzl";
    EXPECT_EQ(make_local_content_path(plain), data.path() + "/Orvella/Content/Pine.nzl");
    for (const unsigned char* bad : {reinterpret_cast<const unsigned char*>("\x00"),
                                     reinterpret_cast<const unsigned char*>("\x02.."),
                                     reinterpret_cast<const unsigned char*>("\x01."),
                                     reinterpret_cast<const unsigned char*>("\x09../x.nzl"),
                                     reinterpret_cast<const unsigned char*>("\x06" "a/b.nz")})
        EXPECT_EQ(make_local_content_path(bad), "");
}

class ReplayPaths : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        root = fs::weakly_canonical(allowed.path()).string();
        elsewhere = fs::weakly_canonical(outside.path()).string();
        policy.SetAllowedRoots({root});
        alerts.shown.clear();
    }
    // Resolves and checks that a refusal told the user (with the fragment).
    void expectRefused(const std::string& path, Use use, const char* fragment) {
        alerts.shown.clear();
        EXPECT_EQ(policy.Resolve(path, use), "") << path;
        ASSERT_EQ(alerts.shown.size(), 1u) << path;
        EXPECT_NE(alerts.shown[0].find(fragment), std::string::npos) << path << ": " << alerts.shown[0];
    }
    ScratchFolder allowed, outside;
    std::string root, elsewhere;
    ReplayPathPolicy policy;
};

TEST_F(ReplayPaths, PathsInsideTheRootsAreUsed) {
    fs::create_directories(root + "/pictures");
    const std::string existing = allowed.write("pictures/cat.png", "x");
    EXPECT_EQ(policy.Resolve(root + "/pictures/cat.png", Use::Read), fs::weakly_canonical(existing).string());
    EXPECT_EQ(policy.Resolve(root + "/pictures/./new.png", Use::Write), root + "/pictures/new.png");
    EXPECT_EQ(policy.Resolve(root + "/not/yet/made.png", Use::Write), root + "/not/yet/made.png");
    EXPECT_TRUE(alerts.shown.empty());
    // A link inside the root that stays inside is fine.
    fs::create_symlink(root + "/pictures", root + "/shortcut");
    EXPECT_EQ(policy.Resolve(root + "/shortcut/cat.png", Use::Read), root + "/pictures/cat.png");
}

TEST_F(ReplayPaths, HostileScriptsAreRefused) {
    const std::string victim = outside.write("victim.txt", "keep");
    fs::create_symlink(elsewhere, root + "/escape");
    fs::create_symlink(elsewhere + "/victim.txt", root + "/victim_link.txt");
    fs::create_symlink(elsewhere + "/new.txt", root + "/dangling.txt");
    fs::create_directories(root + "-sibling");
    struct Case {
        std::string path;
        Use use;
    };
    const Case cases[] = {
        {victim, Use::Read},
        {victim, Use::Write},
        {"/etc/passwd", Use::Read},
        {root + "/../" + fs::path(elsewhere).filename().string() + "/victim.txt", Use::Read},
        {root + "/sub/../../x.txt", Use::Write},
        {root + "/escape/victim.txt", Use::Read},
        {root + "/escape/new.txt", Use::Write},
        {root + "/victim_link.txt", Use::Write},
        {root + "/dangling.txt", Use::Write}, // would create a file outside through the link
        {root + "-sibling/x.txt", Use::Write}, // a name that only begins like the root
        {"relative/x.txt", Use::Read},
        {"", Use::Read},
    };
    for (const auto& k : cases) expectRefused(k.path, k.use, "outside the folders");
    EXPECT_EQ(ScratchFolder::read(victim), "keep");
    EXPECT_FALSE(fs::exists(elsewhere + "/new.txt"));
    fs::remove_all(root + "-sibling");
}

TEST_F(ReplayPaths, ASaveNeverReplacesWithoutTheUsersSay) {
    const std::string existing = allowed.write("picture.rif", "old");
    expectRefused(existing, Use::Write, "replace the existing file");
    std::string asked;
    policy.SetReplaceConsent([&](const std::string& path) {
        asked = path;
        return false;
    });
    expectRefused(existing, Use::Write, "replace the existing file");
    EXPECT_EQ(asked, fs::weakly_canonical(existing).string());
    policy.SetReplaceConsent([](const std::string&) { return true; });
    alerts.shown.clear();
    EXPECT_EQ(policy.Resolve(existing, Use::Write), fs::weakly_canonical(existing).string());
    EXPECT_TRUE(alerts.shown.empty());
    // Reading an existing file needs no consent.
    policy.SetReplaceConsent(nullptr);
    EXPECT_NE(policy.Resolve(existing, Use::Read), "");
}

TEST_F(ReplayPaths, DefaultRootIsTheDocumentsFolder) {
    ScratchFolder home, docs;
    ScopedEnv h{"HOME", home.path().c_str()};
    {
        ScopedEnv d{"XDG_DOCUMENTS_DIR", docs.path().c_str()};
        EXPECT_EQ(ReplayPathPolicy::DefaultRoots(), std::vector<std::string>{docs.path()});
    }
    ScopedEnv d{"XDG_DOCUMENTS_DIR", ""};
    EXPECT_EQ(ReplayPathPolicy::DefaultRoots(),
              std::vector<std::string>{home.path() + "/Documents"});

    // A folder the user chose is added to the default.
    ReplayPathPolicy fresh;
    fresh.AddRoot(root);
    EXPECT_NE(fresh.Resolve(root + "/x.png", Use::Write), "");
    EXPECT_EQ(fresh.Resolve(elsewhere + "/x.png", Use::Write), "");
}

// No root named by anyone reaches the whole home folder or the user's
// configuration and data folders, where the settings and the library live.
TEST_F(ReplayPaths, NeverTheHomeOrAConfigurationFolder) {
    ScratchFolder home;
    const std::string homeFolder = fs::weakly_canonical(home.path()).string();
    ScopedEnv h{"HOME", homeFolder.c_str()};
    ScopedEnv docs{"XDG_DOCUMENTS_DIR",
                   homeFolder.c_str()}; // as the desktop sets it without a Documents folder
    ScopedEnv config{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv cache{"XDG_CACHE_HOME", nullptr};
    ScopedEnv data{"XDG_DATA_HOME", nullptr};
    ScopedEnv state{"XDG_STATE_HOME", nullptr};
    const std::string settings = home.write(".config/Orvella/settings", "keep");
    const std::string profile = home.write(".profile", "keep");

    ReplayPathPolicy defaults;
    EXPECT_TRUE(defaults.AllowedRoots().empty());
    for (const std::string& path : {profile, settings, homeFolder + "/new.png"})
        for (Use use : {Use::Read, Use::Write})
            expectRefused(path, use, "outside the folders");

    const std::vector<std::string> forbidden = {
        homeFolder,
        "/",
        fs::path(homeFolder).parent_path().string(), // holds the home folder
        homeFolder + "/.config",
        homeFolder + "/.config/Orvella",
        homeFolder + "/.local", // holds the data folder
        homeFolder + "/.local/share/Orvella",
        homeFolder + "/.cache",
    };
    for (const std::string& folder : forbidden)
        EXPECT_TRUE(ReplayPathPolicy::IsForbiddenRoot(folder)) << folder;
    ReplayPathPolicy named;
    named.SetAllowedRoots(forbidden);
    EXPECT_TRUE(named.AllowedRoots().empty());
    // A folder inside the home folder that the user chose is a root.
    fs::create_directories(homeFolder + "/Pictures");
    named.AddRoot(homeFolder + "/Pictures");
    EXPECT_EQ(named.AllowedRoots(), std::vector<std::string>{homeFolder + "/Pictures"});
    EXPECT_EQ(named.Resolve(homeFolder + "/Pictures/cat.png", Use::Write),
              homeFolder + "/Pictures/cat.png");
    alerts.shown.clear();
    EXPECT_EQ(named.Resolve(profile, Use::Read), "");
    EXPECT_EQ(ScratchFolder::read(settings), "keep");
}

TEST_F(ReplayPaths, EncodedPathsAreDecodedThenConfined) {
    auto& shared = Zantiq::Orvella::Script::ReplayPaths();
    shared.SetAllowedRoots({root});
    EXPECT_EQ(replayed_script_path(pathname_to_script_encoded_path(root + "/out.rif"), Use::Write), root + "/out.rif");
    alerts.shown.clear();
    EXPECT_EQ(replayed_script_path(":etc:passwd", Use::Read), "");
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(replayed_script_path(pathname_to_script_encoded_path(root + "/../x"), Use::Read), "");
    shared.UseDefaultRoots();
}

} // namespace
} // namespace script_test
