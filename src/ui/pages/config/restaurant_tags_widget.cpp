/*
 * Builds the tag filter from two sources: the provider of the tags and the tagSelect field of the
 * config notifier. A change of the tags rebuilds the whole content through showTags(), while a
 * change of the selection only recolours the chips through paintChips(), so tiles keep their open
 * or closed state. A tapped chip writes to the notifier, and the colours follow from its listener.
 * m_chips links the two paths: it has to match the chips of the current content.
 */
#include "ui/pages/config/restaurant_tags_widget.h"

#include "base/state/provider_container.h"
#include "core/services/zanthor_web_service.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/style.h"
#include "ui/pages/config/config_notifier.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kTagsDividerColor = QColor::fromRgba(0xFFE0E0E0);
const QColor kTagChipColor = QColor::fromRgba(0xFFF1F1F1);
const QColor kTagChipTextColor = QColor::fromRgba(0xFF424242);

// The chip is returned without colours; paintChips() gives them once the chip is in m_chips.
QPushButton* locationChip(const RestaurantTagConfig& location, QWidget* parent) {
    auto* chip = new QPushButton(location.name, parent);
    chip->setObjectName(QStringLiteral("tagChip_") + location.key);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

// An orange fill marks the chosen location.
void paintChip(QPushButton* chip, bool selected) {
    // A click has already flipped the checkable button by itself, so the checked state is set
    // again from the selection. setChecked() does not emit clicked, so painting cannot change the
    // filter.
    chip->setChecked(selected);
    const QColor fill = selected ? styleConfig().accentOrange : kTagChipColor;
    const QColor text = selected ? QColor(Qt::white) : kTagChipTextColor;
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                       " padding: 6px 12px; %3 }")
                            .arg(fill.name(), text.name(), styleConfig().textMedium.withSize(13).css()));
}

} // namespace

RestaurantTagsWidget::RestaurantTagsWidget(ProviderContainer& container, std::shared_ptr<ConfigNotifier> notifier,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("restaurantTags"));
    m_column->setContentsMargins(0, 0, 0, 0);
    // Shows the present state at once; the listeners below handle later changes. m_column must
    // exist by now, since showTags() adds to it.
    showTags();
    // Values and errors both lead to showTags(), which reads the provider itself and picks the
    // view.
    m_subscriptions.push_back(container.listen(
        restaurantTagsProvider, [this](const auto&) { showTags(); }, [this](auto) { showTags(); }));
    m_subscriptions.push_back(m_notifier->listen(&ConfigState::tagSelect, [this](const auto&) { paintChips(); }));
}

void RestaurantTagsWidget::showTags() {
    if (m_content)
        m_content->deleteLater();
    // The old content is only scheduled for deletion, so the pointer and the chips are dropped
    // here. Otherwise the error path would leave m_content set for the next call, and paintChips()
    // could reach deleted buttons.
    m_content = nullptr;
    m_chips.clear();
    const AsyncValue<QList<BrandConfig>> tags = m_container.read(restaurantTagsProvider);
    // The error is tested first, so it leaves the widget empty whatever else the result holds.
    if (tags.hasError())
        return;
    if (!tags.hasValue()) {
        m_content = new CircularSpinner(32, 3, this);
        m_column->addWidget(m_content, 1, Qt::AlignCenter);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("restaurantTagsList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(0);
    const std::optional<QString> selected = m_notifier->state().tagSelect;
    for (const BrandConfig& brand : tags.value()) {
        // A divider goes between tiles, not above the first: three brands give two dividers.
        if (column->count() > 0) {
            auto* divider = new QFrame(list);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(kTagsDividerColor.name()));
            column->addWidget(divider);
        }
        auto* header = new QToolButton(list);
        header->setObjectName(QStringLiteral("tagBrand_") + brand.brand);
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setAutoRaise(true);
        header->setCheckable(true);
        header->setIcon(appIcon(AppIcon::bookmark, CustomStyle::mainColor, 22));
        header->setIconSize(QSize(22, 22));
        header->setText(brand.brand);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setStyleSheet(QStringLiteral("QToolButton { %1 padding: 10px 4px; text-align: left; border: none; }")
                                  .arg(styleConfig().textBold.css()));
        column->addWidget(header);
        auto* chips = new QWidget(list);
        auto* flow = new FlowLayout(8, 8, chips);
        flow->setContentsMargins(8, 0, 0, 12);
        bool holdsSelected = false;
        for (const RestaurantTagConfig& location : brand.locations) {
            // An unset selection equals no key, not even an empty one, so without a filter all
            // tiles start closed.
            holdsSelected = holdsSelected || selected == location.key;
            auto* chip = locationChip(location, chips);
            // The key is copied into the handler because the list of brands is a local that ends
            // with showTags().
            connect(chip, &QPushButton::clicked, this, [this, key = location.key] {
                // With "a" selected, a tap on "a" sends an empty optional and clears the filter; a
                // tap on "b" sends "b" and replaces it.
                const bool isSelected = m_notifier->state().tagSelect == key;
                m_notifier->onChangeTag(isSelected ? std::nullopt : std::optional<QString>(key));
            });
            flow->addWidget(chip);
            // A list of pairs, not a map: a key that occurs under two brands keeps both chips, and
            // both are painted as chosen.
            m_chips.emplace_back(location.key, chip);
        }
        // Only a tile that holds the selection starts open. Chips and header are set to the same
        // value here, because the connection below carries later toggles only.
        chips->setVisible(holdsSelected);
        header->setChecked(holdsSelected);
        connect(header, &QToolButton::toggled, chips, &QWidget::setVisible);
        column->addWidget(chips);
    }
    column->addStretch();
    scroll->setWidget(list);
    m_content = scroll;
    m_column->addWidget(scroll, 1);
    paintChips();
}

void RestaurantTagsWidget::paintChips() {
    const std::optional<QString> selected = m_notifier->state().tagSelect;
    for (const auto& [key, chip] : m_chips)
        paintChip(chip, selected == key);
}
