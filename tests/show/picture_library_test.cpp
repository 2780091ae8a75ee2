// The picture list following its folders: what the watch reports is gathered
// into one new expansion of the list, folders no watch can follow are looked
// at now and then, and the real inotify watch reports what the library needs.

#include "show/picture_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "support/file_tree.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using Kind = FolderChange::Kind;

// A watch told by the test what happened; it watches at most `limit` folders.
struct FakeWatchState {
    std::set<std::string> watched;
    std::vector<FolderChange> pending;
    std::set<std::string> unseen; // folders on a mount no watch follows
    std::size_t limit = 1000;
};

class FakeWatch final : public FolderWatch {
  public:
    explicit FakeWatch(FakeWatchState& state) : state_(state) {}
    int Descriptor() const override { return -1; }
    Outcome Watch(const std::string& folder) override {
        if (state_.unseen.contains(folder)) return Outcome::Unseen;
        if (state_.watched.size() >= state_.limit) return Outcome::LimitReached;
        state_.watched.insert(folder);
        return Outcome::Watching;
    }
    void Unwatch(const std::string& folder) override { state_.watched.erase(folder); }
    void Read(std::vector<FolderChange>& changes) override {
        changes.insert(changes.end(), state_.pending.begin(), state_.pending.end());
        state_.pending.clear();
    }

  private:
    FakeWatchState& state_;
};

class Library : public ::testing::Test {
  protected:
    // The list as loading makes it, followed from then on.
    void Start(FolderScan scan, bool withWatch = true) {
        pictures.clear();
        ExpandPictureEntries(entries, scan, pictures);
        library = std::make_unique<PictureLibrary>(
            pictures, entries, scan, withWatch ? std::make_unique<FakeWatch>(watch) : nullptr,
            [this](const ListEdit& edit) { edits.push_back(edit); }, loop);
    }
    // The watch reports `changes`; the folders then stay quiet.
    void Report(std::vector<FolderChange> changes) {
        watch.pending = std::move(changes);
        library->ReadChanges();
        if (library->Gathering()) library->Settle();
    }
    // The list's texts relative to the tree.
    TextList Names() const {
        TextList names;
        for (const std::string& path : pictures)
            names.push_back(path.substr(tree.root().size()));
        return names;
    }

    test::FileTree tree;
    EventLoop loop;
    FakeWatchState watch;
    TextList entries{tree.root()};
    TextList pictures;
    std::vector<ListEdit> edits;
    std::unique_ptr<PictureLibrary> library;
};

FolderScan ByName(bool subfolders = false) {
    FolderScan scan;
    scan.order = FolderScan::Order::Name;
    scan.subfolders = subfolders;
    return scan;
}

TEST_F(Library, ChangesReportedTakeTheListToWhatTheFoldersHold) {
    const struct {
        const char* what;
        bool subfolders;
        std::function<void(const test::FileTree&)> change;
        std::vector<FolderChange> reported; // folder "" stands for the tree's root
        TextList expected;
        bool counts = true;
    } cases[] = {
        {"written in its place by name",
         false,
         [](const auto& t) { t.write("b.jpg", "b"); },
         {{Kind::FileIn, "", "b.jpg"}},
         {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}},
        {"deleted",
         false,
         [](const auto& t) { fs::remove(t.path("c.jpg")); },
         {{Kind::FileOut, "", "c.jpg"}},
         {"a.jpg", "d.jpg"}},
        {"moved out",
         false,
         [](const auto& t) { fs::rename(t.path("a.jpg"), t.path(".trash.txt")); },
         {{Kind::FileOut, "", "a.jpg"}},
         {"c.jpg", "d.jpg"}},
        {"moved in",
         false,
         [](const auto& t) { fs::rename(t.path("keep/e.jpg"), t.path("e.jpg")); },
         {{Kind::FileIn, "", "e.jpg"}},
         {"a.jpg", "c.jpg", "d.jpg", "e.jpg"}},
        {"a new sub-folder, walked",
         true,
         [](const auto& t) { t.write("new/x.jpg", "x"); },
         {{Kind::FolderIn, "", "new"}},
         {"a.jpg", "c.jpg", "d.jpg", "keep/e.jpg", "new/x.jpg"}},
        {"a new sub-folder, not walked",
         false,
         [](const auto& t) { t.write("new/x.jpg", "x"); },
         {{Kind::FolderIn, "", "new"}},
         {"a.jpg", "c.jpg", "d.jpg"},
         false},
        {"a file that is no picture",
         false,
         [](const auto& t) { t.write("notes.txt", "x"); },
         {{Kind::FileIn, "", "notes.txt"}},
         {"a.jpg", "c.jpg", "d.jpg"},
         false},
        {"changes the system dropped",
         false,
         [](const auto& t) { t.write("b.jpg", "b"); },
         {{Kind::Overflow, "", ""}},
         {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a.jpg", "c.jpg", "d.jpg", "keep/e.jpg"})
            tree.write(name, "p");
        Start(ByName(c.subfolders));
        edits.clear();
        c.change(tree);
        std::vector<FolderChange> reported = c.reported;
        for (FolderChange& change : reported)
            if (change.kind != Kind::Overflow) change.folder = tree.root() + change.folder;
        Report(reported);
        EXPECT_EQ(Names(), c.expected);
        EXPECT_EQ(library->Updates(), c.counts ? 1 : 0);
        if (c.subfolders) {
            EXPECT_TRUE(watch.watched.contains(tree.path("new/")));
        }
        library.reset();
        for (const auto& entry : fs::directory_iterator(tree.root()))
            fs::remove_all(entry.path());
    }
}

// By date taken (here the files' times, as they hold no EXIF), a new picture
// goes by its date, and one written anew is dated anew, not by what was read before.
TEST_F(Library, ByDateTakenAPictureGoesByItsDate) {
    const auto dated = [this](const char* name, int year) {
        tree.write(name, "p");
        fs::last_write_time(tree.path(name), fs::file_time_type::clock::now() -
                                                 std::chrono::hours(24 * 365 * (2030 - year)));
        return FolderChange{Kind::FileIn, tree.root(), name};
    };
    dated("a.jpg", 2001);
    dated("c.jpg", 2003);
    FolderScan byDate;
    byDate.order = FolderScan::Order::DateTaken;
    Start(byDate);
    ASSERT_EQ(Names(), (TextList{"a.jpg", "c.jpg"}));
    Report({dated("b.jpg", 2002)});
    EXPECT_EQ(Names(), (TextList{"a.jpg", "b.jpg", "c.jpg"}));
    Report({dated("a.jpg", 2004)});
    EXPECT_EQ(Names(), (TextList{"b.jpg", "c.jpg", "a.jpg"}));
}

TEST_F(Library, TheEditSaysWhereEachEntryWent) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        tree.write(name, "p");
    Start(ByName());
    fs::remove(tree.path("a.jpg"));
    tree.write("bb.jpg", "p");
    Report({{Kind::FileOut, tree.root(), "a.jpg"}, {Kind::FileIn, tree.root(), "bb.jpg"}});
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].newIndexOf, (std::vector<int>{-1, 0, 2}));
    EXPECT_EQ(edits[0].added, (std::vector<int>{1}));
    EXPECT_EQ(edits[0].left, (TextList{tree.path("a.jpg")}));
}

TEST_F(Library, ABurstOfChangesIsOneUpdateAndAStreamAFew) {
    Start(FolderScan{});
    std::uint32_t now = 1000;
    loop.SetClock([&now] { return now; });
    const auto copyIn = [&](int i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        tree.write(name, "p");
        watch.pending.push_back({Kind::FileIn, tree.root(), name});
        library->ReadChanges();
    };
    // A thousand pictures copied in at once.
    for (int i = 0; i < 1000; ++i)
        copyIn(i);
    now += kQuietMs - 1;
    loop.ProcessMessages();
    EXPECT_EQ(library->Updates(), 0);
    now += 1;
    loop.ProcessMessages();
    EXPECT_EQ(library->Updates(), 1);
    EXPECT_EQ(pictures.size(), 1000u);
    // A thousand more over three seconds, one every 3 ms: taken up at least
    // every kLongestGatherMs, not only once the stream ends.
    std::vector<std::uint32_t> updates;
    const std::uint32_t streamStart = now;
    for (int i = 1000; i < 2000; ++i) {
        copyIn(i);
        now += 3;
        const int before = library->Updates();
        loop.ProcessMessages();
        if (library->Updates() != before) updates.push_back(now);
    }
    ASSERT_FALSE(updates.empty());
    EXPECT_LE(updates.front() - streamStart, kLongestGatherMs);
    EXPECT_LE(updates.size(), 3000 / kLongestGatherMs + 1);
    now += kQuietMs;
    loop.ProcessMessages();
    EXPECT_EQ(pictures.size(), 2000u);
    EXPECT_FALSE(library->Gathering());
    loop.SetClock(nullptr);
}

TEST_F(Library, FoldersNoWatchFollowsAreLookedAtNowAndThen) {
    const struct {
        const char* what;
        std::size_t limit;
        bool withWatch;
        std::size_t unwatched;
    } cases[] = {
        {"every folder watched", 1000, true, 0},
        {"the user's watches used up after the first", 1, true, 2},
        {"no watch at all", 1000, false, 3},
    };
    tree.write("one/a.jpg", "p");
    tree.write("two/b.jpg", "p");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        watch = {};
        watch.limit = c.limit;
        Start(ByName(true), c.withWatch);
        EXPECT_EQ(library->UnwatchedFolders(), c.unwatched);
        EXPECT_EQ(library->LookMs() != 0, c.unwatched > 0);
        if (c.unwatched == 0) continue;
        EXPECT_GE(library->LookMs(), kShortestLookMs);
        // Nothing tells of this picture; the next look finds it.
        tree.write("two/c.jpg", "p");
        library->LookAgain();
        EXPECT_EQ(Names(), (TextList{"one/a.jpg", "two/b.jpg", "two/c.jpg"}));
        fs::remove(tree.path("two/c.jpg"));
        library->LookAgain();
        EXPECT_EQ(Names(), (TextList{"one/a.jpg", "two/b.jpg"}));
    }
}

TEST_F(Library, AFolderMadeAgainIsWatchedAgain) {
    tree.write("sub/a.jpg", "p");
    Start(ByName(true));
    const std::string sub = tree.path("sub/");
    fs::remove_all(sub);
    watch.watched.erase(sub); // the system ends the watch of a deleted folder
    Report({{Kind::FolderGone, sub, ""}, {Kind::FolderOut, tree.root(), "sub"}});
    EXPECT_TRUE(pictures.empty());
    tree.write("sub/b.jpg", "p");
    Report({{Kind::FolderIn, tree.root(), "sub"}});
    EXPECT_EQ(Names(), TextList{"sub/b.jpg"});
    EXPECT_TRUE(watch.watched.contains(sub));
}

TEST(LookInterval, TheLooksOfAnHourCostAtMostOneListing) {
    const struct {
        double look, listing;
        std::uint32_t ms;
    } cases[] = {
        {0.001, 1.0, kShortestLookMs}, // cheap looks: no more often than the floor
        {0.1, 1.0, 360 * 1000},        // a tenth of the listing: ten an hour
        {1.0, 1.0, kLongestLookMs},    // everything unwatched: once an hour
        {5.0, 1.0, kLongestLookMs},    // and never less often
        {0.1, 0.0, kLongestLookMs},    // no listing timed
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookIntervalMs(c.look, c.listing), c.ms) << c.look << " / " << c.listing;
}

// The system's own watch, served by the loop as the show serves it.
TEST(SystemFolderWatch, PicturesFollowTheFolders) {
    test::FileTree tree;
    tree.write("a.jpg", "p");
    std::unique_ptr<FolderWatch> watch = OpenFolderWatch();
    ASSERT_TRUE(watch);
    EventLoop loop;
    TextList entries{tree.root()}, pictures;
    ExpandPictureEntries(entries, ByName(true), pictures);
    PictureLibrary library(pictures, entries, ByName(true), std::move(watch), nullptr, loop);
    const auto waitFor = [&](const TextList& expected) {
        for (int turn = 0; turn < 200 && pictures != expected; ++turn) {
            loop.WaitForMessages(100);
            loop.ProcessMessages();
        }
        EXPECT_EQ(pictures, expected);
    };
    // Written in place, and moved in from outside when whole.
    tree.write("b.jpg", "p");
    test::FileTree outside;
    fs::rename(outside.write("c.jpg", "p"), tree.path("c.jpg"));
    waitFor({tree.path("a.jpg"), tree.path("b.jpg"), tree.path("c.jpg")});
    // A picture in a sub-folder made since, then one written into it later.
    tree.write("sub/d.jpg", "p");
    waitFor({tree.path("a.jpg"), tree.path("b.jpg"), tree.path("c.jpg"), tree.path("sub/d.jpg")});
    tree.write("sub/e.jpg", "p");
    waitFor({tree.path("a.jpg"), tree.path("b.jpg"), tree.path("c.jpg"), tree.path("sub/d.jpg"),
             tree.path("sub/e.jpg")});
    // Deleted, moved away, and the sub-folder gone with its pictures.
    fs::remove(tree.path("a.jpg"));
    fs::rename(tree.path("b.jpg"), outside.path("b.jpg"));
    fs::remove_all(tree.path("sub"));
    waitFor({tree.path("c.jpg")});
}

} // namespace
} // namespace orvel
