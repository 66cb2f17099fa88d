/*
 * Edits the invoice data of an order in a scrolling form and saves it through the payment
 * notifier. The constructor fills the fields from the given invoice, or from an empty one, and
 * wires validators that depend on two flags: whether a tax code is required, and m_isValidate for
 * email and phone. search looks up the typed tax code and overwrites fields and the second flag,
 * while confirm checks the form, saves it and closes the dialog only on success. Both run detached
 * from their buttons, so they check that the dialog still exists before using it after a wait.
 */
#include "ui/pages/checkout/payment_qr_code/create_invoice_order_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "base/text/date_input.h"
#include "core/rules/invoice_validators.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/checkout/payment_qr_code/order_invoice_check_widget.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Keeps the digits of the text, at most maxLength of them.
class TaxCodeDigitsFormatter : public TextInputFormatter {
public:
    // Text made of digits alone passes unchanged, cursor included. Otherwise the digits replace
    // the text with the cursor at the end, unless fewer digits remain than the old text had
    // characters, which undoes the whole edit. From "123", pasting to get "123-45" gives "12345";
    // replacing everything with "a1" leaves one digit, fewer than three, so "123" stays.
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override {
        QString digits;
        for (QChar c : newValue.text) {
            // Compares with ASCII digits because QChar::isDigit would also accept the digits of
            // other scripts.
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        }
        if (digits == newValue.text)
            return newValue;
        return digits.size() < oldValue.text.size() ? oldValue
                                                    : TextEditingValue::collapsed(digits, int(digits.size()));
    }
};

InputFormatters digitsOnly() {
    return {std::make_shared<TaxCodeDigitsFormatter>()};
}

} // namespace

// Whether an invoice is passed decides the mode: without one the title and the later save are
// those of an addition, and m_isValidate starts as true.
CreateInvoiceOrderDialog::CreateInvoiceOrderDialog(ProviderContainer& container,
                                                   std::optional<OrderInvoice> orderInvoice, int width, QWidget* parent)
    : AppDialog(parent), m_notifier(container.read(paymentQrCodeProvider)), m_isUpdate(orderInvoice.has_value()),
      m_isValidate(orderInvoice ? orderInvoice->isValidate : true) {
    setObjectName(QStringLiteral("createInvoiceOrderDialog"));
    const S& s = S::current();
    const OrderInvoice initial = orderInvoice.value_or(OrderInvoice{});
    // A new invoice starts with the tax code required; an existing one requires it only if its
    // maDvqhns is empty. Typing in that field updates the flag later.
    m_isTaxCodeRequired = !orderInvoice || initial.maDvqhns.isEmpty();

    auto* frame = addCard(width);
    QVBoxLayout* column = frame->column();
    column->setSpacing(12);
    auto* title = new QLabel(m_isUpdate ? s.update_invoice_information() : s.add_invoice_information(), frame);
    title->setObjectName(QStringLiteral("createInvoiceTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    column->addWidget(title);

    // Has no parent yet; the scroll area takes ownership in setWidget below.
    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setSpacing(10);
    // Appends each field to the form as it is created, so the order of the calls is the order on
    // screen. The tax code field is built by hand because it shares its row with the search
    // button.
    const auto field = [form, fields](const QString& name, TextFieldSimpleWidget::Params params) {
        auto* widget = new TextFieldSimpleWidget(std::move(params), form);
        widget->setObjectName(name);
        fields->addWidget(widget);
        return widget;
    };
    m_name = field(QStringLiteral("invoiceName"),
                   {.label = s.firstName() + QStringLiteral(" & ") + s.lastName(), .initialValue = initial.name});
    auto* taxRow = new QHBoxLayout;
    // The validator captures this and not the flag's value, since the requirement can change while
    // the form is open.
    m_tax = new TextFieldSimpleWidget({.label = s.tax_code(),
                                       .initialValue = initial.taxCode,
                                       .validator =
                                           [this](const QString& text) {
                                               return invoice_validators::taxCode(text, m_isTaxCodeRequired);
                                           }},
                                      form);
    m_tax->setObjectName(QStringLiteral("invoiceTaxCode"));
    taxRow->addWidget(m_tax, 1);
    auto* searchButton =
        new ButtonSimpleWidget({.onTap = [this] { startDetached(search()); }, .text = s.search()}, form);
    searchButton->setObjectName(QStringLiteral("invoiceSearch"));
    taxRow->addWidget(searchButton, 0, Qt::AlignTop);
    fields->addLayout(taxRow);
    m_dvqhns = field(QStringLiteral("invoiceMaDvqhns"), {.label = s.ma_dvqhns(),
                                                         .onChanged =
                                                             [this](const QString& text) {
                                                                 // The flag is set before the tax code is validated
                                                                 // again; the other way round, the tax field would
                                                                 // show the result for the previous text. m_tax
                                                                 // already exists, as its row is built above.
                                                                 m_isTaxCodeRequired =
                                                                     invoice_validators::taxCodeRequired(text);
                                                                 m_tax->validate();
                                                             },
                                                         .keyboardType = TextInputType::number,
                                                         .initialValue = initial.maDvqhns,
                                                         .inputFormatters = digitsOnly(),
                                                         .validator = invoice_validators::maDvqhns,
                                                         .maxLength = 7});
    m_cccd = field(QStringLiteral("invoiceCccd"), {.label = s.cccd(),
                                                   .keyboardType = TextInputType::number,
                                                   .initialValue = initial.cccdan,
                                                   .inputFormatters = digitsOnly(),
                                                   .validator = invoice_validators::cccd,
                                                   .maxLength = 12});
    m_companyName = field(QStringLiteral("invoiceCompanyName"), {.label = s.company_name(),
                                                                 .required = true,
                                                                 .initialValue = initial.companyName,
                                                                 .validator = invoice_validators::required});
    m_address = field(QStringLiteral("invoiceAddress"), {.label = s.address(),
                                                         .required = true,
                                                         .initialValue = initial.address,
                                                         .validator = invoice_validators::required,
                                                         .multiLine = true,
                                                         .minLines = 2});
    // Like the phone validator below, this reads m_isValidate at the time of the check, so a flag
    // changed by search applies to the next validation.
    m_email = field(QStringLiteral("invoiceEmail"), {.label = s.email(),
                                                     .keyboardType = TextInputType::emailAddress,
                                                     .initialValue = initial.email,
                                                     .validator = [this](const QString& text) {
                                                         return invoice_validators::email(text, m_isValidate);
                                                     }});
    m_bank = field(QStringLiteral("invoiceBank"), {.label = s.bank(), .initialValue = initial.bank});
    m_bankNumber =
        field(QStringLiteral("invoiceBankNumber"), {.label = s.bank_number(), .initialValue = initial.accountNumber});
    m_phone = field(QStringLiteral("invoicePhone"), {.label = s.phone(),
                                                     .textInputAction = TextInputAction::done,
                                                     .keyboardType = TextInputType::phone,
                                                     .initialValue = initial.phone,
                                                     .validator = [this](const QString& text) {
                                                         return invoice_validators::phone(text, m_isValidate);
                                                     }});

    auto* scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);
    // Measured once all the fields are in the form, and capped at 520: a form that wants 400 gets
    // a minimum of 400, one that wants 700 gets 520 and scrolls.
    scroll->setMinimumHeight(std::min(form->sizeHint().height(), 520));
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new ButtonCancelWidget({.onTap = [this] { reject(); }, .text = s.cancel()}, frame);
    cancel->setObjectName(QStringLiteral("invoiceCancel"));
    auto* ok = new ButtonSimpleWidget({.onTap = [this] { startDetached(confirm()); }, .text = s.confirm()}, frame);
    ok->setObjectName(QStringLiteral("invoiceConfirm"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
}

// Collects the texts by position, so the order here must match that of InvoiceFormFields. Each
// entry is a field's text, so two swapped entries would go unnoticed by the compiler.
InvoiceFormFields CreateInvoiceOrderDialog::fields() const {
    return {m_name->text(),    m_tax->text(),   m_dvqhns->text(), m_cccd->text(),       m_companyName->text(),
            m_address->text(), m_email->text(), m_bank->text(),   m_bankNumber->text(), m_phone->text()};
}

// Runs the validators of the fields that have one, so that all their messages show at once. Name,
// bank and bank number have no validator and are left out. The results are not used here; confirm
// decides with invoiceFormValid.
void CreateInvoiceOrderDialog::revalidate() {
    for (TextFieldSimpleWidget* field : {m_tax, m_dvqhns, m_cccd, m_companyName, m_address, m_email, m_phone})
        field->validate();
}

QCoro::Task<> CreateInvoiceOrderDialog::search() {
    // A blank tax code starts no lookup and shows no message.
    const QString taxCode = m_tax->text().trimmed();
    if (taxCode.isEmpty())
        co_return;
    // The dialog can be destroyed during the lookup. The QPointer then becomes null, and it is
    // tested before any member is touched.
    const QPointer<CreateInvoiceOrderDialog> self(this);
    auto finding = m_notifier->searchTaxCodeInfo(taxCode);
    const TaxCodeSearchResult found = co_await std::move(finding);
    if (!self)
        co_return;
    // Without a result the fields stay as typed, and the message is the error of the lookup or, if
    // it has none, the general no-data text.
    if (!found.info) {
        if (isContextAttached(this)) {
            auto telling = showMessageDialog(this, found.error.value_or(S::current().no_data()));
            co_await std::move(telling);
        }
        co_return;
    }
    const MInvoiceInfo& info = *found.info;
    // The found values replace what was typed, also where they are empty. The tax code, maDvqhns
    // and cccd fields are not touched.
    m_name->setText(info.name);
    m_companyName->setText(info.companyName);
    m_address->setText(info.address);
    m_email->setText(info.email);
    m_bank->setText(info.bank);
    m_bankNumber->setText(info.accountNumber);
    m_phone->setText(info.phone);
    // From here on the email and phone validators, and the check in confirm, go by the flag of the
    // found invoice.
    m_isValidate = info.isValidate;
}

QCoro::Task<> CreateInvoiceOrderDialog::confirm() {
    const QPointer<CreateInvoiceOrderDialog> self(this);
    // This call makes the messages appear in the fields; the check below, on the same texts,
    // decides whether saving goes on.
    revalidate();
    if (!invoiceFormValid(fields(), m_isValidate)) {
        auto refusing =
            showMessageDialog(this, QStringLiteral("Vui lòng nhập đủ thông tin bắt buộc và yêu cầu về định dạng"));
        co_await std::move(refusing);
        co_return;
    }
    // The record is built from the form before the wait, so typing during the save does not change
    // what is sent. m_isUpdate tells the notifier whether this is a change or an addition.
    auto saving = m_notifier->onUpdateOrderInvoice(invoiceFromForm(fields(), m_isValidate), m_isUpdate);
    const bool saved = co_await std::move(saving);
    // self is tested first because the dialog may be gone by now. After a failed save the form
    // stays open with its texts.
    if (self && saved)
        accept();
}

QCoro::Task<> showCreateInvoiceOrderDialog(QWidget* context, ProviderContainer& container,
                                           std::optional<OrderInvoice> orderInvoice) {
    Navigator* navigator = Navigator::of(context);
    const QMargins shadow = dialogShadowMargins();
    // Half the window width is meant for the card itself, and the shadow margins on both sides are
    // added on top. A window 1200 wide with margins of 10 on each side gives 600 + 10 + 10 = 620.
    const int width = navigator->window()->width() / 2 + shadow.left() + shadow.right();
    auto* dialog = new CreateInvoiceOrderDialog(container, std::move(orderInvoice), width);
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
}
