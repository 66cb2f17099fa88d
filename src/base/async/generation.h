#pragma once

#include <QtGlobal>

// Tells the newest of overlapping requests apart from older ones: next() starts a request and returns its
// token; after an await, isCurrent(token) says whether a newer request started meanwhile.
class Generation {
public:
    using Token = quint64;

    Token next() { return ++m_current; }
    bool isCurrent(Token token) const { return token == m_current; }

private:
    Token m_current = 0;
};
