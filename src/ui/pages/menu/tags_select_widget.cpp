#include "ui/pages/menu/tags_select_widget.h"
#include "ui/session/selected_order_providers.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/pages/menu/tag_chip.h"
#include "ui/session/menu_id_notifier.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace {

// A child never hidden shows with its parent; showing it on purpose before then would polish it and lay it out
// ahead of its parent.
void setShown(QWidget* widget, bool shown) {
    const bool hiddenOnPurpose = widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
    if (shown == hiddenOnPurpose)
        widget->setVisible(shown);
}

} // namespace

TagsSelectWidget::TagsSelectWidget(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)), m_tags(m_notifier->getTags()) {
    setObjectName(QStringLiteral("tagsSelect"));
    setFixedHeight(kHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 0, 8, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* line = new QWidget(scroll);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    scroll->setWidget(line);
    // The scroll area made the row fill itself; the list's colour behind it shows through instead.
    line->setAutoFillBackground(false);

    m_orderChip = new TagChip(S::current().selectedDish().toUpper(), QStringLiteral("tagOrderCurrent"), line);
    m_orderChip->setIcons(AppIcon::visibilityOff, AppIcon::visibility);
    connect(m_orderChip, &TagChip::clicked, this, [this] { m_notifier->changeOnlyDishOrderCurrent(); });
    row->addWidget(m_orderChip);
    for (const TagProductModel& tag : std::as_const(m_tags)) {
        auto* button = new TagChip(tag.getNameView(), QStringLiteral("tagChip_%1").arg(tag.id), line);
        connect(button, &TagChip::clicked, this, [this, tag] {
            const auto& selected = m_notifier->state().tagSelect;
            m_notifier->changeTagSelect(selected && *selected == tag ? std::nullopt : std::optional(tag));
        });
        row->addWidget(button);
        m_chips.append(button);
    }
    row->addStretch(1);

    m_state = m_notifier->listen([this](const MenuIdState&) { refresh(); });
    m_order = m_container.listen(selectedOrderProvider, [this](const auto&) { refresh(); });
    refresh();
}

void TagsSelectWidget::refresh() {
    const MenuIdState& state = m_notifier->state();
    const bool on = state.onlyDishOrderCurrent;
    // While the filter is on its chip stays, so that it can be turned off without an order.
    const bool chipShown = on || m_container.read(selectedOrderProvider).has_value();
    setShown(this, chipShown || !m_tags.isEmpty());
    setShown(m_orderChip, chipShown);
    m_orderChip->setSelected(on);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(state.tagSelect && *state.tagSelect == m_tags[i]);
}
