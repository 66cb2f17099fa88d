#pragma once

#include "core/rules/menu_catalog.h"

#include <QBitArray>
#include <QStringList>

#include <vector>

// The products of one catalog that a search finds. Typing a letter more only narrows a search, so a keyword is
// looked for among what a shorter one found; the last few results are kept, so erasing a letter looks for
// nothing again. A new catalog needs a new MenuSearch.
class MenuSearch {
public:
    static constexpr int kKept = 16;

    // Per product of the catalog, whether it has every piece (MenuCatalog::searchPieces) in its name or acronym.
    const QBitArray& hits(const MenuCatalog& catalog, const QStringList& pieces);

private:
    struct Result {
        QStringList pieces;
        QBitArray hits;
        qsizetype count = 0;
        quint64 used = 0;
    };

    std::vector<Result> m_results;
    quint64 m_uses = 0;
};
