#pragma once

#include "base/records/value_codec.h"

#include <QString>

// The load state of a section of a page. "sucess" is spelt as the back end's clients know it.
enum class PageCommonState { loading, sucess, error };

// The value's name: "loading", "sucess" or "error".
QString pageCommonStateName(PageCommonState state);

// Written by its name (the state has no JSON reader); the text form is "PageCommonState." and the name.
template <>
struct ValueCodec<PageCommonState> {
    static constexpr const char* kType = "PageCommonState";
    static Json write(PageCommonState value) { return pageCommonStateName(value).toStdString(); }
    static QString text(PageCommonState value) {
        return QStringLiteral("PageCommonState.") + pageCommonStateName(value);
    }
    static size_t hash(PageCommonState value, size_t seed) { return qHash(int(value), seed); }
};
