#pragma once

#include "core/storages/settings_store.h"
#include "models/product_model.h"

#include <QList>

// The write of the check marks once these lines of the order have gone to the kitchen: their marks are taken
// off. Part of the transaction that settles a kitchen send.
SettingsStore::TextChange checkFoodsAfterSend(qint64 orderId, const QList<ProductModel>& products);
