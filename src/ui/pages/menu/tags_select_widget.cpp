#include "ui/pages/menu/tags_select_widget.h"
#include "ui/session/selected_order_providers.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/button_text.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/session/menu_id_notifier.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

const QColor kChipGrey = QColor::fromRgba(0xFFEEEEEE);
const QColor kChipText = QColor::fromRgba(0xFF424242);

QPushButton* chip(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(buttonText(text), parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    return button;
}

// One style sheet for the whole row, the colours chosen by each chip's "selected" property: parsing a
// sheet per chip cost more than the rest of the row.
QString chipsStyle() {
    const QString font = styleConfig().textSemiBold.withSize(ScreenUtil::sp(13)).css();
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                          " padding: 0 16px; %3 }"
                          " QPushButton[selected=\"true\"] { background: %4; color: white; }")
        .arg(kChipGrey.name(), kChipText.name(), font, CustomStyle::bgLineMenu.name());
}

void highlight(QPushButton* button, bool on) {
    const QVariant was = button->property("selected");
    if (was.isValid() && was.toBool() == on)
        return;
    button->setProperty("selected", on);
    if (!was.isValid())
        return;
    // A property selector is only read again when the chip is polished again.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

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
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    auto* line = new QWidget(scroll);
    line->setStyleSheet(chipsStyle());
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    scroll->setWidget(line);

    m_orderChip = chip(S::current().selectedDish().toUpper(), QStringLiteral("tagOrderCurrent"), line);
    connect(m_orderChip, &QPushButton::clicked, this, [this] { m_notifier->changeOnlyDishOrderCurrent(); });
    row->addWidget(m_orderChip);
    for (const TagProductModel& tag : std::as_const(m_tags)) {
        auto* button = chip(tag.getNameView(), QStringLiteral("tagChip_%1").arg(tag.id), line);
        connect(button, &QPushButton::clicked, this, [this, tag] {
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
    if (m_orderChip->property("selected") != QVariant(on))
        m_orderChip->setIcon(
            appIcon(on ? AppIcon::visibility : AppIcon::visibilityOff, on ? Qt::white : kChipText, 20));
    highlight(m_orderChip, on);
    for (int i = 0; i < m_chips.size(); ++i)
        highlight(m_chips[i], state.tagSelect && *state.tagSelect == m_tags[i]);
}
