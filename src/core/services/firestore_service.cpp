#include "core/services/firestore_service.h"

#include "core/async/start_detached.h"
#include "core/services/telegram_noti_service.h"

void FirestoreService::pushErrorLogs(ErrorLogModel record) {
    startDetached(TelegramNotiService::sendLogs(std::move(record)));
}
