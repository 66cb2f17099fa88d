/*
 * Loads the categories through RepositoryFrame's large-record request, passing along the action
 * and model interface that describe the call.
 */
#include "core/network/repositories/category_repository_impl.h"

#include "base/config/api_config.h"
#include "core/network/repository_frame.h"

QCoro::Task<CategoryResponse> CategoryRepositoryImpl::getCategory() {
    return RepositoryFrame::getLargeRecord<CategoryResponse>(
        m_client, {.action = AppLogAction::getCategory, .modelInterface = CategoryResponse::getModelInterface()},
        QUrl(ApiConfig::waiterRestaurantCategory));
}
