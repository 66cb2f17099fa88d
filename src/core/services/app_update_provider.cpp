/*
 * Follows the app-update document in Firestore and publishes each snapshot as notifier state.
 * create ties the subscription to the notifier, its callbacks turn snapshots into records, and
 * failures go through fail, which stops listening before it publishes the error. appUpdateDecision
 * then derives the update answer from a record.
 */
#include "core/services/app_update_provider.h"

#include "core/services/firestore_service.h"
#include "core/storages/local_storage.h"

#include <stdexcept>

namespace {

class FirestoreAppUpdateDocument : public AppUpdateDocument {
public:
    explicit FirestoreAppUpdateDocument(FirestoreClientHandle client) : m_service(std::move(client)) {}

    Subscription listen(std::function<void(const std::optional<Json>&)> onSnapshot,
                        std::function<void(std::exception_ptr)> onError) override {
        return m_service.getAppUpdateRef().snapshots(std::move(onSnapshot), std::move(onError));
    }

private:
    FirestoreService m_service;
};

} // namespace

std::shared_ptr<AppUpdateDocument> firestoreAppUpdateDocument(std::shared_ptr<FirestoreClient> client) {
    return std::make_shared<FirestoreAppUpdateDocument>(std::move(client));
}

const QString AppUpdateNotifier::kFirebaseOffText = QStringLiteral("Thiết bị không hỗ trợ cập nhật từ máy chủ này!");

std::shared_ptr<AppUpdateNotifier>
AppUpdateNotifier::create(bool useFirebase, const std::function<std::shared_ptr<AppUpdateDocument>()>& document) {
    auto notifier = std::make_shared<AppUpdateNotifier>();
    // The document factory is not called in this case; the caller gets a notifier already in the
    // error state.
    if (!useFirebase) {
        notifier->fail(std::make_exception_ptr(std::runtime_error(kFirebaseOffText.toStdString())));
        return notifier;
    }
    try {
        // The notifier owns the subscription, so callbacks holding a shared pointer would form a
        // cycle and keep it alive.
        const std::weak_ptr<AppUpdateNotifier> weak = notifier;
        // A callback may run before listen returns, when m_subscription is not yet assigned and
        // the cancel in fail cannot reach it; hence the state check after the call. The document
        // is held only for this statement, so the subscription must work without it.
        notifier->m_subscription = document()->listen(
            [weak](const std::optional<Json>& fields) {
                const auto self = weak.lock();
                if (!self || self->isDisposed())
                    return;
                // A missing document is data without a record, not an error. A record that cannot
                // be read ends the listening.
                try {
                    self->setState(
                        Value::data(fields ? std::optional(recordFromJson<AppUpdateModel>(*fields)) : std::nullopt));
                } catch (...) {
                    self->fail(std::current_exception());
                }
            },
            [weak](std::exception_ptr failure) {
                if (const auto self = weak.lock(); self && !self->isDisposed())
                    self->fail(failure);
            });
        // A source that failed while subscribing is followed no longer.
        if (notifier->state().hasError())
            notifier->m_subscription.cancel();
    } catch (...) {
        notifier->fail(std::current_exception());
    }
    return notifier;
}

void AppUpdateNotifier::dispose() {
    m_subscription.cancel();
    Notifier::dispose();
}

// A failure is final for this notifier: nothing subscribes again afterwards.
void AppUpdateNotifier::fail(std::exception_ptr failure) {
    m_subscription.cancel();
    setState(Value::error(std::move(failure)));
}

AppUpdateResult appUpdateDecision(const std::optional<AppUpdateModel>& record) {
    if (!record)
        return {};
    // The restaurant id is read at each call, not when the snapshot came in. isRequired is passed
    // on whatever the first value is.
    return {record->checkEnableWindows(LocalStorage::getKeepRestaurantId()), record->isRequired};
}
