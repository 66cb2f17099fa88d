/*
 * Runs the provider of the Zalo link against a fake customer repository that replaces the real one
 * in a container built anew for each test. A test sets the fake's link or failure first, then
 * listens to the provider, waits until its value is no longer loading and reads the value or the
 * error. The fake counts its calls, which is how the last test tells a second fetch from a kept
 * value.
 */
#include "support/test_registry.h"

#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/network/repositories/customer_repository.h"

#include <memory>

namespace {

class FakeCustomerRepository : public CustomerRepository {
public:
    QString link;
    bool failing = false;
    int linkCalls = 0;

    QCoro::Task<CustomerResponse> findCustomer(OrderModel, QString) override { co_return CustomerResponse{}; }
    QCoro::Task<bool> createCustomer(OrderModel, QString, QString, QString, QString, QString) override {
        co_return true;
    }
    QCoro::Task<ApplyPolicyResponse> applyPolicy(ApplyPolicyParam) override { co_return ApplyPolicyResponse{}; }
    QCoro::Task<QString> getLinkZaloOA() override {
        // Counted before the throw, so a failing call counts too.
        ++linkCalls;
        if (failing)
            throw AppException::fromStatusCode(404);
        co_return link;
    }
};

} // namespace

class TestRepositoryProviders : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCustomerRepository> repository;
    std::unique_ptr<ProviderContainer> container;

private slots:
    void init() {
        repository = std::make_shared<FakeCustomerRepository>();
        // The override captures its own shared pointer to the fake, so what a test sets on the
        // member is what the provider sees.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            override(customerRepositoryProvider,
                     [repository = repository](Ref&) -> std::shared_ptr<CustomerRepository> { return repository; })});
    }

    void cleanup() {
        container.reset();
        repository.reset();
    }

    void zaloLinkComesFromTheCustomerRepository() {
        repository->link = QStringLiteral("https://zalo.me/oa/123");
        // Held until the test ends, because the value does not outlive its last reader.
        Subscription watching = container->listen(getLinkZaloOAProvider, [](const AsyncValue<QString>&) {});

        QTRY_VERIFY(!container->read(getLinkZaloOAProvider).isLoading());

        QCOMPARE(container->read(getLinkZaloOAProvider).value(), QStringLiteral("https://zalo.me/oa/123"));
    }

    void zaloLinkFailureIsTheErrorState() {
        repository->failing = true;
        Subscription watching = container->listen(getLinkZaloOAProvider, [](const AsyncValue<QString>&) {});

        QTRY_VERIFY(!container->read(getLinkZaloOAProvider).isLoading());

        QVERIFY(container->read(getLinkZaloOAProvider).hasError());
    }

    void zaloLinkIsFetchedAgainAfterItsLastReader() {
        {
            Subscription watching = container->listen(getLinkZaloOAProvider, [](const AsyncValue<QString>&) {});
            QTRY_VERIFY(!container->read(getLinkZaloOAProvider).isLoading());
        }
        QCOMPARE(repository->linkCalls, 1);
        // Gives the event loop a turn without a reader, between the end of the first subscription
        // and the next one.
        QTest::qWait(0);

        Subscription watching = container->listen(getLinkZaloOAProvider, [](const AsyncValue<QString>&) {});

        QTRY_COMPARE(repository->linkCalls, 2);
    }
};

ZANTHOR_TEST(TestRepositoryProviders)
#include "tst_repository_providers.moc"
