/*
 * Matches the entries of an old list to a new one by equal text. For each old entry it records its
 * new index, or -1 when no copy of its text is left to take. It also records the new indexes that
 * no old entry took, and the texts of the old entries left unmatched. Follow maps old places
 * through that result.
 */
#include "show/list_edit.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace orvel {

bool ListEdit::Unchanged() const {
    if (!added.empty()) return false;
    // With nothing added, a new list that is shorter leaves some old entry at -1, so this test
    // also catches entries that left.
    for (std::size_t i = 0; i < newIndexOf.size(); ++i)
        if (newIndexOf[i] != int(i)) return false;
    return true;
}

int ListEdit::Follow(int index) const {
    if (index < 0 || newIndexOf.empty()) return -1;
    for (int i = std::min(index, int(newIndexOf.size()) - 1); i >= 0; --i)
        if (newIndexOf[std::size_t(i)] >= 0) return newIndexOf[std::size_t(i)];
    return -1;
}

ListEdit EditBetween(const TextList& before, const TextList& after) {
    // The first free place of each text of `after`, and from each place the
    // next of the same text (-1: none).
    std::unordered_map<std::string_view, int> first;
    first.reserve(after.size());
    std::vector<int> twin(after.size(), -1);
    // Built from the back, so each text's chain runs in ascending order. For after {a, b, a},
    // first[a] ends at 1 and twin[0] is 2. An old list {a, a, a} then takes places 0 and 2, and
    // its third a is left.
    for (std::size_t i = after.size(); i-- > 0;) {
        int& head = first[after[i]];
        twin[i] = head - 1;
        head = int(i) + 1; // 0 stands for none, as a new slot starts
    }
    ListEdit edit;
    edit.newIndexOf.resize(before.size(), -1);
    std::vector<bool> stayed(after.size(), false);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto found = first.find(before[i]);
        if (found == first.end() || found->second == 0) continue;
        const int place = found->second - 1;
        edit.newIndexOf[i] = place;
        stayed[std::size_t(place)] = true;
        found->second = twin[std::size_t(place)] + 1;
    }
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!stayed[i]) edit.added.push_back(int(i));
    for (std::size_t i = 0; i < before.size(); ++i)
        if (edit.newIndexOf[i] < 0) edit.left.push_back(before[i]);
    return edit;
}

} // namespace orvel
