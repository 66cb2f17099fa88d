/*
 * Builds the two-column restaurant chooser and keeps its list in step with the chosen source.
 * ConfigNotifier holds the source, tag and keyword; the controls here write to it, and
 * subscriptions to it call followSource or showList in answer. followSource attaches the listeners
 * of one source, and showList reads that source afresh through source(), applies the filter and
 * replaces the widget in m_listColumn. A reload marks m_reloadPending and invalidates the
 * provider, and showList reports success once the result has settled.
 */
#include "ui/pages/config/chose_restaurant_widget.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/services/firestore_client_provider.h"
#include "core/services/firestore_restaurant_configs.h"
#include "core/services/zanthor_web_service.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/server_config_widgets.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/config/config_notifier.h"
#include "ui/pages/config/restaurant_config_line.h"
#include "ui/pages/config/restaurant_tags_widget.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The value is ARGB: an opaque 0xFF alpha, then the grey E0E0E0. name() gives the style sheet
// "#e0e0e0", without the alpha.
const QColor kDividerColor = QColor::fromRgba(0xFFE0E0E0);

QLabel* restaurantHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textBold.withSize(16).css()));
    return label;
}

} // namespace

// The order matters: m_server and m_listColumn must be in place before followSource runs, because
// it ends in showList, which adds to the column and can read the chooser's combo box.
ChoseRestaurantWidget::ChoseRestaurantWidget(ProviderContainer& container, std::shared_ptr<ConfigNotifier> notifier,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)), m_listColumn(new QVBoxLayout) {
    setObjectName(QStringLiteral("choseRestaurantWidget"));
    const S& s = S::current();
    auto* row = new QHBoxLayout(this);
    // The stretches 1 and 2 share what margins, spacing and divider leave. At a width of 1000 that
    // is 1000 - 32 - 32 - 1 = 935, so about 312 for the tags and 623 for the list, as long as
    // minimum sizes allow it.
    row->setContentsMargins(16, 16, 16, 0);
    row->setSpacing(16);

    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(restaurantHeading(QStringLiteral("Lọc theo thương hiệu"), this));
    left->addWidget(new RestaurantTagsWidget(container, m_notifier, this), 1);
    row->addLayout(left, 1);

    auto* divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(kDividerColor.name()));
    row->addWidget(divider);

    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    // Kept in m_server as well, since showList takes the backup server's name from its combo box.
    auto* server = m_server = new ChangeServerConfigWidget(
        m_notifier->state().server, [this](ConfigServerRestaurantData source) { m_notifier->onChangeServer(source); },
        this);
    right->addWidget(server);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(restaurantHeading(s.chose() + QLatin1Char(' ') + s.restaurant().toLower(), this));
    titleRow->addStretch();
    // A copy of the palette's main colour, so lowering the alpha to 0.16 leaves the shared colour
    // as it is.
    QColor tonal = CustomStyle::mainColor;
    tonal.setAlphaF(0.16);
    auto* reloadButton = new ButtonWithIconWidget({.onTap = [this] { reload(); },
                                                   .text = s.reload_list(),
                                                   .background = tonal,
                                                   .foreground = CustomStyle::secondColor,
                                                   .icon = AppIcon::cloudDownload,
                                                   .padding = QMargins(14, 8, 16, 8),
                                                   .cornerRadius = 18},
                                                  this);
    reloadButton->setObjectName(QStringLiteral("configReloadList"));
    titleRow->addWidget(reloadButton);
    right->addLayout(titleRow);
    auto* search = new TextFieldSimpleWidget({.label = s.search() + QLatin1Char(' ') + s.restaurant().toLower(),
                                              .onChanged =
                                                  [this](const QString& text) {
                                                      // The keyword is stored trimmed: "  bar " filters as
                                                      // "bar", and blanks alone become an empty keyword,
                                                      // which filters nothing out.
                                                      m_notifier->changeKeyword(text.trimmed());
                                                  }},
                                             this);
    search->setObjectName(QStringLiteral("configSearch"));
    right->addWidget(search);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    right->addLayout(m_listColumn, 1);
    row->addLayout(right, 2);

    followSource();
    // A change of server can also come from the notifier, as when init() sets it back, so the
    // combo box is set from the state here and does not rely on the user's own choice.
    m_serverSubscription = m_notifier->listen(&ConfigState::server, [this, server](ConfigServerRestaurantData value) {
        server->comboBox()->setCurrentIndex(enumIndex(value));
        // Cleared before followSource, whose showList would otherwise announce the new source's
        // list as the result of a reload asked of the old one.
        m_reloadPending = false;
        followSource();
    });
    // Tag and keyword narrow data already held, so a change of either redraws the list and leaves
    // the source subscriptions alone.
    m_stateSubscription =
        m_notifier->listen([](const ConfigState& state) { return std::tuple(state.tagSelect, state.keyword); },
                           [this](const auto&) { showList(); });
    // The stored values are read once the page shows.
    QTimer::singleShot(0, this, [notifier = m_notifier] { notifier->init(); });
}

// Only the chosen source is followed: leaving the main server stops its stream.
void ChoseRestaurantWidget::followSource() {
    // Both subscriptions are dropped before the new source is followed, so no listener of the
    // former source stays behind to redraw the list.
    m_sourceState = {};
    m_source = {};
    if (m_notifier->state().server == ConfigServerRestaurantData::zanthorWeb) {
        // Both callbacks ignore what they are given, because showList reads the current value
        // itself through source().
        m_source = m_container.listen(
            restaurantConfigZanthorWebProvider, [this](const auto&) { showList(); }, [this](auto) { showList(); });
    } else {
        // A refresh gives a new stream: the list follows that one.
        m_source = m_container.listen(restaurantConfigsProvider, [this](const auto& stream) {
            // Assigning here replaces the subscription to the former stream, so m_sourceState
            // holds one stream at a time.
            m_sourceState = stream->listen([this](const auto&) { showList(); });
            showList();
        });
        // The listener above handles streams that come later; the stream already there is followed
        // here.
        m_sourceState = m_container.read(restaurantConfigsProvider)->listen([this](const auto&) { showList(); });
    }
    showList();
}

// Brings both sources to one type: the web provider yields the AsyncValue itself, the other one
// yields a stream object whose state() holds it. It goes by the server in the state at the time of
// the call, as followSource does, so the two conditions must stay alike.
ChoseRestaurantWidget::Source ChoseRestaurantWidget::source() {
    if (m_notifier->state().server == ConfigServerRestaurantData::zanthorWeb)
        return m_container.read(restaurantConfigZanthorWebProvider);
    return m_container.read(restaurantConfigsProvider)->state();
}

// Invalidates the provider of the chosen source and leaves the other untouched. The error widget's
// retry calls this directly, without marking a reload as pending.
void ChoseRestaurantWidget::refreshSource() {
    if (m_notifier->state().server == ConfigServerRestaurantData::zanthorWeb)
        m_container.invalidate(restaurantConfigZanthorWebProvider);
    else
        m_container.invalidate(restaurantConfigsProvider);
}

// The done message waits for the reloaded list; a failed reload shows its error in the list area instead.
void ChoseRestaurantWidget::reload() {
    // Set before the refresh, so that a showList called while the provider is being invalidated
    // already sees it.
    m_reloadPending = true;
    refreshSource();
}

void ChoseRestaurantWidget::showList() {
    const Source value = source();
    // While the source is loading the mark stays. Once settled it is cleared whether the reload
    // worked or not, so a later redraw cannot repeat the message, and the message itself needs a
    // value without an error.
    if (m_reloadPending && !value.isLoading()) {
        m_reloadPending = false;
        if (value.hasValue() && !value.hasError())
            showDoneSnackBar(this, S::current().data_updated());
    }
    // deleteLater keeps the old widget alive until control is back in the event loop, since this
    // call can come from a button inside it. Each branch below must store its new widget in
    // m_list, or the next call would not remove it.
    if (m_list)
        m_list->deleteLater();
    // Without a cloud store on this device the main server has no list: staff are told so and where to go instead.
    if (value.hasError() && m_notifier->state().server == ConfigServerRestaurantData::firebase &&
        !m_container.read(firestoreClientProvider)) {
        // The name comes from the chooser's own entry, so the notice uses the same words as the
        // combo box.
        const QString backup = m_server->comboBox()->itemText(enumIndex(ConfigServerRestaurantData::zanthorWeb));
        auto* notice = new QLabel(S::current().cloud_store_not_set_up(backup), this);
        notice->setObjectName(QStringLiteral("configCloudNotSetUp"));
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        notice->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textMedium.css()));
        m_list = notice;
        m_listColumn->addWidget(m_list, 1);
        return;
    }
    // Tested before hasValue, so an error takes the place of the list even if a value is there
    // too.
    if (value.hasError()) {
        m_list = new AppErrorSimpleWidget([this] { refreshSource(); }, value.errorText(), std::nullopt, this);
        m_listColumn->addWidget(m_list, 1, Qt::AlignCenter);
        return;
    }
    // The loading widget is for a source without a value; if one is still held during a reload,
    // the code goes on and shows that list.
    if (!value.hasValue()) {
        m_list = new AppSimpleLoadingWidget(S::current().loading_data(), this);
        m_listColumn->addWidget(m_list, 1, Qt::AlignCenter);
        return;
    }
    const ConfigState& state = m_notifier->state();
    const QList<RestaurantConfigModel> shown = filterRestaurantConfigs(value.value(), state.tagSelect, state.keyword);
    if (shown.isEmpty()) {
        m_list = new EmptyWidget({.text = &S::restaurantEmpty}, this);
        m_listColumn->addWidget(m_list, 1);
        return;
    }
    // A new scroll area is built on each redraw, so the list starts at the top again after a
    // change of tag or keyword.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("restaurantConfigList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget hands it to the scroll area. The lines are children
    // of content, so deleting m_list frees them all.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 16);
    column->setSpacing(8);
    for (const RestaurantConfigModel& config : shown)
        column->addWidget(new RestaurantConfigLine(config, m_notifier, content));
    // The stretch takes up the spare height, so a short list stays at the top with its lines at
    // their own height.
    column->addStretch();
    scroll->setWidget(content);
    m_list = scroll;
    m_listColumn->addWidget(scroll, 1);
}
