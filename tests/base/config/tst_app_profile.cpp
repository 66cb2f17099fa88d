/*
 * Sets the profile through its environment variable, applies it, and checks that an accepted name
 * gives a separate config folder and credential service name while a refused one leaves the
 * defaults. Both the variable and the applied profile belong to the whole process, so each row
 * starts from the default and cleanup restores it.
 */
#include "support/test_registry.h"

#include "base/config/app_profile.h"

#include <QStandardPaths>

// The profile that a run's folders and credential-store entries follow.
class TestAppProfile : public QObject {
    Q_OBJECT

private slots:
    // Runs after every row. Unsetting the variable is not enough, since the profile changes only
    // when apply() reads it again.
    void cleanup() {
        qunsetenv(AppProfile::kEnvironmentVariable);
        QVERIFY(AppProfile::apply());
    }

    void profileSeparatesFoldersAndSecrets_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("service");
        QTest::newRow("default") << QByteArray() << true << QStringLiteral("Zanthor Pos");
        QTest::newRow("demo") << QByteArray("demo") << true << QStringLiteral("Zanthor Pos (demo)");
        QTest::newRow("dashes and digits")
            << QByteArray("shop-2_b") << true << QStringLiteral("Zanthor Pos (shop-2_b)");
        QTest::newRow("climbs out of the folder") << QByteArray("../real") << false << QStringLiteral("Zanthor Pos");
        QTest::newRow("path separator") << QByteArray("a/b") << false << QStringLiteral("Zanthor Pos");
        QTest::newRow("too long") << QByteArray(33, 'x') << false << QStringLiteral("Zanthor Pos");
    }
    void profileSeparatesFoldersAndSecrets() {
        QFETCH(QByteArray, profile);
        QFETCH(bool, accepted);
        QFETCH(QString, service);
        // The variable is still unset here, so this records the default folder to compare with.
        QVERIFY(AppProfile::apply());
        const QString defaultFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);

        qputenv(AppProfile::kEnvironmentVariable, profile);
        QCOMPARE(AppProfile::apply(), accepted);
        QCOMPARE(AppProfile::secretService(), service);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // The folders must match exactly when the profile is empty or refused. For "demo" the
        // right side is false, so the folder has to differ; for "a/b" it is true.
        QCOMPARE(folder == defaultFolder, profile.isEmpty() || !accepted);
        // The last folder name stays the same under a profile, so the profile has to show in an
        // earlier part of the path.
        QVERIFY(folder.endsWith(QStringLiteral("/Zanthor Pos")));
    }
};

ZANTHOR_TEST(TestAppProfile)
#include "tst_app_profile.moc"
