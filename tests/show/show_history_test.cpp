#include <gtest/gtest.h>

#include <set>
#include <string>

#include "show/show_history.h"

namespace orvel {
namespace {

TEST(ShowHistory, StepsBackPastGonePicturesAndForwardAgainWithinItsLength) {
    ShowHistory history(3);
    for (int i = 0; i < 4; ++i)
        history.Remember(-1, "p" + std::to_string(i), i);
    EXPECT_EQ(history.Size(), 3u); // p0 is forgotten beyond the length
    EXPECT_FALSE(history.After());

    // Back from p3 past p2, which is gone, to p1.
    std::set<std::string> gone{"p2"};
    const auto exists = [&](const std::string& entry) { return !gone.contains(entry); };
    const std::optional<ShowHistory::Place> back = history.Before(exists);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shown.entry, "p1");
    history.Remember(back->position, back->shown.entry, back->shown.sequenceIndex);
    EXPECT_FALSE(history.Before(exists)); // p1 is the oldest now

    // Forward again is p3; a stale position is a new picture instead.
    const std::optional<ShowHistory::Place> forward = history.After();
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->shown.entry, "p3");
    EXPECT_FALSE(history.Forget(forward->position, "p9"));
    // p3 gone since: forgotten, and p1 stays on screen.
    const std::optional<ShowHistory::Shown> onScreen =
        history.Forget(forward->position, forward->shown.entry);
    ASSERT_TRUE(onScreen);
    EXPECT_EQ(onScreen->entry, "p1");
    EXPECT_FALSE(history.After());
}

} // namespace
} // namespace orvel
