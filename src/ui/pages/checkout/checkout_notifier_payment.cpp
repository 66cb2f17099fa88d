#include "ui/pages/checkout/checkout_notifier.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/before_send.h"
#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "core/changes/unsettled_bill.h"
#include "core/network/within_limit.h"
#include "core/rules/pqc_bill_format.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/local_storage.h"
#include "models/printer_codes.h"

#include <QFileInfo>

#include <functional>

namespace {

// The failure of a payment with that text.
std::optional<OperationFailure> paymentFailure(QString text) {
    return OperationFailure{.text = std::move(text)};
}

// A post that the paid order's rules turn down: nothing failed.
std::optional<OperationFailure> paidRefusal(QString text) {
    return OperationFailure{.text = std::move(text), .declined = true};
}

// Runs one clean-up step of a paid order; its failure is logged and does not stop the others.
void cleanUp(const QString& what, const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        logFailure(lcUi, what, std::current_exception());
    }
}

// Deletes the photo files that the app keeps; false at the first own file that could not be deleted. A file
// outside the app's photo folder is the user's and is left alone.
bool deletePhotoFiles(const QList<ImageNoteLocal>& photos) {
    for (const ImageNoteLocal& photo : photos) {
        if (!BillPhotoFolder::contains(photo.path) || !QFileInfo::exists(photo.path))
            continue;
        if (!BillPhotoFolder::removeFile(photo.path))
            return false;
    }
    return true;
}

// What the post of a reported payment records as taken.
std::optional<JsonNumber> amountTaken(const CheckoutState& current, const reported_payment_rules::Settlement& settled) {
    if (current.totalPaymentGateway && current.totalPaymentGateway->toDouble() == settled.amount)
        return current.totalPaymentGateway;
    if (current.priceDataBill.totalPriceFinal.toDouble() == settled.amount)
        return current.priceDataBill.totalPriceFinal;
    return JsonNumber(settled.amount);
}

// What the guest paid and the bill that goes with it, where that bill fell below both the amount taken and the bill
// charged after the report.
std::optional<CheckoutNotifier::PaidOverBill> fellBelowPaid(const CheckoutState& current,
                                                            const std::optional<ReportedPaymentModel>& reported,
                                                            const std::optional<JsonNumber>& taken) {
    if (!taken || !reported || !reported->chargedTotal)
        return std::nullopt;
    const double bill = current.priceDataBill.totalPriceFinal.toDouble();
    if (bill >= reported->chargedTotal->toDouble() || bill >= taken->toDouble())
        return std::nullopt;
    return CheckoutNotifier::PaidOverBill{.paid = taken->toDouble(), .bill = bill};
}

// The bill printers of the order, or why they are unknown, and the first of them that does not answer.
struct BillPrinters {
    IpPrinterResult found;
    std::optional<IpOrderModel> silent;
};

QCoro::Task<BillPrinters> findBillPrinters(std::shared_ptr<OrderRepository> orders, HostPing answers,
                                           OrderModel order) {
    BillPrinters printers;
    auto finding = orders->getIpPrinterOrder(order, {printerTypeCode(PrinterType::bill)});
    printers.found = co_await std::move(finding);
    if (printers.found.error)
        co_return printers;
    for (const IpOrderModel& printer : printers.found.printers) {
        auto pinging = answers(printer.ip);
        if (!co_await std::move(pinging)) {
            printers.silent = printer;
            break;
        }
    }
    co_return printers;
}

// The dishes whose units differ from those charged, each with its units then and now.
QString paidLineChangesText(const QList<reported_payment_rules::LineChange>& changes,
                            const QList<ProductCheckoutModel>& lines) {
    QStringList texts;
    for (const reported_payment_rules::LineChange& change : changes) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&change](const ProductCheckoutModel& each) { return each.id == change.id; });
        const QString name = line != lines.end() ? line->name : QStringLiteral("#") + QString::number(change.id);
        texts << QStringLiteral("%1 %2 → %3").arg(name).arg(change.charged).arg(change.now);
    }
    return texts.join(QStringLiteral(", "));
}

} // namespace

QCoro::Task<std::optional<QString>> CheckoutNotifier::readBackBeforePost() {
    const auto flag = disposalFlag();
    refreshReported();
    const std::optional<ReportedPaymentModel> charged = m_reported;
    const qint64 orderId = state().order.id;
    const std::shared_ptr<OrderRepository> orders = m_orderRepository;
    // Both reads end within the limit of the reads before the bill goes, as the printers' look-up does.
    struct ReadBack {
        LoadedOrder loaded;
        DataBillResponse bill;
    };
    const std::function<QCoro::Task<ReadBack>()> readBoth = [this, orders, orderId]() -> QCoro::Task<ReadBack> {
        auto fetching = fetchOrder();
        ReadBack read;
        read.loaded = co_await std::move(fetching);
        auto loading = orders->getDataBill(orderId);
        read.bill = co_await std::move(loading);
        co_return read;
    };
    LoadedOrder loaded;
    DataBillResponse bill;
    try {
        auto reading = withinLimit(readBoth, m_billPost->window().beforeSendLimit);
        ReadBack read = co_await std::move(reading);
        loaded = std::move(read.loaded);
        bill = std::move(read.bill);
    } catch (...) {
        co_return S::current().paidOrderNotReadBack(exceptionText(std::current_exception()));
    }
    if (flag.isDisposed() || !charged)
        co_return std::nullopt;
    const reported_payment_rules::BillUnits units = unitsAgainstCharged(loaded.lines, loaded.entry.orderHistory);
    m_addedSinceReport.clear();
    m_readBackLines = loaded.lines;
    m_readBackRounds = loaded.entry.orderHistory;
    if (units.toCancel.isEmpty() && units.landing.isEmpty()) {
        // No unit was added: the bill goes as read, with the amount taken, whatever went from it.
        showReadBack(loaded, bill.data);
        update([](CheckoutState& next) { next.readBackDiffers = false; });
        co_return std::nullopt;
    }
    qCInfo(lcUi) << "The order" << orderId << "read back before the post holds units added since its payment";
    const S& s = S::current();
    // Units already cancelled through the freeze are not offered again: the back end has not applied it yet.
    if (units.toCancel.isEmpty()) {
        update([](CheckoutState& next) { next.readBackDiffers = true; });
        co_return s.paidBillCancellationLanding(s.complete_payment());
    }
    const JsonNumber paid = state().totalPaymentGateway.value_or(charged->chargedTotal.value_or(JsonNumber()));
    QStringList parts{
        s.paidBillNotSent(formatBillTotal(paid.toJson()), formatBillTotal(bill.data.price.totalPriceFinal.toJson())),
        s.paidBillLinesDiffer(paidLineChangesText(units.changes, loaded.lines))};
    for (auto dish = units.toCancel.cbegin(); dish != units.toCancel.cend(); ++dish) {
        const auto line = std::find_if(loaded.lines.begin(), loaded.lines.end(),
                                       [&dish](const ProductCheckoutModel& each) { return each.id == dish.key(); });
        ProductCheckoutModel added = *line;
        added.quantityCancel = -dish.value();
        m_addedSinceReport << added;
    }
    // The page's note follows the offer.
    update([](CheckoutState& next) { next.readBackDiffers = true; });
    // With the added dishes' cancellation offered, the manager is not the way on.
    parts << s.paidBillAddedWayOn();
    co_return parts.join(QLatin1Char('\n'));
}

void CheckoutNotifier::refreshReported() {
    if (!m_reported)
        return;
    const std::optional<paid_order::Freeze> freeze = paid_order::freezeOf(m_reported->orderId);
    if (freeze && freeze->payment)
        m_reported = freeze->payment;
}

reported_payment_rules::BillUnits CheckoutNotifier::unitsAgainstCharged(const QList<ProductCheckoutModel>& lines,
                                                                        const QList<OrderHistory>& rounds) const {
    if (!m_reported)
        return {};
    return reported_payment_rules::compareUnits(
        m_reported->linesCharged(), m_reported->cancelledThrough, lines,
        reported_payment_rules::unitsAddedSince(m_reported->chargedRounds, rounds));
}

void CheckoutNotifier::showReadBack(const LoadedOrder& loaded, const DataBillResponseData& bill) {
    // A bill that has not loaded is loaded by the post's own gate.
    const CheckoutState& shown = state();
    if (shown.priceDataBillState != PageStateInitializeCommon::success ||
        (shown.priceDataBill.totalPriceFinal.toDouble() == bill.price.totalPriceFinal.toDouble() &&
         reported_payment_rules::billedUnits(shown.products) == reported_payment_rules::billedUnits(loaded.lines)))
        return;
    m_bill = bill;
    update([&](CheckoutState& next) {
        next.products = loaded.lines;
        next.totalOrder = loaded.totalOrder;
        next.totalPayment = loaded.totalOrder - next.totalDiscount;
        next.priceDataBill = bill.price;
    });
}

QCoro::Task<std::optional<OperationFailure>> CheckoutNotifier::postBill(QList<LineItemDataBill> lines,
                                                                        std::optional<UserBankModel> bank) {
    if (isPaid())
        co_return paymentFailure(S::current().bill_already_paid());
    // No bill goes while another change of the order's bill is unsettled; a pending bill is checked again below.
    if (std::optional<QString> unsettled = unsettled_bill::refusalBeforePost(state().order))
        co_return paidRefusal(*unsettled);
    const auto hold = m_paying.tryStart();
    if (!hold)
        co_return paymentFailure(S::current().paymentRunning());
    const OrderModel order = state().order;
    // A bill of the order whose outcome is not settled is read back, one known posted is not posted again; nothing
    // else is posted before.
    const bool pending = BillPost::hasPending(order.id) || BillPost::isPosted(order.id);
    std::optional<PendingBillPost> earlier;
    try {
        earlier = pending ? BillPost::billOnRecord(order.id) : std::nullopt;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending bill was not read"), std::current_exception());
    }
    // Money the payment server took is recorded whatever the bill shows, as long as it is the bill it took.
    const bool moneyTaken = state().statusPaymentGateway;
    // A kept payment that does not read is never taken as none: nothing is posted until the cashier says what the
    // guest paid.
    if (!pending && !moneyTaken) {
        if (std::optional<QString> frozen = refuseFrozenBill())
            co_return paidRefusal(*frozen);
    }
    if (!pending && moneyTaken) {
        // The order and bill are read back first: a dish another device added after the report is not paid.
        const auto readFlag = disposalFlag();
        auto cover = coverWith(CheckoutEvent::paidPaymentProcess);
        auto reading = readBackBeforePost();
        const std::optional<QString> differs = co_await std::move(reading);
        if (readFlag.isDisposed())
            co_return paymentFailure(S::current().paymentPageClosed());
        updateEvent(CheckoutEvent::normal);
        if (differs)
            co_return paidRefusal(*differs);
    }
    if (!pending && moneyTaken) {
        // What was charged is compared with a bill that has loaded, never with an empty or failed one.
        if (state().priceDataBillState != PageStateInitializeCommon::success) {
            if (state().priceDataBillState != PageStateInitializeCommon::loading)
                reloadBill();
            co_return paymentFailure(S::current().billNotLoadedAfterPayment());
        }
        if (std::optional<QString> changed = refuseChangedBill())
            co_return paidRefusal(*changed);
    }
    if (!pending && !moneyTaken) {
        if (std::optional<QString> stale = refuseStaleBill())
            co_return paymentFailure(*stale);
    }
    const auto flag = disposalFlag();
    const std::shared_ptr<OrderRepository> orders = m_orderRepository;
    const std::shared_ptr<BillPost> billPost = m_billPost;
    const std::shared_ptr<PaymentOutcome> outcome = m_payment;
    auto cover = coverWith(pending      ? CheckoutEvent::checkingWithServer
                           : moneyTaken ? CheckoutEvent::paidPaymentProcess
                                        : CheckoutEvent::paymentProcess);
    // Once the payment server took the money the bill is posted whatever the bill printers' look-up and ping say:
    // the back end prints it, and the cashier is told to print it again.
    std::optional<IpOrderModel> silentPrinter;
    bool printerUnknown = false;
    std::optional<PaidOverBill> overBill;
    PaymentParam param;
    param.order = order;
    if (!pending) {
        // The look-up and the pings end within the limit of the reads before the bill goes.
        const HostPing answers = m_printerAnswers;
        const std::function<QCoro::Task<BillPrinters>()> lookUp = [orders, answers, order] {
            return findBillPrinters(orders, answers, order);
        };
        BillPrinters printers;
        try {
            auto finding = withinLimit(lookUp, billPost->window().beforeSendLimit);
            printers = co_await std::move(finding);
        } catch (...) {
            printers.found.error = exceptionText(std::current_exception());
        }
        if (flag.isDisposed())
            co_return paymentFailure(S::current().paymentPageClosed());
        if (printers.found.error && !moneyTaken) {
            updateEvent(CheckoutEvent::normal);
            co_return paymentFailure(nothingSentText(S::current().bill_not_sent(), *printers.found.error));
        }
        if (printers.found.error) {
            printers.found.printers.clear();
            printers.silent.reset();
        }
        printerUnknown = printers.found.printers.isEmpty() && moneyTaken;
        if (printers.silent && !moneyTaken) {
            updateEvent(CheckoutEvent::normal);
            co_return OperationFailure{.unreachablePrinter = printers.silent};
        }
        silentPrinter = printers.silent;
        param = paymentParam(lines, bank, printers.found.printers);
        if (moneyTaken)
            overBill = fellBelowPaid(state(), m_reported, param.amountCompleted);
    }

    try {
        const auto checking = [this, flag, &cover] {
            cover.change(CheckoutEvent::checkingWithServer);
            if (!flag.isDisposed())
                updateEvent(CheckoutEvent::checkingWithServer);
        };
        auto posting = billPost->post(std::move(param), checking);
        co_await std::move(posting);
    } catch (...) {
        // Refused, still unknown or proven absent: the order's aids and photos stay.
        const QString text = exceptionText(std::current_exception());
        const bool declined = isDeclined(std::current_exception());
        if (!flag.isDisposed())
            updateEvent(CheckoutEvent::normal);
        co_return OperationFailure{.text = text, .declined = declined};
    }

    // The bill is paid from here on: the clean-up cannot turn it into a failure. The notifier may be gone; the
    // outcome is kept for whoever holds it.
    const bool pageClosed = flag.isDisposed();
    outcome->paid = true;
    outcome->silentPrinter = silentPrinter;
    outcome->printerUnknown = printerUnknown;
    outcome->earlierBill = earlier;
    outcome->overBill = overBill;
    // The bill service has cleared what the device kept of the paid order; an open page drops its photos too.
    if (!pageClosed) {
        updateEvent(CheckoutEvent::normal);
        cleanUp(QStringLiteral("The bill photos of the paid order were not deleted"), [this] { clearImageBill(); });
    }
    co_return std::nullopt;
}

PaymentParam CheckoutNotifier::paymentParam(const QList<LineItemDataBill>& lines,
                                            const std::optional<UserBankModel>& bank,
                                            const QList<IpOrderModel>& printers) const {
    const CheckoutState& current = state();
    PaymentParam param;
    param.createVouchers = current.createVouchers;
    param.portrait = current.customerPortraitSelect;
    param.ratings = current.customerRatings;
    param.flagInvoice = current.flagInvoice;
    param.billImages = current.imageBills;
    param.printers = printers;
    param.billLines = lines;
    param.note = current.note;
    param.adults = current.numberOfAdults;
    param.children = current.numberOfChildren;
    param.order = current.order;
    if (current.paymentMethodSelected)
        param.paymentMethodKey = current.paymentMethodSelected->key;
    param.orderedLines = current.products;
    param.providerCode = bank ? bank->code : std::nullopt;
    param.gatewayStatus = current.statusPaymentGateway;
    if (current.statusPaymentGateway)
        param.amountCompleted = amountTaken(current, paymentSettlement());
    else
        param.amountCompleted = current.totalPaymentGateway.value_or(current.priceDataBill.totalPriceFinal);
    param.vouchers = current.vouchers;
    return param;
}

std::optional<QString> CheckoutNotifier::refuseFrozenBill() const {
    const S& s = S::current();
    // The report this checkout saw, kept or not yet; else whatever core knows of the order, a record that does not
    // read included.
    if (state().statusPaymentGateway) {
        switch (chargedBill()) {
        case ChargedBill::dishesAdded:
            return s.billFrozenDishesAdded(s.continue_text(), s.complete_payment(), s.cancelAddedDishes());
        case ChargedBill::notCovered:
            return s.billFrozenDiffers();
        case ChargedBill::asCharged:
            break;
        }
        return s.billFrozenAfterPayment();
    }
    if (isPaid())
        return std::nullopt;
    // Known not to read since the load: not read (and logged) again at every look.
    const std::optional<paid_order::Freeze> freeze =
        state().paymentUnreadable ? std::optional(paid_order::Freeze{}) : paid_order::freezeOf(state().order.id);
    if (!freeze)
        return std::nullopt;
    // The question about it is this page's own.
    if (!freeze->payment)
        return s.paidOrderUnreadableHere(s.paidOrderUnreadablePaid(), s.continue_text());
    return paid_order::refusalText(*freeze);
}

CheckoutNotifier::ChargedBill CheckoutNotifier::chargedBill() const {
    const CheckoutState& current = state();
    if (!current.statusPaymentGateway)
        return ChargedBill::asCharged;
    if (current.readBackDiffers)
        return m_addedSinceReport.isEmpty() ? ChargedBill::asCharged : ChargedBill::dishesAdded;
    if (!m_reported || current.priceDataBillState != PageStateInitializeCommon::success)
        return ChargedBill::asCharged;
    switch (paymentSettlement().verdict) {
    case reported_payment_rules::Verdict::dishesAdded:
        return ChargedBill::dishesAdded;
    case reported_payment_rules::Verdict::notCovered:
        return ChargedBill::notCovered;
    case reported_payment_rules::Verdict::post:
    case reported_payment_rules::Verdict::cancellationLanding:
        break;
    }
    return ChargedBill::asCharged;
}

std::optional<QString> CheckoutNotifier::chargeDifference() const {
    const CheckoutState& current = state();
    if (!current.statusPaymentGateway || !m_reported ||
        current.priceDataBillState != PageStateInitializeCommon::success)
        return std::nullopt;
    const S& s = S::current();
    QStringList parts;
    const reported_payment_rules::BillUnits units = unitsAgainstCharged(current.products, current.orderHistory);
    const double bill = current.priceDataBill.totalPriceFinal.toDouble();
    if (m_reported->chargedTotal && m_reported->chargedTotal->toDouble() != bill) {
        const QString paid =
            formatBillTotal(current.totalPaymentGateway
                                .value_or(m_reported->chargedTotal.value_or(current.priceDataBill.totalPriceFinal))
                                .toJson());
        const QString billText = formatBillTotal(current.priceDataBill.totalPriceFinal.toJson());
        // The way on is the frozen bill's note, above it. Without added units the bill goes with the amount taken,
        // and both amounts name what the guest is owed.
        const bool added = !units.toCancel.isEmpty() || !units.landing.isEmpty();
        parts << (added ? s.paidBillNotSent(paid, billText) : s.paymentAmountDiffers(paid, billText));
    }
    if (!units.changes.isEmpty())
        parts << s.paidBillLinesDiffer(paidLineChangesText(units.changes, current.products));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('\n'));
}

reported_payment_rules::Settlement CheckoutNotifier::paymentSettlement() const {
    const CheckoutState& current = state();
    const double bill = current.priceDataBill.totalPriceFinal.toDouble();
    const double charged = m_reported && m_reported->chargedTotal ? m_reported->chargedTotal->toDouble() : bill;
    const reported_payment_rules::Charge charge{
        .amount = current.totalPaymentGateway ? std::optional(current.totalPaymentGateway->toDouble()) : std::nullopt,
        .confirmed = m_reported && m_reported->confirmed};
    return reported_payment_rules::settle(charge, charged, bill,
                                          unitsAgainstCharged(current.products, current.orderHistory));
}

std::optional<QString> CheckoutNotifier::refuseChangedBill() const {
    const CheckoutState& current = state();
    if (!current.statusPaymentGateway)
        return std::nullopt;
    const S& s = S::current();
    switch (paymentSettlement().verdict) {
    case reported_payment_rules::Verdict::post:
        return std::nullopt;
    case reported_payment_rules::Verdict::dishesAdded:
        return s.billFrozenDishesAdded(s.continue_text(), s.complete_payment(), s.cancelAddedDishes());
    case reported_payment_rules::Verdict::cancellationLanding:
        return s.paidBillCancellationLanding(s.complete_payment());
    case reported_payment_rules::Verdict::notCovered:
        break;
    }
    const JsonNumber paid = current.totalPaymentGateway.value_or(current.priceDataBill.totalPriceFinal);
    return s.billDiffersFromPayment(formatBillTotal(paid.toJson()),
                                    formatBillTotal(current.priceDataBill.totalPriceFinal.toJson()));
}

QStringList CheckoutNotifier::takeUnreleasedCoupons() {
    const QStringList failures = CouponRelease::takeUnreleased(state().order.id);
    update([&](CheckoutState& next) { next.unreleasedCoupons.clear(); });
    return failures;
}

std::optional<QString> CheckoutNotifier::refuseStaleBill() {
    if (billIsCurrent())
        return std::nullopt;
    reloadBill();
    return staleBillText();
}

QString CheckoutNotifier::staleBillText() const {
    if (state().statusPaymentGateway || state().paymentUnreadable)
        return S::current().paidBillReloading(S::current().complete_payment());
    return S::current().billNotUpdatedForOffer();
}

void CheckoutNotifier::reloadBill() {
    startDetached(refreshBill());
}

void CheckoutNotifier::updateImageBill(ImageNoteLocal photo) {
    auto next = state();
    if (next.imageBills.contains(photo)) {
        next.imageBills.removeOne(photo);
        clearImageBill(QList<ImageNoteLocal>{photo});
    } else {
        next.imageBills << photo;
    }
    const QList<ImageNoteLocal> photos = next.imageBills;
    setState(std::move(next));
    LocalStorage::updateImageByOrder(state().order.id, photos);
}

void CheckoutNotifier::changeNoteImageBill(ImageNoteLocal photo, QString note) {
    if (photo.note == note)
        return;
    auto next = state();
    for (ImageNoteLocal& each : next.imageBills) {
        if (each.path == photo.path)
            each.note = note;
    }
    const QList<ImageNoteLocal> photos = next.imageBills;
    setState(std::move(next));
    LocalStorage::updateImageByOrder(state().order.id, photos);
}

void CheckoutNotifier::clearImageBill(std::optional<QList<ImageNoteLocal>> images) {
    if (!deletePhotoFiles(images.value_or(state().imageBills)) || images)
        return;
    update([&](CheckoutState& next) { next.imageBills.clear(); });
    LocalStorage::deleteImageByOrder(state().order.id);
}

std::optional<QString> CheckoutNotifier::changePaymentMethod(std::optional<PaymentMethod> method) {
    // The method of a reported payment is the one the guest paid by.
    if (std::optional<QString> frozen = refuseFrozenBill())
        return frozen;
    update([&](CheckoutState& next) { next.paymentMethodSelected = std::move(method); });
    return std::nullopt;
}

void CheckoutNotifier::changeFlagInvoice(std::optional<bool> flagInvoice) {
    update([&](CheckoutState& next) { next.flagInvoice = flagInvoice.value_or(!next.flagInvoice); });
}

void CheckoutNotifier::updatePaymentGatewayInfo(std::optional<JsonNumber> amount, std::optional<bool> status,
                                                bool usePriceDataBillForAmount, bool confirmed) {
    const bool reportedBefore = state().statusPaymentGateway;
    update([&](CheckoutState& next) {
        if (usePriceDataBillForAmount)
            next.totalPaymentGateway = next.priceDataBill.totalPriceFinal;
        else if (amount)
            next.totalPaymentGateway = amount;
        next.statusPaymentGateway = status.value_or(next.statusPaymentGateway);
        if (next.statusPaymentGateway)
            next.paymentUnreadable = false;
    });
    const CheckoutState& current = state();
    if (!current.statusPaymentGateway)
        return;
    // What was charged is the bill of the first report, as core keeps it now.
    const bool keptBefore = reportedBefore && m_reported;
    if (keptBefore)
        refreshReported();
    const std::optional<ReportedPaymentModel> previous = m_reported;
    m_reported = ReportedPaymentModel{
        .orderId = current.order.id,
        .amount = current.totalPaymentGateway,
        .method = current.paymentMethodSelected,
        .reportedAt = m_clock->now(),
        .chargedTotal = keptBefore ? previous->chargedTotal : current.priceDataBill.totalPriceFinal,
        .confirmed = usePriceDataBillForAmount || confirmed,
        .chargedLines = keptBefore ? previous->chargedLines : reported_payment_rules::billLinesOf(current.products),
        .chargedRounds =
            keptBefore ? previous->chargedRounds : reported_payment_rules::roundsText(current.orderHistory)};
    if (keptBefore) {
        m_reported->customer = previous->customer;
        m_reported->policies = previous->policies;
        m_reported->coupons = previous->coupons;
        m_reported->adults = previous->adults;
        m_reported->children = previous->children;
        m_reported->cancelledThrough = previous->cancelledThrough;
    } else {
        m_reported->customer = current.customer;
        m_reported->policies = current.customerPolicySelects;
        m_reported->coupons = current.coupons;
        m_reported->adults = current.numberOfAdults;
        m_reported->children = current.numberOfChildren;
    }
    // Kept with the order, so that a closed dialog, a closed page or a restart does not lose what the guest paid.
    try {
        kept_payment::keep(*m_reported);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The reported payment of the order is not kept"), std::current_exception());
    }
}

void CheckoutNotifier::answerUnscopedPayment(bool here) {
    const std::optional<ReportedPaymentModel> payment = state().unscopedPayment;
    if (!payment)
        return;
    qCInfo(lcUi) << "The cashier answered that the payment an earlier version kept for order" << payment->orderId
                 << (here ? "is" : "is not") << "this order's";
    if (!here) {
        m_unscopedLeft = true;
        update([&](CheckoutState& next) { next.unscopedPayment.reset(); });
        return;
    }
    try {
        kept_payment::adopt(*payment);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The payment kept by an earlier version is not kept for this order"),
                   std::current_exception());
    }
    m_reported = payment;
    update([&](CheckoutState& next) {
        next.unscopedPayment.reset();
        next.statusPaymentGateway = true;
        next.totalPaymentGateway = payment->amount;
        next.paymentMethodSelected = payment->method;
    });
}

void CheckoutNotifier::declareUnreadablePaid() {
    // What the cashier answered for is the bill shown: it has loaded.
    if (!state().paymentUnreadable || state().priceDataBillState != PageStateInitializeCommon::success)
        return;
    qCInfo(lcUi) << "The cashier answered that the guest of order" << state().order.id
                 << "paid the bill whose kept payment does not read";
    updatePaymentGatewayInfo(std::nullopt, true, true, true);
}

void CheckoutNotifier::forgetUnscopedPayment(ReportedPaymentModel payment) {
    qCInfo(lcUi) << "The cashier forgot the payment an earlier version kept for order" << payment.orderId;
    try {
        kept_payment::forgetUnscoped(payment.orderId);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The payment kept by an earlier version was not forgotten"),
                   std::current_exception());
    }
}

QCoro::Task<AnswerOutcome> CheckoutNotifier::answerPendingBill(bool paid, ConfirmAnswer confirm) {
    const auto flag = disposalFlag();
    const std::shared_ptr<BillPost> billPost = m_billPost;
    auto answering = billPost->answer(state().order.id, paid, std::move(confirm));
    const AnswerOutcome outcome = co_await std::move(answering);
    const bool settledPaid = outcome.end == AnswerEnd::foundArrived || (outcome.end == AnswerEnd::written && paid);
    if (!settledPaid || flag.isDisposed())
        co_return outcome;
    m_payment->paid = true;
    updateEvent(CheckoutEvent::normal);
    cleanUp(QStringLiteral("The bill photos of the paid order were not deleted"), [this] { clearImageBill(); });
    co_return outcome;
}
