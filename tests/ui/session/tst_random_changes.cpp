#include "random_world.h"

#include <QSet>

#include <iostream>

#include <map>
#include <sstream>

using namespace zanthor::test;

namespace zanthor::test::random_changes {

// What a step of a sequence does.
enum class StepKind {
    press,
    answer,
    deliverLate,
    timePasses,
    restart,
    restartInFlight,
    logOutAndIn,
    addDish,
    changeQuantity,
    editNote,
    roundElsewhere,
    guestRequests,
    declinedElsewhere,
    cancelledElsewhere,
    changeServer,
    colleagueVisits,
    reportPayment,
    attachCustomer,
    reloadBill,
    postPaid,
    guestsElsewhere,
    sendAcrossServers,
    readBackAcrossServers,
    lateLands,
    moneyWithChangePending,
    checkoutInput,
    answerWithPageClosed,
};

// One step as drawn: its kind and what it needs.
struct Step {
    StepKind kind = StepKind::press;
    Op op = Op::kitchenSend;
    Trouble trouble = Trouble::none;
    // The kind of transfer, whether a decision accepts, the quantity a line is raised by.
    int variant = 0;
    // The answer "it was done"; the other dish.
    bool yes = false;
    // Which pending record an answer is about.
    int which = 0;
    bool readsFail = false;
    // Drawn once the order's payment was reported.
    bool afterReport = false;
};

// What the step did beside its own kind: a change answered before the report landing after it, the checkout's
// cancellation of the dishes added since.
const QStringList kDoneKinds{QStringLiteral("a change answered before the payment's report lands after it"),
                             QStringLiteral("the checkout's cancel added dishes taken")};

// The kind of a step as the run counts it: presses by operation, transfer and decision, answers by what they say.
QString kindName(const Step& step) {
    switch (step.kind) {
    case StepKind::press:
        if (step.op == Op::transfer) {
            static const char* const kinds[] = {"to other tables", "to another waiter", "keeping the tables"};
            return QStringLiteral("press transfer %1").arg(QLatin1String(kinds[step.variant % 3]));
        }
        if (step.op == Op::onlineDecision)
            return step.variant % 2 == 0 ? QStringLiteral("press accept a guest's request")
                                         : QStringLiteral("press turn a guest's request down");
        return QStringLiteral("press %1").arg(QLatin1String(nameOf(step.op)));
    case StepKind::answer:
        return step.yes ? QStringLiteral("answer: it was done") : QStringLiteral("answer: it was not");
    case StepKind::deliverLate:
        return QStringLiteral("the held requests arrive");
    case StepKind::timePasses:
        return QStringLiteral("the read-backs' window passes");
    case StepKind::restart:
        return QStringLiteral("restart");
    case StepKind::restartInFlight:
        return QStringLiteral("restart with a request in flight");
    case StepKind::logOutAndIn:
        return QStringLiteral("log out and in");
    case StepKind::addDish:
        return step.yes ? QStringLiteral("one more of the other dish") : QStringLiteral("one more of the dish");
    case StepKind::changeQuantity:
        return QStringLiteral("the dish's quantity set");
    case StepKind::editNote:
        return QStringLiteral("a note edited");
    case StepKind::roundElsewhere:
        return step.afterReport ? QStringLiteral("after the payment: another device sends a round of the order")
                                : QStringLiteral("another device sends a round of the order");
    case StepKind::guestRequests:
        return QStringLiteral("a guest asks for more");
    case StepKind::declinedElsewhere:
        return QStringLiteral("another device turns a guest's request down");
    case StepKind::cancelledElsewhere:
        return step.afterReport ? QStringLiteral("after the payment: another device cancels a unit of the dish")
                                : QStringLiteral("another device cancels a unit of the dish");
    case StepKind::changeServer:
        return QStringLiteral("the login changes server");
    case StepKind::colleagueVisits:
        return QStringLiteral("another account logs in on the device");
    case StepKind::reportPayment:
        return step.variant == 0
                   ? QStringLiteral("the payment server reports the order's payment, the store refusing it")
                   : QStringLiteral("the payment server reports the order's payment");
    case StepKind::attachCustomer:
        return QStringLiteral("a reservation's customer attached to the order");
    case StepKind::reloadBill:
        return QStringLiteral("another device changes the paid order's guests, its checkout opened again");
    case StepKind::postPaid:
        return step.variant == 0 ? QStringLiteral("the paid bill posted, the store refusing its clean-up")
                                 : QStringLiteral("the paid bill posted");
    case StepKind::guestsElsewhere:
        return QStringLiteral("another device changes the order's guests");
    case StepKind::sendAcrossServers:
        return QStringLiteral("a kitchen send's reply comes after the login changed server");
    case StepKind::readBackAcrossServers:
        return QStringLiteral("a pending kitchen send read back while the login changes server");
    case StepKind::lateLands:
        return QStringLiteral("the back end applies a change it answered earlier");
    case StepKind::moneyWithChangePending:
        return QStringLiteral("QR code, gateway and cash post asked with a change of the bill pending");
    case StepKind::checkoutInput:
        return QStringLiteral("after the payment: every checkout input");
    case StepKind::answerWithPageClosed:
        return QStringLiteral("the paid bill's question answered, the checkout closed while it reads and opened again");
    }
    return QStringLiteral("?");
}

// A press of an operation that changes the bill, once the order's payment was reported.
QString gatedKindName(paid_order::BillOperation operation) {
    const auto named = [](const char* name) {
        return QStringLiteral("after the payment: press %1").arg(QLatin1String(name));
    };
    switch (operation) {
    case paid_order::BillOperation::kitchenSend:
        return named("kitchen send");
    case paid_order::BillOperation::requestAccepted:
        return named("accept a guest's request");
    case paid_order::BillOperation::orderCancelled:
        return named("cancel");
    case paid_order::BillOperation::dishesCancelled:
        return named("dish cancellation");
    case paid_order::BillOperation::cancelRecalled:
        return named("cancel request withdrawn");
    case paid_order::BillOperation::customerAttached:
        return named("attach a reservation's customer");
    }
    return QStringLiteral("?");
}

// Every kind a run of the test is to exercise.
QStringList everyKind() {
    QStringList kinds;
    for (Op op : {Op::kitchenSend, Op::newOrder, Op::move, Op::cancel, Op::reservation, Op::bill, Op::dishCancellation,
                  Op::recall})
        kinds << kindName({.kind = StepKind::press, .op = op});
    for (int variant = 0; variant < 3; ++variant)
        kinds << kindName({.kind = StepKind::press, .op = Op::transfer, .variant = variant});
    for (int variant = 0; variant < 2; ++variant)
        kinds << kindName({.kind = StepKind::press, .op = Op::onlineDecision, .variant = variant});
    for (bool yes : {true, false})
        kinds << kindName({.kind = StepKind::answer, .yes = yes}) << kindName({.kind = StepKind::addDish, .yes = yes});
    for (StepKind kind : {StepKind::deliverLate,
                          StepKind::timePasses,
                          StepKind::restart,
                          StepKind::restartInFlight,
                          StepKind::logOutAndIn,
                          StepKind::changeQuantity,
                          StepKind::editNote,
                          StepKind::roundElsewhere,
                          StepKind::guestRequests,
                          StepKind::declinedElsewhere,
                          StepKind::cancelledElsewhere,
                          StepKind::changeServer,
                          StepKind::colleagueVisits,
                          StepKind::attachCustomer,
                          StepKind::reloadBill,
                          StepKind::guestsElsewhere,
                          StepKind::sendAcrossServers,
                          StepKind::readBackAcrossServers,
                          StepKind::lateLands,
                          StepKind::moneyWithChangePending,
                          StepKind::answerWithPageClosed})
        kinds << kindName({.kind = kind});
    for (StepKind kind : {StepKind::roundElsewhere, StepKind::cancelledElsewhere})
        kinds << kindName({.kind = kind, .afterReport = true});
    kinds << kindName({.kind = StepKind::checkoutInput});
    kinds << kDoneKinds;
    for (int variant = 0; variant < 2; ++variant)
        kinds << kindName({.kind = StepKind::postPaid, .variant = variant})
              << kindName({.kind = StepKind::reportPayment, .variant = variant});
    // Every operation that core's paid gate names, pressed once a payment was reported.
    for (paid_order::BillOperation operation : paid_order::kBillOperations)
        kinds << gatedKindName(operation);
    return kinds;
}

// How RapidCheck shows what it drew.
void showValue(StepKind kind, std::ostream& os) {
    os << kindName(Step{.kind = kind}).toStdString();
}
void showValue(Op op, std::ostream& os) {
    os << nameOf(op);
}
void showValue(Trouble trouble, std::ostream& os) {
    os << nameOf(trouble);
}

std::string describe(const Step& step) {
    std::ostringstream text;
    text << "step: " << kindName(step).toStdString();
    if (step.kind == StepKind::press || (step.kind == StepKind::postPaid && step.variant != 0))
        text << " (" << nameOf(step.trouble) << ")";
    if (step.kind == StepKind::answer)
        text << " for pending record " << (step.variant == 1 ? "held by the back end" : std::to_string(step.which))
             << (step.readsFail ? " (reads failing)" : "");
    if (step.kind == StepKind::changeQuantity || step.kind == StepKind::checkoutInput)
        text << " (" << step.variant << ")";
    if (step.kind == StepKind::editNote)
        text << (step.yes ? " (the other dish)" : " (the dish)");
    return text.str();
}

// The first step that a payment may be reported at: a paid order refuses most of what the steps before it press.
constexpr int kFirstReport = 2;

// The next step, drawn by what the world holds now: answers only while a record is pending, log-outs and changes of
// server mostly then, dishes added mostly while a send is pending, presses of the order's changes mostly while one of
// them is, a restart in flight only while a request is held; presses mostly lose their reply or their reads, so that
// records are left pending.
Step drawStep(World& world, int index) {
    const bool pending = world.holdsPending();
    const bool held = world.requestsHeld();
    const bool sending = world.holdsSend();
    // A change the back end holds while its reply was lost: the answer's fresh read is what must find it.
    const bool heldUnknown = pending && world.holdsUnknownArrival();
    // Once a payment is reported, the order's bill is what the steps press on.
    const bool paid = world.paid();
    // A send pending while the selection holds more than it carries (a dish added, a note edited): pressed again, what
    // the pending one carries is sent once; presses then come before answers.
    const bool beyondSend = world.selectionBeyondPendingSend();
    Step step;
    step.kind = *rc::gen::weightedElement<StepKind>({
        {beyondSend ? 60u : 30u, StepKind::press},
        {heldUnknown && !sending ? 40u
         : sending               ? 8u
         : pending               ? 16u
                                 : 0u,
         StepKind::answer},
        {held ? 4u : 1u, StepKind::deliverLate},
        {3, StepKind::timePasses},
        {3, StepKind::restart},
        {held ? 6u : 0u, StepKind::restartInFlight},
        {pending ? 5u : 2u, StepKind::logOutAndIn},
        {sending ? 16u : 4u, StepKind::addDish},
        {3, StepKind::changeQuantity},
        {world.mayEditNote() ? 4u : 0u, StepKind::editNote},
        {paid ? 12u : 2u, StepKind::roundElsewhere},
        {world.requestWaits() ? 1u : 4u, StepKind::guestRequests},
        {world.requestWaits() ? 3u : 0u, StepKind::declinedElsewhere},
        {paid ? 4u : 2u, StepKind::cancelledElsewhere},
        {pending ? 6u : 2u, StepKind::changeServer},
        {pending ? 4u : 1u, StepKind::colleagueVisits},
        {index >= kFirstReport && world.mayReport() ? (world.holdsLate() ? 40u : 12u) : 0u, StepKind::reportPayment},
        {paid ? 3u : 0u, StepKind::attachCustomer},
        {paid ? 6u : 0u, StepKind::reloadBill},
        {world.mayPost() ? (world.addedSinceReport() ? 20u : 6u) : 0u, StepKind::postPaid},
        {paid ? 3u : 1u, StepKind::guestsElsewhere},
        {world.maySendAcrossServers() ? 2u : 0u, StepKind::sendAcrossServers},
        {world.holdsUnknownSend() ? 20u : 0u, StepKind::readBackAcrossServers},
        {world.holdsLate() ? 12u : 0u, StepKind::lateLands},
        {world.billChangePending() ? 8u : 0u, StepKind::moneyWithChangePending},
        {paid ? 14u : 0u, StepKind::checkoutInput},
        {world.billLandedUnknown() ? 40u : 0u, StepKind::answerWithPageClosed},
    });
    step.afterReport = paid;
    const std::size_t orderChange = world.holdsOrderChange() ? 4 : 2;
    switch (step.kind) {
    case StepKind::press: {
        // Only what the screens offer; the person's unfinished intentions more often.
        const auto weight = [&world, paid](Op op, std::size_t base) -> std::size_t {
            const bool gated = gateOf(op, true).has_value();
            return !world.offers(op) ? 0 : paid && gated ? 6 * base : world.intends(op) ? 3 * base : base;
        };
        const std::size_t sendAgain = beyondSend ? 3 : 1;
        step.op = *rc::gen::weightedElement<Op>({{sendAgain * weight(Op::kitchenSend, 6), Op::kitchenSend},
                                                 {weight(Op::newOrder, 2), Op::newOrder},
                                                 {weight(Op::move, orderChange), Op::move},
                                                 {weight(Op::cancel, orderChange), Op::cancel},
                                                 {weight(Op::transfer, 3 * orderChange), Op::transfer},
                                                 {weight(Op::reservation, orderChange), Op::reservation},
                                                 {weight(Op::bill, 2), Op::bill},
                                                 {weight(Op::dishCancellation, 2), Op::dishCancellation},
                                                 {weight(Op::onlineDecision, 4), Op::onlineDecision},
                                                 {weight(Op::recall, 2), Op::recall}});
        step.trouble = *rc::gen::weightedElement<Trouble>({{1, Trouble::none},
                                                           {2, Trouble::lostReply},
                                                           {4, Trouble::failingReads},
                                                           {3, Trouble::lateReply},
                                                           {1, Trouble::reset}});
        step.variant = *rc::gen::inRange(0, 6);
        break;
    }
    case StepKind::answer:
        step.which = *rc::gen::inRange(0, 3);
        // Mostly the record the back end holds, answered as not done, while it is there.
        step.variant = heldUnknown ? *rc::gen::weightedElement<int>({{1, 0}, {2, 1}}) : 0;
        step.yes = *rc::gen::weightedElement<bool>({{step.variant == 1 ? 3u : 1u, false}, {1, true}});
        step.readsFail = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
        break;
    case StepKind::changeQuantity:
        step.variant = *rc::gen::inRange(1, 4);
        break;
    case StepKind::reportPayment:
        step.variant = *rc::gen::weightedElement<int>({{1, 0}, {3, 1}});
        break;
    case StepKind::postPaid:
        step.variant = *rc::gen::inRange(0, 3);
        step.trouble = *rc::gen::weightedElement<Trouble>({{2, Trouble::none},
                                                           {2, Trouble::lostReply},
                                                           {1, Trouble::failingReads},
                                                           {2, Trouble::lateReply},
                                                           {1, Trouble::reset}});
        break;
    case StepKind::addDish:
        // The other dish mostly while a send is pending: the selection then holds more than the send carries.
        step.yes = *rc::gen::weightedElement<bool>({{sending ? 3u : 1u, true}, {1, false}});
        break;
    case StepKind::editNote:
        step.yes = *rc::gen::arbitrary<bool>();
        break;
    case StepKind::checkoutInput:
        step.variant = *rc::gen::inRange(0, 8);
        break;
    default:
        break;
    }
    return step;
}

// Runs the step; whether it acted.
bool run(World& world, const Step& step) {
    switch (step.kind) {
    case StepKind::press:
        return world.press(step.op, step.trouble, step.variant);
    case StepKind::answer:
        return world.answer(step.which, step.yes, step.readsFail, step.variant == 1);
    case StepKind::deliverLate:
        world.deliverLate();
        break;
    case StepKind::timePasses:
        world.timePasses();
        break;
    case StepKind::restart:
    case StepKind::restartInFlight:
        world.restart(step.kind == StepKind::restartInFlight);
        break;
    case StepKind::logOutAndIn:
        world.logOutAndIn();
        break;
    case StepKind::addDish:
        world.addDish(step.yes);
        break;
    case StepKind::changeQuantity:
        return world.changeQuantity(step.variant);
    case StepKind::editNote:
        return world.editNote(step.yes);
    case StepKind::roundElsewhere:
        return world.roundElsewhere();
    case StepKind::guestRequests:
        world.guestRequests();
        break;
    case StepKind::declinedElsewhere:
        return world.declinedElsewhere();
    case StepKind::cancelledElsewhere:
        return world.cancelledElsewhere();
    case StepKind::changeServer:
        world.changeServer();
        break;
    case StepKind::colleagueVisits:
        world.colleagueVisits();
        break;
    case StepKind::reportPayment:
        return world.reportPayment(step.variant == 0);
    case StepKind::attachCustomer:
        return world.attachCustomer();
    case StepKind::reloadBill:
        return world.reloadBill();
    case StepKind::postPaid:
        return world.postPaid(step.trouble, step.variant == 0);
    case StepKind::guestsElsewhere:
        world.guestsElsewhere();
        break;
    case StepKind::sendAcrossServers:
        return world.sendAcrossServers();
    case StepKind::readBackAcrossServers:
        return world.readBackAcrossServers();
    case StepKind::lateLands:
        if (!world.holdsLate())
            return false;
        world.lateLands();
        break;
    case StepKind::moneyWithChangePending:
        return world.moneyWithChangePending();
    case StepKind::checkoutInput:
        return world.checkoutInput(step.variant);
    case StepKind::answerWithPageClosed:
        return world.answerWithPageClosed();
    }
    return true;
}

// The kinds of step that acted in this run, and how often.
std::map<QString, int>& kindsRun() {
    static std::map<QString, int> kinds;
    return kinds;
}

// A number from the environment, or the fallback.
quint64 fromEnvironment(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// The back end's options a sequence runs against. What the model follows: a cancelled line kept at 0 or removed,
// cancelled units lowered or told apart, and dish cancellations applied a while after their reply (landing at a step
// of their own or across the payment's report). Cancellations stay rounds of the history, and kitchen sends, recalls
// and decisions land at once: the model counts the kitchen's units and the decisions from what the back end holds.
restaurant::Options drawOptions() {
    using Options = restaurant::Options;
    Options options = live_restaurant::sessionOptions();
    options.cancelledLine = *rc::gen::element(Options::CancelledLine::removed, Options::CancelledLine::keptAtZero);
    options.cancelledUnits = *rc::gen::element(Options::CancelledUnits::lowered, Options::CancelledUnits::toldApart);
    if (*rc::gen::arbitrary<bool>())
        options.late.changes = {restaurant::Change::cancellation};
    RC_LOG() << "options: cancelled line "
             << (options.cancelledLine == Options::CancelledLine::removed ? "removed" : "kept at 0")
             << ", cancelled units "
             << (options.cancelledUnits == Options::CancelledUnits::lowered ? "lowered" : "told apart")
             << (options.late.changes.isEmpty() ? ", changes at once" : ", cancellations late") << '\n';
    return options;
}

// The most steps a sequence draws before every pending record is settled.
constexpr int kMaxSteps = 40;

} // namespace zanthor::test::random_changes

using namespace zanthor::test::random_changes;

// Random sequences of presses, answers, faults, restarts, log-outs and changes of server against restaurants that
// follow what they receive. Normal runs try a fixed seed and a few sequences; ZANTHOR_RANDOM_TESTS and
// ZANTHOR_RANDOM_SEED (set by scripts/test --stress) try more. A failure prints both, which reproduce it, and the
// shortest sequence found, one "step:" line each.
class RandomChangesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noIntentionIsCarriedOutTwice() {
        rc::detail::TestParams params;
        params.seed = fromEnvironment("ZANTHOR_RANDOM_SEED", 20260305);
        params.maxSuccess = int(fromEnvironment("ZANTHOR_RANDOM_TESTS", 40));
        // RapidCheck prints its configuration: it names the seed in use.
        qputenv("RC_PARAMS", "seed=" + QByteArray::number(params.seed));
        kindsRun().clear();
        const auto result = rc::detail::checkTestable(
            [] {
                World world(drawOptions());
                const int steps = *rc::gen::inRange(1, kMaxSteps + 1);
                for (int i = 0; i < steps; ++i) {
                    const Step step = drawStep(world, i);
                    RC_LOG() << describe(step) << '\n';
                    if (run(world, step)) {
                        // A press of an unfinished intention presses what it asked for.
                        Step ran = step;
                        if (step.kind == StepKind::press)
                            ran.variant = world.variantOf(step.op);
                        ++kindsRun()[kindName(ran)];
                        if ((step.kind == StepKind::press || step.kind == StepKind::attachCustomer) &&
                            world.gatedPress())
                            ++kindsRun()[gatedKindName(*world.gatedPress())];
                    }
                    for (const QString& done : world.takeDone())
                        ++kindsRun()[done];
                }
                world.settleEverything();
            },
            rc::detail::TestMetadata{}, params);
        std::ostringstream shown;
        rc::detail::printResultMessage(result, shown);
        if (!result.is<rc::detail::SuccessResult>()) {
            // In whole where the test's message would be cut: what RapidCheck drew and the assertion that failed.
            std::cerr << shown.str() << std::endl;
            QStringList steps;
            std::istringstream lines(shown.str());
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("step: ", 0) == 0)
                    steps << QString::fromStdString(line);
            QFAIL(qPrintable(QStringLiteral("ZANTHOR_RANDOM_SEED=%1 ZANTHOR_RANDOM_TESTS=%2 reproduce it; the shortest "
                                            "failing sequence has %3 steps:\n%4")
                                 .arg(params.seed)
                                 .arg(params.maxSuccess)
                                 .arg(steps.size())
                                 .arg(steps.join(QLatin1Char('\n')))));
        }
        QStringList never;
        QStringList ran;
        for (const QString& kind : everyKind()) {
            if (!kindsRun().contains(kind))
                never << kind;
            else
                ran << QStringLiteral("%1 %2").arg(kindsRun()[kind]).arg(kind);
        }
        qInfo().noquote() << QStringLiteral("Kinds of step exercised:") << ran.join(QStringLiteral(", "));
        QVERIFY2(never.isEmpty(), qPrintable(QStringLiteral("never exercised: ") + never.join(QStringLiteral(", "))));
    }
};

ZANTHOR_TEST(RandomChangesTest)
#include "tst_random_changes.moc"
