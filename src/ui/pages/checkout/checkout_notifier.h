#pragma once

#include "base/async/clock.h"
#include "base/async/generation.h"
#include "base/async/single_run.h"
#include "base/config/enums.h"
#include "base/state/notifier.h"
#include "core/network/repositories/coupon_repository.h"
#include "core/network/repositories/customer_repository.h"
#include "core/network/repositories/order_repository.h"
#include "core/printing/operation_failure.h"
#include "core/rules/reported_payment_rules.h"
#include "core/services/bill_post.h"
#include "core/services/coupon_release.h"
#include "core/services/customer_creation.h"
#include "core/services/dish_cancellation.h"
#include "core/services/host_ping.h"
#include "core/services/print_retry_engine.h"
#include "models/chat_message_model.h"
#include "models/reported_payment_model.h"
#include "models/user_bank_model.h"
#include "ui/pages/checkout/checkout_state.h"
#include "ui/session/operation_covers.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class OrderSelection;

using CheckoutCovers = OperationCovers<CheckoutEvent>;

// The outcome of a discount code: error is none when the code was accepted.
struct AddCouponResult {
    std::optional<QString> error;
    std::optional<QString> titleError;
    // The error is the paid order's refusal: nothing failed.
    bool declined = false;
    bool operator==(const AddCouponResult&) const = default;
};

// The applied coupons that a payment method may not pay, and the text that asks to remove them.
struct PaymentMethodCheck {
    QList<CustomerPolicyModel> coupons;
    std::optional<QString> error;
    bool operator==(const PaymentMethodCheck&) const = default;
};

// The coupons a change of the payment method released, and how the policies applied after it.
struct MethodCouponRelease {
    // The codes that were not released; the method stays unchosen then.
    QStringList notReleased;
    // The failure of the application that follows the releases.
    std::optional<QString> applyError;
    bool operator==(const MethodCouponRelease&) const = default;
};

// The guests who left their contact on the order's online requests.
struct O2OCustomerResult {
    QList<O2oCustomerInfoModel> customer;
    std::optional<QString> error;
    bool operator==(const O2OCustomerResult&) const = default;
};

// An order as the back end lists it for its checkout, its promotion dishes counted on the lines.
struct LoadedOrder {
    ProductCheckoutResponseData entry;
    // The lines, each quantityPromotion raised by the dishes that the promotion coupons grant.
    QList<ProductCheckoutModel> lines;
    // The coupons, each promotion coupon's discounts holding the quantities granted.
    QList<CustomerPolicyModel> coupons;
    std::optional<CustomerModel> customer;
    QList<PromotionItem> promotionItems;
    double totalOrder = 0.0;
    qint64 numberOfAdults = 1;
    bool kitchenDisplay = false;
};

// What the discounts of an order are computed from; a change of any of them makes the bill amounts stale.
struct DiscountInputs {
    QList<CustomerPolicyModel> coupons;
    QList<CustomerPolicyModel> policies;
    std::optional<JsonValue> customerId;
    // The adult guests, counted only while a coupon discounts per guest.
    std::optional<qint64> adults;
    bool operator==(const DiscountInputs&) const = default;

    static DiscountInputs of(const CheckoutState& state);
};

// The operations of the checkout that change what the bill holds: each asks refuseFrozenBill() before it changes
// anything, and its control shows the refusal.
enum class BillChange {
    cancelDishMode,
    markDish,
    cancelDishes,
    recallCancel,
    addCode,
    removeCode,
    findCustomer,
    createCustomer,
    removeCustomer,
    policy,
    promotionDish,
    guests,
    guestsOfDiscounts,
    method,
    applyOffers,
    releaseForMethod,
};
inline constexpr BillChange kBillChanges[] = {
    BillChange::cancelDishMode,    BillChange::markDish,   BillChange::cancelDishes,  BillChange::recallCancel,
    BillChange::addCode,           BillChange::removeCode, BillChange::findCustomer,  BillChange::createCustomer,
    BillChange::removeCustomer,    BillChange::policy,     BillChange::promotionDish, BillChange::guests,
    BillChange::guestsOfDiscounts, BillChange::method,     BillChange::applyOffers,   BillChange::releaseForMethod,
};

// The checkout of the order selected on the home screen when it opens; it stays with that order whatever
// the home screen selects later. Its lines and bill, customer, coupons and policies, dish cancellation and
// the final payment. No operation lets a failure escape: each sets the state's event and texts or returns
// a text.
class CheckoutNotifier : public Notifier<CheckoutState> {
public:
    CheckoutNotifier(std::shared_ptr<OrderSelection> selection, std::shared_ptr<OrderRepository> orderRepository,
                     std::shared_ptr<CouponRepository> couponRepository, std::shared_ptr<CouponRelease> couponRelease,
                     std::shared_ptr<CustomerRepository> customerRepository,
                     std::shared_ptr<CustomerCreation> customerCreation,
                     std::shared_ptr<DishCancellation> dishCancellation, std::shared_ptr<BillPost> billPost,
                     HostPing printerAnswers, std::shared_ptr<Clock> clock);

    void dispose() override;

    const std::shared_ptr<Clock>& clock() const { return m_clock; }
    // The covers of the operations under way; the page stays covered while any is held.
    const std::shared_ptr<CheckoutCovers>& progressCovers() const { return m_covers; }

    // Loading the order.
    // Loads the lines, coupons, customer and aids of the order, then applies the policies when the order
    // has lines and a customer or a coupon, else loads the bill amounts.
    QCoro::Task<> init();
    // Loads the bill amounts; the newest load writes them.
    QCoro::Task<> loadPriceDataBill();
    // Loads the bill again, applying the policies first when the last application failed or the inputs changed.
    QCoro::Task<> refreshBill();
    // The whole bill of the load that wrote the amounts (priceDataBill is its price): what the payment dialog
    // shows, charges and posts.
    const DataBillResponseData& bill() const { return m_bill; }
    QString getMessageError() const { return state().messageError; }
    QList<CustomerPortrait> getCustomerPortrait() const { return state().customerPortraits; }
    std::optional<CustomerPortrait> getCustomerPortraitSelect() const { return state().customerPortraitSelect; }
    void changeTabSelect(qint64 tab);
    void changViewProductSelected();
    void resetComment();
    void changeNote(QString note);
    // None when changed, else the refusal of the frozen bill.
    std::optional<QString> changeNumberOfPeople(std::optional<qint64> numberOfAdults,
                                                std::optional<qint64> numberOfChildren);
    std::optional<QString> changeBeforeNumberOfAdults(qint64 numberOfAdults);
    void onChangeCustomerPortraitSelect(std::optional<CustomerPortrait> portrait);

    // Policies and coupons.
    // Has the back end compute the discounts of the order, then reloads the bill amounts; with hotReload
    // the order is read again first. None when applied, else the failure text; a failure also tells in the state
    // whether the back end asks not to retry it. Refused while another call of this operation runs.
    QCoro::Task<std::optional<QString>> applyCustomerPolicy(bool hotReload = false, bool retry = true);
    QCoro::Task<AddCouponResult> addCoupon(QString code);
    // Releases the coupon once per intention (CouponRelease), then drops it and applies the policies again. None
    // when released, else the text to show; while its release is pending, the press reads the order back.
    QCoro::Task<std::optional<QString>> removeCoupon(CustomerPolicyModel coupon, bool isApplyPolicy = true);
    // Releases the coupons that the chosen payment method may not pay, then applies the policies again. Every
    // release is tried, also once the dialogs or the page are gone (the caller keeps the notifier meanwhile).
    QCoro::Task<MethodCouponRelease> releaseCouponsForMethod(QList<CustomerPolicyModel> coupons);
    // Releases the coupons that a dish cancellation made void, every one also once the page is gone (the caller
    // keeps the notifier meanwhile), then loads the order again; the texts of the releases that failed, each
    // naming its code.
    QCoro::Task<QStringList> releaseCouponsAfterCancellation(QList<CustomerPolicyModel> coupons);
    // Takes `value` units of the discount's dish free and starts an application without waiting for it. None when
    // taken, else the refusal of the frozen bill.
    std::optional<QString> changeSelectDiscountPromotion(CustomerPolicyModel coupon, DiscountPolicy discount,
                                                         qint64 value);
    std::optional<QString> onToggleCustomerPolicy(std::optional<CustomerPolicyModel> policy);
    PaymentMethodCheck checkPaymentMethodSelect(const PaymentMethod& method);

    // Customer of the order.
    QCoro::Task<FindCustomerStatus> findCustomer(QString phone);
    QCoro::Task<O2OCustomerResult> findCustomerO2O();
    // The birthday is "yyyy-MM-dd" or empty. None when created; refused while another creation runs. Made once per
    // intention (CustomerCreation): while a creation for the phone is pending, the press looks the number up.
    QCoro::Task<std::optional<QString>> createCustomer(QString phone, QString firstName, QString lastName,
                                                       QString gender, QString birthday, bool unknownBirthday);
    // Detaches the customer once the back end says the order is not locked.
    QCoro::Task<std::optional<QString>> resetCustomer();

    // Payment.
    // Pings the bill printers, posts the bill and clears the order's checkout aids. None when paid, else the
    // first bill printer that did not answer or the text to show; `bank` is the account chosen in the payment
    // dialog. Once the payment server reported the payment, a silent bill printer does not stop the post: it is
    // named by silentBillPrinter() after it. Refused once paid, while a payment runs, and while the bill is stale
    // unless the payment server already reported the payment. The post is made once per intention (BillPost): while
    // a bill of the order is pending, the press reads it back and posts nothing; the aids stay until it is paid.
    QCoro::Task<std::optional<OperationFailure>> postBill(QList<LineItemDataBill> lines,
                                                          std::optional<UserBankModel> bank = std::nullopt);
    // The cashier's answer, confirmed with the waiter code, for the order's bill whose outcome is not known: paid
    // (the printed bill says so) settles it and runs the paid clean-up, as a post would; not paid lets the next
    // press post again. Taken once the engine's own evidence cannot tell (see answerChange); fails when the store
    // refuses it.
    QCoro::Task<AnswerOutcome> answerPendingBill(bool paid, ConfirmAnswer confirm);
    // Once the payment server reported the payment, the bill stays as it was charged, as it does while the payment
    // kept for the order does not read: every operation of kBillChanges asks refuseFrozenBill() first.
    bool billFrozen() const { return state().statusPaymentGateway || state().paymentUnreadable; }
    // The one gate of the bill: none while the bill may change; else the text that says why it may not and the way on
    // that this page offers in the bill's state (chargedBill()).
    std::optional<QString> refuseFrozenBill() const;
    // How the bill stands against the one charged, once the payment server reported the payment: as the last load
    // shows it, and as the last read-back before a post found it. A bill without added units goes with the amount
    // taken, unless that amount is short and the cashier did not confirm it.
    enum class ChargedBill { asCharged, dishesAdded, notCovered };
    ChargedBill chargedBill() const;
    // None unless the payment server reported the payment and the bill shown differs from the one charged; else the
    // text naming what differs: the amounts, the dishes.
    std::optional<QString> chargeDifference() const;
    // The units added to the order since its payment was reported, found by the last read-back before a post: each a
    // line of the order with the added units as a negative quantityCancel. Empty when none were found.
    const QList<ProductCheckoutModel>& addedSinceReport() const { return m_addedSinceReport; }
    // Cancels exactly the units added since the report (the one cancellation a frozen bill lets through) and loads the
    // order again; refused when none were found or the order read back now holds others.
    QCoro::Task<CancelDishInOrderStatus> cancelAddedSinceReport(PrintRetryAsk askRetry);
    // The cashier's answer for a kept payment that does not read: the guest paid the bill shown. It is kept as a
    // confirmed payment of the bill's total.
    void declareUnreadablePaid();
    // Forgets the payment an earlier version kept for an order of this id, once the cashier answered that it is not
    // this order's and confirmed; it is logged.
    void forgetUnscopedPayment(ReportedPaymentModel payment);
    // How the reported payment settles the bill that would be posted now (reported_payment_rules::settle).
    reported_payment_rules::Settlement paymentSettlement() const;
    // None unless the payment server reported the payment and it does not settle the bill that would be posted;
    // else the text naming both amounts.
    std::optional<QString> refuseChangedBill() const;
    // The payment the payment server reported for the order, kept until its bill is posted.
    std::optional<ReportedPaymentModel> reportedPayment() const { return m_reported; }
    // The cashier's answer for the payment an earlier version kept for an order of this id (unscopedPayment):
    // with `here` it is this order's and is applied; otherwise it is left where it is and not applied.
    void answerUnscopedPayment(bool here);
    // The releases of coupons that failed after their page had closed, kept for the order's next checkout; taken
    // once.
    QStringList takeUnreleasedCoupons();
    // Keeps the texts of coupon releases that failed after the page had closed, for the order's next checkout.
    void keepUnreleasedCoupons(const QStringList& failures) const {
        m_couponRelease->keepUnreleased(state().order.id, failures);
    }
    // True once a bill post of this checkout succeeded, also when the page had closed meanwhile.
    bool isPaid() const { return m_payment->paid; }
    // The bill printer that did not answer before a bill post that went ahead: the bill may not be printed.
    std::optional<IpOrderModel> silentBillPrinter() const { return m_payment->silentPrinter; }
    // The bill of an earlier press that a press found posted: the order is paid with it, nothing else went.
    std::optional<PendingBillPost> earlierBillPaid() const { return m_payment->earlierBill; }
    // True when a bill post went ahead without knowing the bill printers: the bill may not be printed.
    bool billPrinterUnknown() const { return m_payment->printerUnknown; }
    // What the guest paid and the bill posted with it, where that bill had fallen below the amount after the report:
    // the guest is owed the difference.
    struct PaidOverBill {
        double paid = 0.0;
        double bill = 0.0;
    };
    std::optional<PaidOverBill> paidOverBill() const { return m_payment->overBill; }
    // Whether the bill amounts were loaded after a successful application of the current discount inputs.
    bool billIsCurrent() const;
    // None when the bill is current; else starts a reload and returns the text that asks to wait for it.
    std::optional<QString> refuseStaleBill();
    // The text that asks to wait for a bill that is loading; a guest who may have paid is never asked to pay again.
    QString staleBillText() const;
    // Adds the photo, or removes an equal one and deletes its file.
    void updateImageBill(ImageNoteLocal photo);
    void changeNoteImageBill(ImageNoteLocal photo, QString note);
    // Deletes the files of the photos; without `images`, of all photos, and forgets them. Only files in the
    // app's bill photo folder are deleted.
    void clearImageBill(std::optional<QList<ImageNoteLocal>> images = std::nullopt);
    // None when chosen, else the refusal of the frozen bill.
    std::optional<QString> changePaymentMethod(std::optional<PaymentMethod> method);
    std::optional<PaymentMethod> getPaymentMethodSelected() const { return state().paymentMethodSelected; }
    // Sets the flag; without one, inverts it.
    void changeFlagInvoice(std::optional<bool> flagInvoice = std::nullopt);
    // Records what the payment server reported (or the cashier declared, with the bill's total as the amount).
    // `confirmed` when the cashier confirmed a short or unreadable amount.
    void updatePaymentGatewayInfo(std::optional<JsonNumber> amount, std::optional<bool> status,
                                  bool usePriceDataBillForAmount = false, bool confirmed = false);

    // Dish cancellation.
    // Enters or leaves cancel-dish mode; leaving it drops every cancel quantity. Entering it is refused once the
    // bill is frozen (the text); leaving it never is.
    std::optional<QString> changeCancelDish();
    // Cancels `quantity` portions more of the line, or exactly `quantity` with replace; none when marked.
    std::optional<QString> removeDish(const ProductCheckoutModel& line, qint64 quantity, bool replace);
    // Sends the cancellation of the lines (their negative quantityCancel) and has its ticket printed, asking
    // `askRetry` before each new attempt. With the kitchen display, only lines of cancel type 0 are printed;
    // the others wait for the display. Refused while a cancellation runs. On an error the state's messageError
    // tells why, or its unreachablePrinter names the printer that did not answer; unknown when whether it arrived
    // cannot be told yet (it stays pending until checked again or answered).
    QCoro::Task<CancelDishInOrderStatus> cancelDishInOrder(QString reason, PrintRetryAsk askRetry,
                                                           QList<ProductCheckoutModel> lines);
    bool isCancelling() const { return m_cancelling.isRunning(); }
    // The lines the last cancellation ended with: those marked, or those of an earlier pending cancellation that
    // it settled instead (`earlier`).
    struct CancellationEnd {
        QList<ProductCheckoutModel> lines;
        bool earlier = false;
    };
    const CancellationEnd& lastCancellation() const { return m_lastCancellation; }
    // The waiter's answer for the order's cancellation whose outcome is not known (see DishCancellation::answer).
    QCoro::Task<AnswerOutcome> answerPendingCancellation(bool cancelled, ConfirmAnswer confirm);
    // Withdraws a cancel request that waits for the kitchen display. None when withdrawn; refused once the bill is
    // frozen.
    QCoro::Task<std::optional<QString>> recallCancel(ProductCancelModel cancelRequest);

private:
    void updateEvent(CheckoutEvent event);
    // Sets the event and holds a cover with its progress text until the returned hold ends.
    CheckoutCovers::Hold coverWith(CheckoutEvent event);
    // Reads the order's lines again; fails when the back end lists no entry for it.
    QCoro::Task<LoadedOrder> fetchOrder();
    // Shows a loaded order's lines, totals, customer, coupons and cancellations; the policies applied are dropped.
    static void showLoadedOrder(CheckoutState& next, const LoadedOrder& loaded);
    // One application; only the newest of overlapping ones writes its results.
    QCoro::Task<std::optional<QString>> runApply(bool hotReload, bool retry);
    // What the bill post sends: the bill lines, the bank account, the bill printers and the checkout's state.
    PaymentParam paymentParam(const QList<LineItemDataBill>& lines, const std::optional<UserBankModel>& bank,
                              const QList<IpOrderModel>& printers) const;
    // One cancellation. Without the kitchen display every line is checked and printed; with it only the lines
    // of cancel type 0, and no printer is checked when there are none.
    QCoro::Task<CancelDishInOrderStatus> sendCancellation(bool kitchenDisplay, QString reason, PrintRetryAsk askRetry,
                                                          QList<ProductCheckoutModel> lines);
    // Starts refreshBill without waiting for it.
    void reloadBill();
    // Shows the inputs the bill was charged with over a loaded order: customer, chosen policies, codes and guests.
    void showChargedInputs(CheckoutState& next, const ReportedPaymentModel& payment);
    // Before the post of a reported payment: the order and bill read back now, compared with what was charged. None
    // when no unit was added since (the page then shows what was read); else the text that says what differs and the
    // way on.
    QCoro::Task<std::optional<QString>> readBackBeforePost();
    // Takes the reported payment as core keeps it now, the units cancelled through its freeze included.
    void refreshReported();
    // The units of `lines` against the bill charged, with those that cancellations let through the freeze took off and
    // those that `rounds` (read with the lines) sent since the report.
    reported_payment_rules::BillUnits unitsAgainstCharged(const QList<ProductCheckoutModel>& lines,
                                                          const QList<OrderHistory>& rounds) const;
    // Shows the order and bill as read back before the post, where the page showed them otherwise.
    void showReadBack(const LoadedOrder& loaded, const DataBillResponseData& bill);

    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<OrderRepository> m_orderRepository;
    std::shared_ptr<CouponRepository> m_couponRepository;
    std::shared_ptr<CouponRelease> m_couponRelease;
    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<CustomerCreation> m_customerCreation;
    std::shared_ptr<DishCancellation> m_dishCancellation;
    CancellationEnd m_lastCancellation;
    std::shared_ptr<BillPost> m_billPost;
    // Whether a bill printer answers, asked before a payment.
    HostPing m_printerAnswers;
    std::shared_ptr<Clock> m_clock;
    Subscription m_orderSelect;
    // The reported payment of this server and account's order, as kept.
    std::optional<ReportedPaymentModel> m_reported;
    // The cashier answered that the payment an earlier version kept is not this order's.
    bool m_unscopedLeft = false;
    // The lines added since the report, as the last read-back before a post found them, and the order's lines and
    // rounds then.
    QList<ProductCheckoutModel> m_addedSinceReport;
    QList<ProductCheckoutModel> m_readBackLines;
    QList<OrderHistory> m_readBackRounds;

    // Counts the policy applications; the newest owns their results.
    quint64 m_applies = 0;
    bool m_lastApplyFailed = false;
    // Counts the bill loads; the newest writes the amounts.
    Generation m_billLoads;
    // The application that the amounts shown were loaded after.
    quint64 m_billAfterApply = 0;
    DataBillResponseData m_bill;
    // The inputs of the last successful application (or of the load that needed none).
    DiscountInputs m_appliedInputs;
    // How the bill post ended; a post that outlives the page still writes it.
    struct PaymentOutcome {
        bool paid = false;
        std::optional<IpOrderModel> silentPrinter;
        bool printerUnknown = false;
        std::optional<PendingBillPost> earlierBill;
        std::optional<PaidOverBill> overBill;
    };
    std::shared_ptr<PaymentOutcome> m_payment = std::make_shared<PaymentOutcome>();

    std::shared_ptr<CheckoutCovers> m_covers = std::make_shared<CheckoutCovers>();
    SingleRun m_userApply;
    SingleRun m_creatingCustomer;
    SingleRun m_paying;
    SingleRun m_cancelling;
};
