#pragma once

#include "base/state/subscription.h"
#include "models/tag_product_model.h"

#include <QWidget>

#include <memory>

class MenuIdNotifier;
class ProviderContainer;
class QHBoxLayout;
class TagChip;

// The row of tag chips under the search row: the current-order chip while an order is selected, then one
// chip per tag (the tags as they were when the row was built). Nothing at all without tags and order.
class TagsSelectWidget : public QWidget {
    Q_OBJECT
public:
    TagsSelectWidget(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier, QWidget* parent = nullptr);

    const QList<TagProductModel>& tags() const { return m_tags; }

    static constexpr int kHeight = 50;

private:
    void refresh();

    ProviderContainer& m_container;
    std::shared_ptr<MenuIdNotifier> m_notifier;
    QList<TagProductModel> m_tags;
    TagChip* m_orderChip;
    QList<TagChip*> m_chips;
    Subscription m_state;
    Subscription m_order;
};
