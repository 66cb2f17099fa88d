/*
 * Turns a product query into one GET through RepositoryFrame::getLargeRecord, which returns the
 * reply as a ProductResponse.
 */
#include "core/network/repositories/product_repository_impl.h"

#include "base/config/api_config.h"
#include "core/network/api_url.h"
#include "core/network/repository_frame.h"

QCoro::Task<ProductResponse> ProductRepositoryImpl::getProductByCategory(std::optional<qint64> categoryId) {
    // Without a category the item stays in the query list with an empty text; category 12 gives
    // "12".
    return RepositoryFrame::getLargeRecord<ProductResponse>(
        m_client,
        {.action = AppLogAction::getProductByCategory, .modelInterface = ProductResponse::getModelInterface()},
        urlWithQuery(ApiConfig::menuSearch,
                     {{QStringLiteral("category"), categoryId ? QString::number(*categoryId) : QString()}}));
}
