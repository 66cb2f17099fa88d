/*
 * Wires the customer repository and the link provider, and defines the refusal type that lets
 * callers tell a final policy refusal from other failures.
 */
#include "core/network/repositories/customer_repository.h"

#include "core/network/repositories/customer_repository_impl.h"
#include "core/network/rest_client_provider.h"
#include "core/storages/settings_stored_data.h"

const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider{
    QStringLiteral("customerRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<CustomerRepository> {
        return std::make_shared<CustomerRepositoryImpl>(ref.read(restClientProvider), ref.read(storedDataProvider));
    }};

// The text goes straight into the inherited messageError.
FinalPolicyRefusal::FinalPolicyRefusal(QString text) {
    messageError = std::move(text);
}

// An exception_ptr shows its type only when rethrown, hence the throw and catch on the spot. A
// null pointer throws nothing and gives false, as does any other exception type.
bool isFinalPolicyRefusal(const std::exception_ptr& failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const FinalPolicyRefusal&) {
        return true;
    } catch (...) {
    }
    return false;
}

namespace {

// Holds the repository for as long as the request runs.
QCoro::Task<QString> linkZaloOA(std::shared_ptr<CustomerRepository> repository) {
    auto fetching = repository->getLinkZaloOA();
    co_return co_await std::move(fetching);
}

} // namespace

const FutureProvider<QString> getLinkZaloOAProvider{
    QStringLiteral("getLinkZaloOAProvider"), [](Ref& ref) { return linkZaloOA(ref.read(customerRepositoryProvider)); },
    ProviderLifetime::autoDispose};
