#pragma once

#include "core/storages/settings_store.h"
#include "models/image_order_local.h"
#include "models/product_model.h"

#include <QList>

// The checkout aids of the orders, kept per server (settings::checkoutAidIn): what LocalStorage's other parts do
// with them.

// The write of the check marks once these lines of the order have gone to the kitchen: their marks are taken
// off. Part of the transaction that settles a kitchen send.
SettingsStore::TextChange checkFoodsAfterSend(SettingsStore& store, qint64 orderId,
                                              const QList<ProductModel>& products);

// Moves what earlier versions kept of each aid and of the offline snapshots for any server into this server's, each
// aid in one transaction; an aid whose list does not read stays for the next try (logged).
void moveEarlierCheckoutAids(SettingsStore& store);

// Empties the offline snapshots on this server, then forgets what an earlier version kept of them for any server.
void clearOfflineSnapshots(SettingsStore& store);

// Empties the aid (its earlier key, settings::checkFood and the like) on this server, with what an earlier version
// kept of it for any server, in one transaction.
void clearCheckoutAid(SettingsStore& store, const QString& aid);

// The bill photos that clearing the photos on this server forgets: this server's and those an earlier version kept,
// as far as they read.
QList<ImageOrderLocal> billPhotosOfThisServer(const SettingsStore& store);
