// The edit between two versions of the picture list, and where a place held
// in the old list is in the new one.

#include "show/list_edit.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ListEdit, MatchesEachTextTwinToTwin) {
    const struct {
        TextList before, after;
        std::vector<int> newIndexOf, added;
        TextList left;
    } cases[] = {
        {{"a", "b"}, {"a", "b"}, {0, 1}, {}, {}},
        {{"a", "c"}, {"a", "b", "c"}, {0, 2}, {1}, {}},
        {{"a", "b", "c"}, {"c"}, {-1, -1, 0}, {}, {"a", "b"}},
        {{"x", "a", "x"}, {"a", "x"}, {1, 0, -1}, {}, {"x"}},
        {{"b", "a"}, {"a", "b", "a"}, {1, 0}, {2}, {}},
        {{}, {"a"}, {}, {0}, {}},
    };
    for (const auto& c : cases) {
        const ListEdit edit = EditBetween(c.before, c.after);
        SCOPED_TRACE(::testing::PrintToString(c.before) + " to " +
                     ::testing::PrintToString(c.after));
        EXPECT_EQ(edit.newIndexOf, c.newIndexOf);
        EXPECT_EQ(edit.added, c.added);
        EXPECT_EQ(edit.left, c.left);
        EXPECT_EQ(edit.Unchanged(), c.before == c.after);
    }
}

TEST(ListEdit, APlaceWhoseEntryLeftFallsBackToTheEntryBeforeIt) {
    // a b c d e, where b and c left and x joined after a.
    const ListEdit edit = EditBetween({"a", "b", "c", "d", "e"}, {"a", "x", "d", "e"});
    const struct {
        int old, now;
    } cases[] = {{-1, -1}, {0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 3}, {99, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(edit.Follow(c.old), c.now) << c.old;
    EXPECT_EQ(EditBetween({"a", "b"}, {"b"}).Follow(0), -1); // none before it stayed
}

} // namespace
} // namespace orvel
