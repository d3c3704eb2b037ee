/*
 * Keeps addresses in first-seen order without duplicates: adding a, b, a stores a and b, and the
 * third call returns false.
 */
#include "extract/UrlCollector.h"

#include <iterator>

namespace harvix {

bool UrlCollector::Add(std::string_view url)
{
    if (m_seen.find(url) != m_seen.end())
        return false;
    m_order.emplace_back(url);
    m_seen.insert(m_order.back());
    return true;
}

std::vector<std::string> UrlCollector::Take()
{
    m_seen.clear();
    std::vector<std::string> out;
    out.reserve(m_order.size());
    std::move(m_order.begin(), m_order.end(), std::back_inserter(out));
    m_order.clear();
    return out;
}

} // namespace harvix
