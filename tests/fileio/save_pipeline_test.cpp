// Saving never loses the previous file: the new file is written under a
// temporary name and replaces the old one only when complete; a backup is
// kept when asked; a full disk or a refused document leaves the old file and
// no temporary file; what a save killed midway left goes at the next save.
#include "fileio_fixture.h"

#include "fileio/open_dispatch.h"
#include "fileio/save_pipeline.h"
#include "resources/event_clock.h"
#include "resources/progress.h"

#include "platform/linux/lnx_replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a progress report shows: the panel's fractions and titles, the busy
// cursor's frames and the end of the outermost report.
class SeenProgress : public Zantiq::Orvella::Resources::IProgressPanel,
                     public Zantiq::Orvella::Resources::IProgressHost {
public:
    void show(const std::wstring& title) override { titles.push_back(title); }
    void setFraction(float fraction) override { fractions.push_back(fraction); }
    void setTitle(const std::wstring&) override {}
    void hide() override {}
    void setCursor(int) override { ++cursors; }
    bool inModalMenuState() const override { return modal; }
    void setModalMenuState(bool on) override { modal = on; }
    void finished() override { ++finishes; }

    std::vector<std::wstring> titles;
    std::vector<float> fractions;
    int cursors = 0, finishes = 0;
    bool modal = false;
};

// A clock that runs a second a reading: every report is late enough to show.
UInt32 fastProgressTicks() {
    static UInt32 ticks = 0;
    return ticks += 60;
}

// A clock a second ahead at every reading.
class FastProgressClock : public IEventClock {
public:
    UInt32 ticks() override { return fastProgressTicks(); }
};

} // namespace

class SavePipelineTest : public FileIOTest {
protected:
    std::string folder() const { return mStore.root(); }
    std::string at(const std::string& name) const { return folder() + "/" + name; }
};

TEST_F(SavePipelineTest, SaveWritesTheFileAndLeavesNoTemporary) {
    Picture::canvas* c = Document(20, 30);
    Layer(c, Rect{2, 2, 12, 12}, 4)->name.FromUTF8("one");
    const FileIO::SaveOutcome out = FileIO::write_out_file(c, at("x.rif"), {});
    ASSERT_EQ(out.status, FileIO::kSaved) << out.error;
    EXPECT_EQ(readAll(at("x.rif")), Save(c));
    EXPECT_EQ(folderNames(folder()), (std::vector<std::string>{"cache", "data", "x.rif"}));

    // And it opens again through the file types, by its content.
    const FileIO::OpenOutcome back = FileIO::open_and_read_buffer(at("x.rif"), {});
    ASSERT_NE(Keep(back.document), nullptr) << back.error;
    EXPECT_EQ(back.type, FileIO::kNativeFileType);
    EXPECT_EQ(std::string(back.document->getFullPathPOSIX()), at("x.rif"));
    ExpectSameTree(&c->children, &back.document->children, "opened");
}

TEST_F(SavePipelineTest, ReplacingKeepsTheOldFileAsBackupWhenAsked) {
    std::ofstream(at("x.rif")) << "old content";
    Picture::canvas* c = Document(8, 8);
    FileIO::SaveRequest request;
    request.keep_backup = true;
    const FileIO::SaveOutcome out = FileIO::write_out_file(c, at("x.rif"), request);
    ASSERT_EQ(out.status, FileIO::kSaved) << out.error;
    EXPECT_EQ(out.backup, at(FileIO::backup_file_name("x.rif", 0)));
    EXPECT_EQ(readAll(out.backup), "old content");
    EXPECT_EQ(readAll(at("x.rif")), Save(c));

    // A backup name that cannot be removed (a folder with something in it)
    // gives the next numbered name.
    std::filesystem::remove(out.backup);
    std::filesystem::create_directories(out.backup + "/inside");
    const FileIO::SaveOutcome again = FileIO::write_out_file(c, at("x.rif"), request);
    ASSERT_EQ(again.status, FileIO::kSaved) << again.error;
    EXPECT_EQ(again.backup, at(FileIO::backup_file_name("x.rif", 1)));

    // Without a backup the old file is simply replaced.
    const FileIO::SaveOutcome plain = FileIO::write_out_file(c, at("y.rif"), {});
    ASSERT_EQ(plain.status, FileIO::kSaved);
    EXPECT_TRUE(plain.backup.empty());
}

TEST_F(SavePipelineTest, FailedSavesLeaveTheOldFileWhole) {
    const std::string old(5000, 'o');
    std::ofstream(at("x.rif"), std::ios::binary) << old;
    Picture::canvas* c = Document(200, 300, 9); // its file needs more than the limit below
    {
        orvella_test::ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        const FileIO::SaveOutcome out = FileIO::write_out_file(c, at("x.rif"), {});
        EXPECT_EQ(out.status, FileIO::kSaveFailed);
        EXPECT_NE(out.error.find("could not be saved"), std::string::npos) << out.error;
    }
    EXPECT_EQ(readAll(at("x.rif")), old);
    EXPECT_EQ(folderNames(folder()), (std::vector<std::string>{"cache", "data", "x.rif"}));

    // A document the writer refuses.
    auto* text = new Picture::text_cruiser;
    text->kind = Picture::kCruiserText;
    append_cruiser(&c->children, text);
    const FileIO::SaveOutcome refused = FileIO::write_out_file(c, at("x.rif"), {});
    EXPECT_EQ(refused.status, FileIO::kSaveFailed);
    EXPECT_NE(refused.error.find("text layer"), std::string::npos) << refused.error;
    EXPECT_EQ(readAll(at("x.rif")), old);
    EXPECT_EQ(folderNames(folder()), (std::vector<std::string>{"cache", "data", "x.rif"}));
}

TEST_F(SavePipelineTest, EveryTemporaryNameTakenFailsWithoutTouchingAnything) {
    std::ofstream(at("x.rif")) << "old";
    for (int n = 1; n <= 999; ++n) std::ofstream(at(FileIO::temporary_file_name("x.rif", n))) << "t";
    Picture::canvas* c = Document(4, 4);
    const FileIO::SaveOutcome out = FileIO::write_out_file(c, at("x.rif"), {});
    EXPECT_EQ(out.status, FileIO::kSaveFailed);
    EXPECT_NE(out.error.find("temporary"), std::string::npos) << out.error;
    EXPECT_EQ(readAll(at("x.rif")), "old");
    EXPECT_EQ(folderNames(folder()).size(), 3u + 999u);
}

// A save killed while it writes leaves its temporary under the document's
// temporary name and the temporary of the file it was writing through; the
// next save of the document clears both. A file of a temporary name that no
// save made, and the temporary of a save still writing, stay.
TEST_F(SavePipelineTest, WhatASaveKilledMidwayLeftIsClearedByTheNextSave) {
    Picture::canvas* c = Document(8, 8);
    const int16_t killedType = 9901;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The saving program, killed midway through both of its files.
        FileIO::FileType killed;
        killed.number = killedType;
        killed.name = "killed";
        killed.write = [this](Picture::canvas*, const std::string& path, std::string&) {
            { std::ofstream(path, std::ios::binary) << std::string(3000, 'p'); }
            Zantiq::Orvella::Platform::Linux::ReplacementFile through;
            if (through.open(at("x.png")) == 0) (void)!::write(through.fd(), "half", 4);
            ::kill(::getpid(), SIGKILL);
            return true;
        };
        FileIO::file_types().add(killed);
        FileIO::SaveRequest request;
        request.type = killedType;
        (void)FileIO::write_out_file(c, at("x.rif"), request);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was killed";
    std::vector<std::string> left = folderNames(folder());
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0], ".orvella-save-" + left[0].substr(14));
    EXPECT_EQ(left[3], FileIO::temporary_file_name("x.rif", 1));

    // The user's own file of the next temporary name, and a save still
    // writing under the one after.
    std::ofstream(at(FileIO::temporary_file_name("x.rif", 2))) << "mine";
    const int live = ::open(at(FileIO::temporary_file_name("x.rif", 3)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(live, 0);
    Zantiq::Orvella::Platform::Linux::MarkUnfinished(live);
    Zantiq::Orvella::Platform::Linux::ReplacementFile writing;
    ASSERT_EQ(writing.open(at("y.png")), 0);

    const FileIO::SaveOutcome out = FileIO::write_out_file(c, at("x.rif"), {});
    ASSERT_EQ(out.status, FileIO::kSaved) << out.error;
    EXPECT_EQ(readAll(at("x.rif")), Save(c));
    left = folderNames(folder());
    ASSERT_EQ(left.size(), 6u) << "the killed save's files went";
    EXPECT_EQ(left[0].rfind(".orvella-save-", 0), 0u) << "the live save's temporary stays";
    EXPECT_EQ((std::vector<std::string>(left.begin() + 1, left.end())),
              (std::vector<std::string>{"cache", "data", FileIO::temporary_file_name("x.rif", 2),
                                        FileIO::temporary_file_name("x.rif", 3), "x.rif"}));
    EXPECT_EQ(readAll(at(FileIO::temporary_file_name("x.rif", 2))), "mine");
    ::close(live);
}

TEST(SaveNames, ShortenAndNumberedNames) {
    struct Case {
        std::string name;
        unsigned most;
        std::string shortened;
    };
    const std::vector<Case> cases = {
        {"abcdefghij", 8, "abc...ij"},
        {"abcdefghij", 3, "abcdefghij"},
        {"abcdefghij", 10, "abcdefghij"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9...\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileIO::shorten_file_name(c.name, c.most), c.shortened) << c.name;
    EXPECT_NE(FileIO::temporary_file_name("x.rif", 1), FileIO::temporary_file_name("x.rif", 2));
    EXPECT_EQ(FileIO::temporary_file_name("x.rif", 7).substr(FileIO::temporary_file_name("x.rif", 7).size() - 7), "007.rif");
    EXPECT_EQ(FileIO::backup_file_name("x.rif", 3).substr(FileIO::backup_file_name("x.rif", 3).size() - 8), "_003.rif");
    // A long base name is cut in its middle to stay a usable file name.
    const std::string longName = std::string(300, 'a') + ".rif";
    EXPECT_LE(FileIO::temporary_file_name(longName, 1).size(), 101u + 4u + 4u);
}

// Saving and opening a layered document are long work: the busy cursor
// shows at once, the panel (on a clock where the work takes long) shows the
// fraction growing to the end, and the report closes with the work.
TEST_F(SavePipelineTest, SavingAndOpeningReportTheirProgress) {
    Picture::canvas* c = Document(300, 200);
    Layer(c, Rect{10, 10, 190, 290}, 4)->name.FromUTF8("one");
    Layer(c, Rect{0, 0, 200, 300}, 7)->name.FromUTF8("two");
    SeenProgress seen;
    Zantiq::Orvella::Resources::ProgressPanel::set(&seen);
    Zantiq::Orvella::Resources::ProgressHost::set(&seen);
    static FastProgressClock fast_clock;
    EventClock::set(&fast_clock);
    const struct {
        const char* what;
        std::function<bool()> work;
        std::wstring title;
    } cases[] = {
        {"save", [&] { return FileIO::write_out_file(c, at("x.rif"), {}).status == FileIO::kSaved; }, L"Saving x.rif"},
        {"open", [&] { return Keep(FileIO::open_and_read_buffer(at("x.rif"), {}).document) != nullptr; },
         L"Opening x.rif"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        seen = SeenProgress();
        ASSERT_TRUE(k.work());
        EXPECT_EQ(seen.titles, std::vector<std::wstring>{k.title});
        EXPECT_GT(seen.cursors, 0);
        ASSERT_GE(seen.fractions.size(), 10u);
        EXPECT_TRUE(std::is_sorted(seen.fractions.begin(), seen.fractions.end()));
        EXPECT_GT(seen.fractions[seen.fractions.size() - 2], 0.9f) << "the work's own steps reach the end";
        EXPECT_EQ(seen.finishes, 1);
        EXPECT_FALSE(seen.modal) << "the menus are given back";
        EXPECT_EQ(pg_bar_stack, 0);
    }
    EventClock::set(nullptr);
    Zantiq::Orvella::Resources::ProgressPanel::set(nullptr);
    Zantiq::Orvella::Resources::ProgressHost::set(nullptr);
}
