#pragma once

#include <QHashFunctions>
#include <QString>

// Where the start-up checks stand.
enum class BootstrapStatus { loading, needConfig, needLogin, ready, error };

// "BootstrapStatus." followed by the value's name.
QString bootstrapStatusText(BootstrapStatus status);

struct BootstrapPageState {
    BootstrapStatus pageEvent = BootstrapStatus::loading;
    QString messageLoading;
    QString messageError;
    QString titleError;

    // "BootstrapPageState(pageEvent: ..., messageLoading: ..., messageError: ..., titleError: ...)".
    QString toString() const;
    bool operator==(const BootstrapPageState&) const = default;
};

size_t qHash(const BootstrapPageState& state, size_t seed = 0);
