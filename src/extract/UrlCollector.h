#pragma once

// The collected list: addresses in first-seen order, each kept once. Look-ups go through a
// hash set, so a million addresses cost a million hash probes, never a comparison of pairs.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace harvix {

class UrlCollector
{
public:
    // Adds `url` unless an equal one (same bytes) is already there; true when it was new.
    bool Add(std::string_view url);

    std::size_t Size() const { return m_order.size(); }
    bool Empty() const { return m_order.empty(); }
    const std::string& At(std::size_t i) const { return m_order[i]; }

    // Hands the addresses over in order and leaves the collector empty.
    std::vector<std::string> Take();

private:
    std::deque<std::string> m_order; // a deque keeps the strings in place for the set's views
    std::unordered_set<std::string_view> m_seen;
};

} // namespace harvix
