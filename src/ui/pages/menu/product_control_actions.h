#pragma once

#include "models/product_model.h"
#include "ui/pages/menu/product_tile_delegate.h"

#include <QCoro/QCoroTask>

class ProviderContainer;
class QWidget;

// What a tap or a long press on a tile does: the card opens the dish's detail; plus adds one; the left
// button takes one away, or the line at 1; a long press on a button asks for a quantity. Each change shows
// the answered text, if any, and has the selection read again.
QCoro::Task<void> onTileTapped(QWidget* context, ProviderContainer& container, ProductModel product, TileHit hit);
QCoro::Task<void> onTileLongPressed(QWidget* context, ProviderContainer& container, ProductModel product, TileHit hit);
