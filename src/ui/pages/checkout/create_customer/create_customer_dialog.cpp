/*
 * Asks for a new customer's details, has the checkout notifier create the customer and gives the
 * phone number back to the opener. showCreateCustomerDialog() opens the dialog and waits, while
 * the confirm button runs confirm(), which checks only the birthday itself and leaves the other
 * fields to createCustomer(). Text returned from that call is a refusal: it is shown and the
 * dialog stays open with its input. On success the phone is reported through m_onCreated before
 * the dialog accepts. The chosen gender lives in a member that the two radio buttons merely
 * mirror.
 */
#include "ui/pages/checkout/create_customer/create_customer_dialog.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "base/text/field_validation.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kBadBirthday = QStringLiteral("Ngày sinh không đúng định dạng");
// Starts at the sub-control, so the widget's type has to be put in front of it, as in
// QRadioButton::indicator.
const QString kBigIndicator = QStringLiteral("::indicator { width: 24px; height: 24px; }");

// Keeps the digits of what is typed.
class DigitsOnlyFormatter : public TextInputFormatter {
public:
    // Pasting "090 123" into an empty field gives "090123" with the caret at 6, after the last
    // digit.
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override {
        QString digits;
        for (const QChar character : newValue.text) {
            if (character.isDigit())
                digits += character;
        }
        // Input that is already all digits goes through untouched, which keeps its caret and
        // selection.
        if (digits == newValue.text)
            return newValue;
        // When only a non-digit was added, the old value is returned whole, so the caret does not
        // jump: "09a1" typed over "091" filters back to "091".
        return digits == oldValue.text ? oldValue : TextEditingValue::collapsed(digits, int(digits.size()));
    }
};

// An empty field gets no message, so the validator does not complain before anything is typed.
std::optional<QString> birthdayMessage(const QString& typed) {
    if (typed.isEmpty())
        return std::nullopt;
    return checkInputDate(typed);
}

} // namespace

// Turns a typed dd/MM/yyyy date into yyyy-MM-dd, or gives no value when it is not a date:
// "05/09/1990" becomes "1990-09-05".
std::optional<QString> CreateCustomerDialog::birthdayValue(const QString& typed) {
    if (checkInputDate(typed))
        return std::nullopt;
    // Taking the three parts by position relies on checkInputDate() having turned down text of
    // another shape.
    const QStringList parts = typed.split(QLatin1Char('/'));
    const QDate date(parts.at(2).toInt(), parts.at(1).toInt(), parts.at(0).toInt());
    // QDate is invalid for a day that the calendar lacks, such as 31/02/1990.
    if (!date.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The first configured gender is chosen from the start. The configuration must hold at least two
// genders, because the buttons use positions 0 and 1.
CreateCustomerDialog::CreateCustomerDialog(ProviderContainer& container, std::optional<QString> phone,
                                           std::function<void(QString)> onCreated, QWidget* parent)
    : AppDialog(parent), m_container(container), m_onCreated(std::move(onCreated)),
      m_gender(appConfig().genders.first()) {
    setObjectName(QStringLiteral("createCustomerDialog"));
    const S& s = S::current();
    // Takes the larger of the standard wide width and about a third of the screen: on a screen
    // 1920 wide the second figure is 633.
    DialogFrame* frame = addCard(std::max(dialog_width::wide, int(ScreenUtil::screenSize().width() * 0.33)));
    QVBoxLayout* column = frame->column();
    column->setSpacing(16);
    auto* title = new QLabel(s.createNewCustomers(), frame);
    title->setObjectName(QStringLiteral("createCustomerTitle"));
    title->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(18)).css());
    column->addWidget(title);

    m_phone = new TextFieldSimpleWidget({.label = s.phone(),
                                         .required = true,
                                         .textInputAction = TextInputAction::next,
                                         .keyboardType = TextInputType::phone,
                                         .initialValue = phone,
                                         .inputFormatters = InputFormatters{std::make_shared<DigitsOnlyFormatter>()}},
                                        frame);
    m_phone->setObjectName(QStringLiteral("createCustomerPhone"));
    column->addWidget(m_phone);

    auto* scan = new ButtonWithIconWidget(
        {.onTap = [this] { startDetached(showMessageDialog(this, S::current().only_available_on_the_Order_Tab())); },
         .text = s.scan_information_from_cccd(),
         .background = CustomStyle::secondColor,
         .icon = AppIcon::verifiedUser},
        frame);
    scan->setObjectName(QStringLiteral("createCustomerScanCard"));
    column->addWidget(scan, 0, Qt::AlignLeft);

    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    m_firstName = new TextFieldSimpleWidget(
        {.label = s.firstName(), .required = true, .textInputAction = TextInputAction::next}, frame);
    m_firstName->setObjectName(QStringLiteral("createCustomerFirstName"));
    m_lastName = new TextFieldSimpleWidget(
        {.label = s.lastName(), .required = true, .textInputAction = TextInputAction::next}, frame);
    m_lastName->setObjectName(QStringLiteral("createCustomerLastName"));
    names->addWidget(m_firstName, 1);
    names->addWidget(m_lastName, 1);
    column->addLayout(names);

    auto* genderBox = new QVBoxLayout;
    genderBox->setSpacing(8);
    genderBox->addWidget(new QLabel(s.sex(), frame));
    auto* genders = new QHBoxLayout;
    genders->setSpacing(12);
    m_male = new QRadioButton(s.male(), frame);
    m_male->setObjectName(QStringLiteral("createCustomerMale"));
    m_female = new QRadioButton(s.female(), frame);
    m_female->setObjectName(QStringLiteral("createCustomerFemale"));
    for (QRadioButton* tile : {m_male, m_female}) {
        // Radio buttons with the same parent normally exclude each other and cannot be clicked
        // off. That is turned off here because showGender() must be able to leave both unchecked.
        tile->setAutoExclusive(false);
        tile->setMinimumHeight(44);
        tile->setStyleSheet(QStringLiteral("QRadioButton") + kBigIndicator);
        genders->addWidget(tile, 1);
    }
    // clicked comes only from the user, so the setChecked() calls in showGender() do not lead back
    // into chooseGender().
    connect(m_male, &QRadioButton::clicked, this, [this] { chooseGender(appConfig().genders.at(0)); });
    connect(m_female, &QRadioButton::clicked, this, [this] { chooseGender(appConfig().genders.at(1)); });
    genderBox->addLayout(genders);
    column->addLayout(genderBox);

    m_birthday = new TextFieldSimpleWidget({.label = s.date_of_birth(),
                                            .hint = QStringLiteral("dd/MM/yyyy"),
                                            .keyboardType = TextInputType::number,
                                            .inputFormatters = InputFormatters{std::make_shared<DateText2Formatter>()},
                                            .validator = birthdayMessage},
                                           frame);
    m_birthday->setObjectName(QStringLiteral("createCustomerBirthday"));
    // Matches the box ticked below: the field opens for typing only once the box is unticked.
    m_birthday->setEnabled(false);
    column->addWidget(m_birthday);
    m_noBirthday = new QCheckBox(s.unknown_date_of_birth(), frame);
    m_noBirthday->setObjectName(QStringLiteral("createCustomerNoBirthday"));
    m_noBirthday->setMinimumHeight(44);
    m_noBirthday->setStyleSheet(QStringLiteral("QCheckBox") + kBigIndicator);
    // Ticked before the signal is connected, so setUnknownBirthday() does not run for it. The
    // initial value of m_unknownBirthday therefore has to agree with this tick.
    m_noBirthday->setChecked(true);
    connect(m_noBirthday, &QCheckBox::toggled, this, [this](bool on) { setUnknownBirthday(on); });
    column->addWidget(m_noBirthday);

    auto* cancel = new ButtonCancelWidget({.onTap =
                                               [this] {
                                                   reject();
                                               }},
                                          frame);
    cancel->setObjectName(QStringLiteral("createCustomerCancel"));
    // confirm() is a coroutine, so the press starts it detached and the button's handler returns
    // at once.
    m_confirm = new ButtonSimpleWidget({.onTap = [this] { startDetached(confirm()); },
                                        .text = s.confirm(),
                                        .background = CustomStyle::bgButtonMain,
                                        .minimumWidth = 140},
                                       frame);
    m_confirm->setObjectName(QStringLiteral("createCustomerConfirm"));
    cancel->setMinimumButtonWidth(140);
    column->addLayout(spreadEvenly({cancel, m_confirm}, 16));
    showGender();
}

// Choosing the gender that is already set clears it; choosing the other one replaces it. The click
// has already flipped the button by itself, so showGender() then sets both from m_gender.
void CreateCustomerDialog::chooseGender(const QString& value) {
    m_gender = m_gender == value ? std::nullopt : std::optional<QString>(value);
    showGender();
}

void CreateCustomerDialog::showGender() {
    // An empty m_gender equals neither entry, which leaves both buttons off.
    m_male->setChecked(m_gender == appConfig().genders.at(0));
    m_female->setChecked(m_gender == appConfig().genders.at(1));
}

// Ticking the box also wipes the typed date, so unticking it later starts from an empty field.
void CreateCustomerDialog::setUnknownBirthday(bool unknown) {
    m_unknownBirthday = unknown;
    if (unknown)
        m_birthday->setText(QString());
    m_birthday->setEnabled(!unknown);
}

QCoro::Task<> CreateCustomerDialog::confirm() {
    // The dialog can be destroyed while the request runs; this pointer then turns null and tells
    // the code after the wait not to touch any member.
    const QPointer<CreateCustomerDialog> self(this);
    const QString phone = m_phone->text().trimmed();
    const QString firstName = m_firstName->text().trimmed();
    const QString lastName = m_lastName->text().trimmed();
    // A ticked box sends no birthday, whatever was typed before it was ticked.
    QString birthday;
    if (!m_unknownBirthday) {
        const std::optional<QString> value = birthdayValue(m_birthday->text());
        if (!value) {
            startDetached(showMessageDialog(this, kBadBirthday));
            co_return;
        }
        birthday = *value;
    }
    // Disabled for the length of the request, so a second press cannot create the customer twice.
    // It comes after the birthday check, whose early return would otherwise leave the button dead.
    m_confirm->setEnabled(false);
    // This local shared_ptr keeps the notifier alive until the request has finished.
    const std::shared_ptr<CheckoutNotifier> checkout = m_container.read(checkoutProvider);
    auto creating =
        checkout->createCustomer(phone, firstName, lastName, m_gender.value_or(QString()), birthday, m_unknownBirthday);
    const std::optional<QString> refusal = co_await std::move(creating);
    if (!self)
        co_return;
    // Enabled again before the result is looked at, so that a refused customer can be corrected
    // and sent once more.
    m_confirm->setEnabled(true);
    if (refusal) {
        startDetached(showMessageDialog(this, *refusal));
        co_return;
    }
    // Reported before accept(), because the opener reads the phone as soon as its wait for the
    // dialog ends. The value is the trimmed one that was sent.
    if (m_onCreated)
        m_onCreated(phone);
    accept();
}

QCoro::Task<std::optional<QString>> showCreateCustomerDialog(QWidget* context, ProviderContainer& container,
                                                             std::optional<QString> phone) {
    // Without an attached widget there is nowhere to open the dialog, and the caller gets the same
    // empty result as after a cancel.
    if (!isContextAttached(context))
        co_return std::nullopt;
    // Shared between this coroutine and the dialog's callback, so the slot stays valid whichever
    // of them ends first. It stays empty unless the customer was created.
    auto created = std::make_shared<std::optional<QString>>();
    auto* dialog =
        new CreateCustomerDialog(container, std::move(phone), [created](QString value) { *created = value; });
    auto opening = openAppDialog(Navigator::of(context), dialog);
    co_await std::move(opening);
    co_return *created;
}
