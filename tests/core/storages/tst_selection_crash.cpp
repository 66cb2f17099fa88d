#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings_store.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace zanthor::test {
namespace {

// Set in the child: the settings file it keeps changing until it is killed.
constexpr const char* kWriterFile = "ZANTHOR_SELECTION_WRITER_FILE";
constexpr qint64 kOrder = 1;

ProductModel crashDish() {
    ProductModel product;
    product.id = 10;
    product.categoryId = 1;
    product.name = QStringLiteral("Phở bò");
    product.unitPrice = QStringLiteral("50000");
    return product;
}

// The two selections the writer moves between, each in one user action: quantity and note together.
struct SelectionStep {
    qint64 quantity;
    QString note;
};
const SelectionStep kSteps[] = {{1, QStringLiteral("một")}, {3, QStringLiteral("ba")}};

QString describe(const QList<ProductSelectingModel>& entries) {
    QStringList parts;
    for (const auto& entry : entries)
        for (const auto& line : entry.products)
            parts << QStringLiteral("%1:%2x%3 '%4'")
                         .arg(entry.orderId)
                         .arg(line.id)
                         .arg(line.numberSelecting)
                         .arg(line.noteForProcessOrder.value_or(QString()));
    return parts.join(QStringLiteral(", "));
}

QString describe(const SelectionStep& step) {
    return QStringLiteral("%1:10x%2 '%3'").arg(kOrder).arg(step.quantity).arg(step.note);
}

// The child's whole life: alternate between the two selections, telling the parent after each change.
[[noreturn]] void runWriter(const QString& file) {
    wait(LocalStorage::initialize(file, std::make_shared<MemorySecretStore>()));
    for (quint64 turn = 0;; ++turn) {
        const SelectionStep& step = kSteps[turn % 2];
        LocalStorage::updateProductsSelecting(kOrder, crashDish(), step.note, step.quantity);
        std::fputc('.', stdout);
        std::fflush(stdout);
    }
}

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class SelectionCrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsSet(kWriterFile))
            runWriter(qEnvironmentVariable(kWriterFile));
    }

    // A writer killed at any point leaves the selection it had before the change or the one after.
    void aKilledWriterLeavesTheOldOrTheNewSelection() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings.sqlite3"));
        wait(LocalStorage::initialize(file, std::make_shared<MemorySecretStore>()));
        LocalStorage::updateProductsSelecting(kOrder, crashDish(), kSteps[0].note, kSteps[0].quantity);
        const QStringList whole{describe(kSteps[0]), describe(kSteps[1])};

        for (int run = 0; run < 40; ++run) {
            QProcess writer;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWriterFile), file);
            writer.setProcessEnvironment(environment);
            writer.setProcessChannelMode(QProcess::SeparateChannels);
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("selection_crash")});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            // Killed after a random count of finished changes, somewhere inside the next one.
            const qsizetype changes = 1 + QRandomGenerator::global()->bounded(30);
            QByteArray progress;
            QTRY_VERIFY_WITH_TIMEOUT((progress += writer.readAllStandardOutput()).size() >= changes, 30000);
            writer.kill();
            QVERIFY(writer.waitForFinished());

            wait(LocalStorage::initialize(file, std::make_shared<MemorySecretStore>()));
            const QString after = describe(LocalStorage::getProductsSelecting());
            QVERIFY2(whole.contains(after), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(after)));
        }
    }
};

ZANTHOR_TEST(SelectionCrashTest)
#include "tst_selection_crash.moc"
