#pragma once

#include "core/network/stored_data_source.h"

#include <QList>
#include <QString>

#include <optional>

namespace zanthor::test {

// The stored data of the repository tests. While a test has the settings store open (its screens read that
// store too) it is the settings store's; otherwise the values below, read the way the store reads them.
class FixtureStoredData : public StoredDataSource {
public:
    std::optional<LoginResponse> dataLogin() const override;
    QString token() const override;
    QString makeDeviceId() const override;
    QString keptServer() const override;
    void keepOrderOffline(OrderOffline snapshot, QString server) override;

    // Whether a test has opened the settings store.
    static bool settingsOpen();

    // The JSON text of the stored login reply; none when none is stored.
    std::optional<QString> loginText;
    QString storedToken;
    QString deviceId = QStringLiteral("0b6e4a30-f7d1-11f0-8000-0242ac120002");
    // The snapshots kept, oldest first.
    QList<OrderOffline> snapshots;
};

} // namespace zanthor::test
