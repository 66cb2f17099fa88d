/*
 * Answers a search with one bit per product index and reuses earlier answers to save work. An
 * exact repeat returns its stored bits; otherwise the smallest stored result that must contain the
 * new one limits which products are tested.
 */
#include "core/rules/menu_search.h"

#include <algorithm>

namespace {

// Whether every product that has all of `narrower` also has all of `wider`: each piece of `wider` lies within
// one of `narrower`, so it is in the same name or acronym.
bool narrows(const QStringList& narrower, const QStringList& wider) {
    return std::all_of(wider.cbegin(), wider.cend(), [&](const QString& piece) {
        return std::any_of(narrower.cbegin(), narrower.cend(),
                           [&](const QString& longer) { return longer.contains(piece); });
    });
}

} // namespace

// The reference points into m_results, where a later call may erase or move the entry, so it must
// be used or copied before calling again.
const QBitArray& MenuSearch::hits(const MenuCatalog& catalog, const QStringList& pieces) {
    const auto kept =
        std::find_if(m_results.begin(), m_results.end(), [&](const Result& result) { return result.pieces == pieces; });
    if (kept != m_results.end()) {
        kept->used = ++m_uses;
        return kept->hits;
    }

    // For the pieces "ca" and "ph" a stored search for "c" qualifies, since "ca" contains it. A
    // stored search without pieces qualifies for every search.
    const Result* narrowest = nullptr;
    for (const Result& result : m_results) {
        if ((!narrowest || result.count < narrowest->count) && narrows(pieces, result.pieces))
            narrowest = &result;
    }
    const qsizetype products = catalog.products().size();
    Result found{pieces, QBitArray(products), 0, ++m_uses};
    for (qsizetype product = 0; product < products; ++product) {
        if (narrowest && !narrowest->hits.testBit(product))
            continue;
        if (catalog.matchesSearch(int(product), pieces)) {
            found.hits.setBit(product);
            ++found.count;
        }
    }

    // Drops the entry used longest ago; an exact repeat renews an entry, serving as the narrower
    // base does not. `narrowest` may dangle from here on.
    if (m_results.size() >= size_t(kKept)) {
        const auto oldest = std::min_element(m_results.begin(), m_results.end(),
                                             [](const Result& a, const Result& b) { return a.used < b.used; });
        m_results.erase(oldest);
    }
    m_results.push_back(std::move(found));
    return m_results.back().hits;
}
