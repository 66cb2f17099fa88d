/*
 * Builds the restaurant information card and handles switching the interface language from its
 * chips. Each chip reads the language in use from languageLocalProvider and restyles itself when
 * that changes, so no chip needs to know the others. A confirmed choice closes the dialog, stores
 * the code, invalidates the provider and then reloads the menu, in that order. The information
 * lines are filled once, from what is stored when the dialog is constructed.
 */
#include "ui/pages/menu/info_restaurant/info_restaurant_dialog.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "core/storages/stored_login.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/title_widgets.h"
#include "ui/pages/checkout/create_customer/create_customer_zalo_oa_dialog.h"
#include "ui/pages/more/more_lines.h"
#include "ui/pages/more/more_sheet_actions.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr QColor kInfoBlueGrey{0x60, 0x7D, 0x8B};
constexpr QColor kBlue{0x21, 0x96, 0xF3};
constexpr QColor kInfoChipGrey{0xEE, 0xEE, 0xEE};
constexpr int kInfoChipGap = 12;

} // namespace

// The parameters are moved into the members first, so the body reads m_label and m_code; the
// moved-from `label` and `code` are not to be used here.
LanguageChip::LanguageChip(ProviderContainer& container, QString label, QString code, QWidget* parent)
    : FilledButton(parent), m_container(container), m_label(std::move(label)), m_code(std::move(code)) {
    setObjectName(QStringLiteral("languageChip_") + m_code);
    setLabel(m_label);
    setTextStyle(styleConfig().textMedium.withSize(ScreenUtil::sp(13)));
    setPadding({12, 8, 12, 8});
    setCornerRadius(16);
    setOnTap([this] { startDetached(onTapped()); });
    showSelection();
    // The subscription covers later changes only as far as this chip is concerned; the call above
    // gives it its first look. It is held as a member, so it belongs to the chip's lifetime.
    m_following = container.listen(languageLocalProvider, [this](const Locale&) { showSelection(); });
}

bool LanguageChip::isSelected() const {
    return m_container.read(languageLocalProvider).languageCode == m_code;
}

// The colours are handed over as functions that captured `selected` by value, so they stay as they
// are until this runs again.
void LanguageChip::showSelection() {
    const bool selected = isSelected();
    setBackground([selected] { return selected ? QColor(CustomStyle::mainColor) : kInfoChipGrey; });
    setForeground([selected] { return selected ? QColor(CustomStyle::secondColor) : QColor(Qt::black); });
    setIconKind(selected ? std::optional(AppIcon::check) : std::nullopt, 18);
    // The check icon comes and goes with the selection and can change the chip's preferred size,
    // so the layout is told as well as the painter.
    updateGeometry();
    update();
}

// Runs detached from a tap. Choosing the language in use ends with a notice; any other choice goes
// through the confirmation first.
QCoro::Task<> LanguageChip::onTapped() {
    if (isSelected()) {
        showDoneSnackBar(this,
                         S::current().current_language_use() + QStringLiteral(" [") + m_label + QStringLiteral("]"));
        co_return;
    }
    // The chip can be destroyed while the question is open or when its dialog closes, so what is
    // needed afterwards is copied into locals that do not depend on it.
    const QPointer<LanguageChip> self(this);
    ProviderContainer& container = m_container;
    const QString code = m_code;
    auto asking = showConfirmAction(this, S::current().confirm_change_language(m_label));
    const std::optional<bool> agreed = co_await std::move(asking);
    // A question closed without an answer gives an empty optional, which counts as a refusal.
    if (!self || !agreed.value_or(false))
        co_return;
    // The chip's parent is the card's frame, not the dialog itself, so the dialog is found by
    // climbing the parents. The search stops at the first match, and a chip used outside such a
    // dialog just skips the closing.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* dialog = qobject_cast<InfoRestaurantDialog*>(widget)) {
            dialog->reject();
            break;
        }
    }
    // From here on only `container` and `code` are used, not members. The code is stored before
    // the provider is invalidated, so that a provider reading the stored language finds the new
    // one, and the menu is loaded last for the same reason.
    LocalStorage::setLanguageLocal(code);
    container.invalidate(languageLocalProvider);
    startDetached(container.read(menuIdProvider)->init());
}

// The widgets go into the card's column from top to bottom, so the order of the calls below is the
// order on screen.
InfoRestaurantDialog::InfoRestaurantDialog(ProviderContainer& container, int width, QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("infoRestaurantDialog"));
    setBackClosable(true);
    auto* frame = addCard(width);
    QVBoxLayout* column = frame->column();
    const S& s = S::current();
    // With nothing stored, or with a name or address missing, the lines still appear with empty
    // text, so the card keeps its shape.
    const std::optional<RestaurantModel> restaurant = storedRestaurant();

    column->addWidget(new TitleDialogWithCloseWidget(s.restaurant(), frame));
    auto* name = new InfoLineWidget(AppIcon::home, restaurant ? restaurant->name.value_or(QString()) : QString(),
                                    CustomStyle::mainColor, frame);
    name->setObjectName(QStringLiteral("infoRestaurantName"));
    column->addWidget(name);
    auto* address =
        new InfoLineWidget(AppIcon::locationPin, restaurant ? restaurant->address.value_or(QString()) : QString(),
                           CustomStyle::secondColor, frame);
    address->setObjectName(QStringLiteral("infoRestaurantAddress"));
    column->addWidget(address);
    auto* version = new InfoLineWidget(AppIcon::info, appConfig().name + QStringLiteral(" - ") + appConfig().version,
                                       kInfoBlueGrey, frame);
    version->setObjectName(QStringLiteral("infoRestaurantVersion"));
    column->addWidget(version);

    // The frame serves as the context of the next dialog, which therefore opens from this one. The
    // container is captured by reference and has to outlive the button.
    auto* zalo = new ButtonWithIconWidget(
        {.onTap = [frame, &container] { startDetached(showCreateCustomerZaloOADialog(frame, container)); },
         .text = s.qr_reg_zalo_oa(),
         .background = kBlue,
         .icon = AppIcon::qrCode},
        frame);
    zalo->setObjectName(QStringLiteral("infoRestaurantZaloButton"));
    // Left alignment keeps the button at its own width; without it the column would stretch it
    // across the card.
    column->addWidget(zalo, 0, Qt::AlignLeft);
    column->addSpacing(8);
    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    column->addWidget(
        new TitleLineWidget({.text = s.language(), .fontSize = ScreenUtil::sp(14), .color = Qt::black}, frame));
    auto* chips = new FlowLayout(kInfoChipGap, kInfoChipGap);
    // The codes are compared with languageCode in isSelected and stored as they stand, so they
    // must match the codes the locale uses. The labels come from the strings in use when the
    // dialog is built.
    const std::pair<QString, QString> languages[] = {{s.tiengViet(), QStringLiteral("vi")},
                                                     {s.tiengAnh(), QStringLiteral("en")},
                                                     {s.tiengTrung(), QStringLiteral("zh")},
                                                     {s.tiengNhat(), QStringLiteral("ja")}};
    for (const auto& [label, code] : languages)
        chips->addWidget(new LanguageChip(container, label, code, frame));
    column->addLayout(chips);
}

void showInfoRestaurantDialog(QWidget* context, ProviderContainer& container) {
    Navigator* navigator = Navigator::of(context);
    // Half the window, but not below the compact width: a window 1600 wide gives 800 unless the
    // compact width is larger.
    const int width = std::max(dialog_width::compact, navigator->window()->width() / 2);
    // The dialog is created without a parent and handed to openAppDialog. Its result is not waited
    // for.
    startDetached(openAppDialog(navigator, new InfoRestaurantDialog(container, width), true));
}
