/*
 * Shows the form for typing a server address, choosing a style and setting the online switch.
 * Style and switch are written to ConfigNotifier at once, and each change of its state comes back
 * through showState, which redraws the controls. The address stays in its text field until save()
 * hands it to saveThenLeave. That coroutine asks about pending changes if the server differs,
 * saves, and then either shows the refusal or returns to the first route.
 */
#include "ui/pages/config/manual_config_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/button_text.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/config/config_notifier.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The form takes this part of the widget's width; resizeEvent applies it.
constexpr double kColumnShare = 0.5;
const QColor kChipColor = QColor::fromRgba(0xFFF1F1F1);
const QColor kChipTextColor = QColor::fromRgba(0xFF424242);

// A section title: medium weight, with room above and below.
QLabel* titleConfig(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("titleConfig"));
    label->setContentsMargins(0, 16, 0, 8);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textMedium.withSize(16).css()));
    return label;
}

// The colours follow the selected argument and not a :checked rule, so the style sheet has to be
// set again whenever the selection changes.
void paintStyleChip(QPushButton* chip, bool selected) {
    chip->setChecked(selected);
    const QColor fill = selected ? CustomStyle::mainColor : kChipColor;
    const QColor text = selected ? QColor(Qt::white) : kChipTextColor;
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                       " padding: 8px 16px; %3 }")
                            .arg(fill.name(), text.name(), styleConfig().textMedium.css()));
}

// Runs detached from the button press. The form is held through a QPointer and tested after each
// wait, while the shared notifier stays alive until the saving is done.
QCoro::Task<void> saveThenLeave(QPointer<QWidget> form, std::shared_ptr<ConfigNotifier> notifier, QString address) {
    // A new style or switch on the same server needs no question; pending changes matter when the
    // address names another server.
    if (notifier->isOtherServer(address)) {
        auto leaving = confirmLeavingPendingChanges(form, S::current().infoConfig());
        // Stops if the user stays, or if the form was closed while the question was open.
        if (!co_await std::move(leaving) || !form)
            co_return;
    }
    auto saving = notifier->saveConfigs(address);
    const std::optional<QString> refusal = co_await saving;
    if (!form)
        co_return;
    // The form stays open with its values, so that the address can be corrected and saved again.
    if (refusal) {
        startDetached(showMessageDialog(form, *refusal));
        co_return;
    }
    // Shown before popToRoot, while the form is still on its route to be the message's context.
    showDoneSnackBar(form, S::current().saveSuccess());
    popToRoot(form);
}

} // namespace

// The controls must all exist before the first showState, which sets each of them, and the
// subscription follows it.
ManualConfigWidget::ManualConfigWidget(std::shared_ptr<ConfigNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("manualConfigWidget"));
    const S& s = S::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_loading = new ActivityIndicator(12, this);
    layout->addWidget(m_loading, 0, Qt::AlignCenter);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    auto* centre = new QHBoxLayout;
    m_form = new QWidget(page);
    m_form->setObjectName(QStringLiteral("manualConfigForm"));
    // Equal stretches on both sides keep the form, whose width is fixed, in the middle.
    centre->addStretch();
    centre->addWidget(m_form);
    centre->addStretch();
    pageColumn->addLayout(centre);
    pageColumn->addStretch();
    m_scroll->setWidget(page);
    layout->addWidget(m_scroll, 1);

    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(0);
    column->addWidget(titleConfig(QStringLiteral("Server"), m_form));
    m_address = new TextFieldSimpleWidget({.label = QStringLiteral("Api URL")}, m_form);
    m_address->setObjectName(QStringLiteral("manualConfigAddress"));
    column->addWidget(m_address);

    column->addWidget(titleConfig(QStringLiteral("App Style"), m_form));
    m_styles = new QWidget(m_form);
    // Given m_styles as parent, the layout is installed on it; showState reaches it again through
    // m_styles->layout().
    new FlowLayout(10, 10, m_styles);
    column->addWidget(m_styles);

    column->addWidget(titleConfig(QStringLiteral("Order Online"), m_form));
    auto* onlineRow = new QHBoxLayout;
    onlineRow->setSpacing(12);
    m_online = new SwitchButton(m_form);
    m_online->setObjectName(QStringLiteral("manualConfigOnline"));
    m_online->setCheckable(true);
    // toggled also fires when showState sets the switch from the state. That writes the same value
    // back, so the state does not change by it.
    connect(m_online, &QAbstractButton::toggled, this, [this](bool on) { m_notifier->changeEnableOrderOnline(on); });
    m_onlineText = new QLabel(m_form);
    m_onlineText->setObjectName(QStringLiteral("manualConfigOnlineText"));
    m_onlineText->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textRegular.css()));
    onlineRow->addWidget(m_online);
    onlineRow->addWidget(m_onlineText, 1);
    column->addLayout(onlineRow);
    column->addSpacing(32);

    auto* save = new ButtonMainWidget({.widthFactor = 0.85,
                                       .text = s.save(),
                                       .onTap =
                                           [this] {
                                               this->save();
                                           }},
                                      m_form);
    save->setObjectName(QStringLiteral("manualConfigSave"));
    column->addWidget(save);

    showState();
    // Listens to the whole state, since showState draws from several of its fields.
    m_subscription = m_notifier->listen([this](const ConfigState&) { showState(); });
    // The form starts from the stored values, read once the page shows.
    QTimer::singleShot(0, this, [this] {
        m_notifier->init();
        // The address is copied into the field once, after init() has read it. showState leaves
        // the field alone, so a change of style or switch does not overwrite what is being typed.
        m_address->setText(m_notifier->state().apiUrl);
    });
}

void ManualConfigWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Follows the width of the whole widget and drops the fraction: 1001 gives int(500.5) = 500.
    m_form->setFixedWidth(int(width() * kColumnShare));
}

// Brings the controls into line with the state and can be called any number of times. During
// loading the indicator takes the place of the whole scroll area.
void ManualConfigWidget::showState() {
    const ConfigState& state = m_notifier->state();
    const bool loading = state.pageState == ConfigPageState::loading;
    m_loading->setVisible(loading);
    m_scroll->setVisible(!loading);
    QList<int> shownIds;
    for (const auto& [id, chip] : m_styleChips)
        shownIds.append(id);
    // The chips are rebuilt only when the ids or their order differ. A click on a chip leads back
    // here through changeStyleSelect, and a rebuild then would delete the chip in the middle of
    // its own clicked signal.
    if (shownIds != state.styleIds) {
        for (const auto& [id, chip] : m_styleChips)
            delete chip;
        // The list must be emptied along with the chips, or the loops below would use deleted
        // pointers.
        m_styleChips.clear();
        for (const int id : state.styleIds) {
            auto* chip = new QPushButton(buttonText(CustomStyle::getNameStyle(id)), m_styles);
            chip->setObjectName(QStringLiteral("styleChip_%1").arg(id));
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            // The id is captured by value, so each chip keeps its own after the loop has moved on.
            connect(chip, &QPushButton::clicked, this, [this, id] { m_notifier->changeStyleSelect(id); });
            m_styles->layout()->addWidget(chip);
            m_styleChips.emplace_back(id, chip);
        }
    }
    // All chips are repainted, so the one selected before goes back to the plain colours.
    for (const auto& [id, chip] : m_styleChips)
        paintStyleChip(chip, id == state.styleIdSelected);
    m_online->setChecked(state.enableOrderOnline);
    m_onlineText->setText(state.enableOrderOnline ? S::current().enableOnline() : S::current().disableOnline());
}

// The address is read from the field at the moment of the press. If a configuration is already
// being applied when this one reaches applyOnce, it is refused and the refusal text is shown.
void ManualConfigWidget::save() {
    startDetached(saveThenLeave(this, m_notifier, m_address->text().trimmed()));
}
