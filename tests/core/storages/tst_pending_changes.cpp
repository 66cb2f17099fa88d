/*
 * Checks that a change written through PendingChanges is found again once the settings are
 * reopened, that it can be forgotten for good, and that stored text which does not parse throws.
 * SentChange, with its own list of fields, serves as the change. Each test gets fresh temporary
 * settings, opened before it runs.
 */
#include "base/records/record.h"
#include "core/storages/pending_changes.h"
#include "core/storages/settings.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

struct SentChange {
    QList<qint64> tables;
    QString note;

    static constexpr const char* kName = "SentChange";
    static constexpr auto fields() {
        using T = SentChange;
        return std::tuple{field("tables", &T::tables).required(), field("note", &T::note)};
    }
    // Lets QCOMPARE hold a whole found record against the one sent, tables and note together.
    bool operator==(const SentChange&) const = default;
};

} // namespace

using namespace zanthor::test;

class PendingChangesTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TemporarySettings> m_settings;

private slots:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }

    // What was recorded is found again after the app restarts, under its own kind and subject only.
    void aRecordedChangeOutlivesARestart() {
        const PendingChanges<SentChange> creates(QStringLiteral("create"));
        const SentChange sent{{3, 4}, QStringLiteral("Bàn 3 \"góc\"")};
        creates.record(QStringLiteral("3,4"), sent);
        m_settings->reopen();

        QCOMPARE(creates.find(QStringLiteral("3,4")), std::optional(sent));
        // "3" is the start of the stored subject "3,4", so a lookup that matched by prefix would
        // wrongly find it.
        QCOMPARE(creates.find(QStringLiteral("3")), std::nullopt);
        QCOMPARE(PendingChanges<SentChange>(QStringLiteral("transfer")).find(QStringLiteral("3,4")), std::nullopt);

        creates.forget(QStringLiteral("3,4"));
        // Reopening shows that the removal reached the file and not just memory.
        m_settings->reopen();
        QCOMPARE(creates.find(QStringLiteral("3,4")), std::nullopt);
    }

    // A record that cannot be read is not taken as no change pending.
    void anUnreadableRecordFails() {
        // The closing brace is missing, so the text fails as JSON before its fields matter.
        m_settings->store(settings::pendingChangeOf(QStringLiteral("create"), QStringLiteral("7")),
                          QStringLiteral("{\"tables\": \"seven\""));
        QVERIFY_THROWS_EXCEPTION(RecordError,
                                 PendingChanges<SentChange>(QStringLiteral("create")).find(QStringLiteral("7")));
    }
};

ZANTHOR_TEST(PendingChangesTest)
#include "tst_pending_changes.moc"
