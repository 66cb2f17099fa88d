/*
 * Drives the payment rating survey through a real window against a fake backend and checks what
 * the user sees and what is posted. start() stores a login with the questions to ask, routes the
 * rating path and shows the window; open() then launches the survey as a coroutine that raises
 * m_closed once it finishes. Helpers click stars, type notes and press buttons by object name, and
 * the tests compare the top dialog, the lit stars and the recorded requests. start() must come
 * before open(), and the box helpers work only after openWithQuestions() has set m_dialog.
 */
#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "base/records/json.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/payment_rating/payment_rating_box_widget.h"
#include "ui/pages/payment_rating/payment_rating_notifier.h"
#include "ui/pages/payment_rating/payment_rating_page.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

using zanthor::test::FakeReply;
using zanthor::test::RepositoryFixture;
using zanthor::test::TemporarySettings;
using zanthor::test::WindowFixture;

const QString kRatingPath = QStringLiteral("/v1/customer-rating-store");
constexpr qint64 kOrderId = 88;

// The English text is the name plus " (en)", so a test can tell from the label alone which
// language the box picked. Star and note are left at their defaults, which makes a fresh
// question() the expected value for one nobody answered.
CustomerRating question(qint64 key, const QString& name, qint64 maxStar, QList<CustomerRatingHint> hints = {}) {
    CustomerRating rating;
    rating.key = key;
    rating.name = name;
    rating.language = JsonMap(Json{{"vi", name.toStdString()}, {"en", (name + QStringLiteral(" (en)")).toStdString()}});
    rating.maxStar = maxStar;
    rating.hints = std::move(hints);
    return rating;
}

// Food with a hint for 4 stars, service without hints, and a free comment without stars.
QList<CustomerRating> survey() {
    // Keys run 1 to 3 in list order; hintFollowsStars relies on this when it looks up a name at
    // key - 1. The first question's hints are listed for 4 before 1 and leave out 2, 3 and 5, so a
    // hint has to be found by its star count and not by its position. A maxStar of 0 makes a
    // question that takes only a note.
    return {question(1, QStringLiteral("Chất lượng món ăn"), 5,
                     {{4, QStringLiteral("Món nào bạn thích nhất?")}, {1, QStringLiteral("Món nào chưa ngon?")}}),
            question(2, QStringLiteral("Thái độ phục vụ"), 5), question(3, QStringLiteral("Góp ý thêm"), 0)};
}

} // namespace

class PaymentRatingTest : public QObject {
    Q_OBJECT

private:
    // std::nullopt means nobody is logged in, while an empty list means a login that brings no
    // questions. The language is given both to the provider the window reads and to S, so texts a
    // test takes from S::current() after this call match those on screen.
    void start(std::optional<QList<CustomerRating>> questions, const QString& language = QStringLiteral("vi")) {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_repos.init();
        if (questions) {
            LoginResponse login = zanthor::test::sampleLogin(m_repos.backend());
            login.questionRatings = *questions;
            m_repos.storeLogin(login);
        } else {
            m_repos.storeLogin(std::nullopt);
        }
        // The default reply accepts the review. A test that needs a refusal routes the same path
        // again after start().
        m_repos.backend().route("POST", kRatingPath, FakeReply::json("{\"status\":200,\"message\":\"ok\"}"));
        auto overrides = m_repos.overrides();
        for (auto& one : zanthor::test::vietnameseDeviceOverrides())
            overrides.push_back(std::move(one));
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        m_window = std::make_unique<WindowFixture>(overrides);
        m_window->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        S::load(Locale{language, std::nullopt, std::nullopt});
    }

    // Opens the survey for order 88 and waits for its questions.
    void open() {
        m_closed = false;
        // The lambda captures nothing and gets both pointers as parameters, which are kept in the
        // coroutine's frame. The lambda itself is gone when open() returns, while the coroutine is
        // still waiting for the survey, so captures would dangle.
        auto run = [](Navigator* navigator, bool* closed) -> QCoro::Task<> {
            OrderModel order;
            order.id = kOrderId;
            auto showing = showPaymentRating(navigator, order);
            co_await std::move(showing);
            *closed = true;
        };
        m_task = run(m_window->navigator(), &m_closed);
    }
    void openWithQuestions() {
        open();
        QTRY_COMPARE(topDialogName(), QStringLiteral("paymentRatingDialog"));
        // Remembered here because a confirmation or message later becomes the top dialog; the star
        // and note helpers must keep reaching the survey beneath it.
        m_dialog = m_window->topDialog();
        QTRY_COMPARE(boxes().size(), int(survey().size()));
        for (auto* each : boxes())
            QTRY_VERIFY(each->isVisible());
    }

    // Gives an empty string when no dialog is open, so QTRY_COMPARE can poll it while one dialog
    // closes and the next has yet to appear.
    QString topDialogName() const { return m_window->topDialog() ? m_window->topDialog()->objectName() : QString(); }
    QList<PaymentRatingBoxWidget*> boxes() const {
        return m_dialog ? m_dialog->findChildren<PaymentRatingBoxWidget*>() : QList<PaymentRatingBoxWidget*>();
    }
    // Returns nullptr for a key without a box. The helpers below use the result directly, so call
    // them only with a key from survey() and while the survey is open.
    PaymentRatingBoxWidget* box(qint64 key) const {
        for (auto* each : boxes()) {
            if (each->property("key").toLongLong() == key)
                return each;
        }
        return nullptr;
    }
    QList<QToolButton*> stars(qint64 key) const {
        QList<QToolButton*> all = box(key)->findChildren<QToolButton*>(QStringLiteral("ratingStar"));
        // Sorted by star number, so that index count - 1 is the star to press for a rating of
        // count, whatever order the widgets were created in.
        std::sort(all.begin(), all.end(), [](QToolButton* a, QToolButton* b) {
            return a->property("star").toLongLong() < b->property("star").toLongLong();
        });
        return all;
    }
    // Choosing n stars is expected to light the first n, so the count of lit stars equals the
    // rating: a click on star 4 gives 4, and no choice gives 0.
    int litStars(qint64 key) const {
        int lit = 0;
        for (QToolButton* star : stars(key))
            lit += star->property("lit").toBool() ? 1 : 0;
        return lit;
    }
    QString hint(qint64 key) const { return box(key)->noteField()->textEdit()->placeholderText(); }
    // count runs from 1 to the question's maxStar; 3 clicks the star at index 2. Zero has no star
    // to click, so callers skip the call for it.
    void chooseStars(qint64 key, int count) { QTest::mouseClick(stars(key).at(count - 1), Qt::LeftButton); }
    void typeNote(qint64 key, const QString& note) {
        QPlainTextEdit* edit = box(key)->noteField()->textEdit();
        edit->setFocus();
        // As the keyboard types it, letters with diacritics included.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, note);
        // The whole note travels as the text of a single key press. sendEvent delivers it before
        // returning and does not take ownership, so the event can live on the stack and the note
        // is in the field when the helper ends.
        QCoreApplication::sendEvent(edit, &press);
    }
    // Searches the survey itself and not the top dialog. A failed check leaves only this helper,
    // not the test that called it.
    void clickInDialog(const QString& name) {
        auto* button = m_dialog->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Submits the answers and agrees in the confirmation.
    void submit() {
        // The confirmation appears even when nothing has been answered; the check for an empty
        // review comes after agreeing. The title is compared because the thanks after a sent
        // review use the same dialog name.
        clickInDialog(QStringLiteral("ratingSubmit"));
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text(),
                 S::current().submit_a_review());
        QCOMPARE(m_window->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton"))->text(),
                 S::current().come_back());
        m_window->click(QStringLiteral("confirmActionButton"));
    }

    std::unique_ptr<TemporarySettings> m_settings;
    RepositoryFixture m_repos;
    std::unique_ptr<WindowFixture> m_window;
    // Becomes null when the dialog is destroyed, and boxes() then returns an empty list instead of
    // reaching into a dead widget.
    QPointer<QDialog> m_dialog;
    // Keeps the running survey between open() and cleanup(), since the test goes on clicking while
    // the coroutine waits.
    QCoro::Task<> m_task;
    bool m_closed = false;

private slots:
    // Runs after every test and data row, failed ones included, so the survey may still be open
    // here. The window goes first, while the repositories and settings it was started with still
    // exist; the empty task then drops what is left of the survey before the next row.
    void cleanup() {
        m_window.reset();
        m_task = QCoro::Task<>();
        m_repos.cleanup();
        m_settings.reset();
    }

    void withoutQuestionsClosesByItself_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("no stored login") << false;
        QTest::newRow("login without questions") << true;
    }
    void withoutQuestionsClosesByItself() {
        QFETCH(bool, loggedIn);
        // An empty list and no list take different branches in start(), yet both must end the
        // survey without a dialog or a request.
        start(loggedIn ? std::optional(QList<CustomerRating>{}) : std::nullopt);
        open();
        QTRY_VERIFY(m_closed);
        QVERIFY(!m_window->topDialog());
        QVERIFY(m_repos.backend().requestsTo(kRatingPath).isEmpty());
    }

    // The note's hint follows the chosen stars; a question without stars has no star bar.
    void hintFollowsStars_data() {
        QTest::addColumn<qint64>("key");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("expected");
        // "@note" and "@hint" stand for the catalogue's two hints, read once the language is loaded.
        QTest::newRow("none chosen") << qint64(1) << 0 << QStringLiteral("@note");
        // Hints carry a single text without translations, so the Vietnamese one is expected
        // although this test runs in English.
        QTest::newRow("4 stars with a hint") << qint64(1) << 4 << QStringLiteral("Món nào bạn thích nhất?");
        QTest::newRow("1 star with a hint") << qint64(1) << 1 << QStringLiteral("Món nào chưa ngon?");
        QTest::newRow("3 stars without a hint") << qint64(1) << 3 << QStringLiteral("@note");
        QTest::newRow("question without hints") << qint64(2) << 5 << QStringLiteral("@note");
        QTest::newRow("question without stars") << qint64(3) << 0 << QStringLiteral("@hint");
    }
    void hintFollowsStars() {
        QFETCH(qint64, key);
        QFETCH(int, chosen);
        QFETCH(QString, expected);
        start(survey(), QStringLiteral("en"));
        if (expected == QLatin1String("@note"))
            expected = S::current().customer_reviews_note();
        else if (expected == QLatin1String("@hint"))
            expected = S::current().customer_reviews_hint();
        // The placeholders had to be resolved before this, but after start(): the data function
        // runs before the row's language is loaded.
        openWithQuestions();
        QCOMPARE(stars(key).size(), key == 3 ? 0 : 5);
        if (chosen > 0)
            chooseStars(key, chosen);
        QCOMPARE(litStars(key), chosen);
        QCOMPARE(hint(key), expected);
        QCOMPARE(box(key)->findChild<QLabel*>(QStringLiteral("ratingQuestionName"))->text(),
                 survey().at(int(key) - 1).name + QStringLiteral(" (en)"));
    }

    // Only answered questions are sent: stars, or a note once its blanks are trimmed.
    void submitSendsAnsweredQuestions() {
        start(survey());
        openWithQuestions();
        // Question 1 gets stars only, question 3 a note with blanks around it, and question 2
        // nothing but blanks. The request must therefore hold two entries, keys 1 and 3, the
        // latter with the trimmed note and a star of 0.
        chooseStars(1, 3);
        typeNote(3, QStringLiteral("  Nhạc hơi to "));
        typeNote(2, QStringLiteral("   "));
        m_window->saveShot(QStringLiteral("payment_rating_vi"));
        submit();
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text(),
                 S::current().thank_for_rating());
        // The thanks offer no way back, as the review has already been sent.
        QVERIFY(!m_window->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton")));
        const auto requests = m_repos.backend().requestsTo(kRatingPath);
        QCOMPARE(requests.size(), 1);
        const Json body = parseJson(QString::fromUtf8(requests.constFirst().body));
        QCOMPARE(body["order_id"].get<qint64>(), kOrderId);
        QCOMPARE(body["customer_rating"].size(), std::size_t(2));
        QCOMPARE(body["customer_rating"][0]["key"].get<qint64>(), qint64(1));
        QCOMPARE(body["customer_rating"][0]["star"].get<qint64>(), qint64(3));
        QCOMPARE(body["customer_rating"][0]["max_star"].get<qint64>(), qint64(5));
        QCOMPARE(body["customer_rating"][1]["key"].get<qint64>(), qint64(3));
        QCOMPARE(QString::fromStdString(body["customer_rating"][1]["note"].get<std::string>()),
                 QStringLiteral("Nhạc hơi to"));
        QCOMPARE(body["customer_rating"][1]["star"].get<qint64>(), qint64(0));

        // Sending does not end the survey by itself; it finishes once the thanks are acknowledged.
        QVERIFY(!m_closed);
        m_window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_closed);
        QVERIFY(!m_window->topDialog());
    }

    // A refused submission tells why and keeps the survey with its answers for another try.
    void refusedSubmissionKeepsTheSurvey_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("sent");
        // The status of 200 plays no part in this row: an empty review is stopped before any
        // request, hence 0 sent.
        QTest::newRow("nothing answered") << false << 200 << QStringLiteral("@empty") << 0;
        QTest::newRow("server refuses") << true << 422 << QStringLiteral("Đơn hàng đã được đánh giá") << 1;
    }
    void refusedSubmissionKeepsTheSurvey() {
        QFETCH(bool, answer);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(int, sent);
        start(survey());
        if (expected == QLatin1String("@empty"))
            expected = S::current().review_is_empty();
        // Replaces the accepting reply from start(). The server's message is the expected text
        // itself, so finding it in the dialog shows that the server's reason reaches the user.
        m_repos.backend().route("POST", kRatingPath,
                                FakeReply::json(QStringLiteral("{\"message\":\"%1\"}").arg(expected).toUtf8(), status));
        openWithQuestions();
        if (answer)
            chooseStars(2, 5);
        submit();
        QTRY_COMPARE(topDialogName(), QStringLiteral("messageDialog"));
        QVERIFY(m_window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text().contains(expected));
        QCOMPARE(m_repos.backend().requestsTo(kRatingPath).size(), sent);
        m_window->click(QStringLiteral("messageDialogButton"));
        QTRY_COMPARE(topDialogName(), QStringLiteral("paymentRatingDialog"));
        QVERIFY(!m_closed);
        QCOMPARE(litStars(2), answer ? 5 : 0);

        // Another try goes through once the server agrees.
        m_repos.backend().route("POST", kRatingPath, FakeReply::json("{\"status\":200}"));
        // Adds a second answer to what the survey kept. After a refusal, question 2 still has its
        // 5 stars, so two entries are sent; in the row that began empty there is just this one.
        chooseStars(1, 2);
        submit();
        // Polls the title rather than the dialog name, which the submit question shares with the
        // thanks. The label is looked up anew each time and may be missing between two dialogs.
        QTRY_COMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))
                         ? m_window->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text()
                         : QString(),
                     S::current().thank_for_rating());
        // The last request is the one to read, because the refused one is still recorded before
        // it.
        const Json body = parseJson(QString::fromUtf8(m_repos.backend().requestsTo(kRatingPath).constLast().body));
        QCOMPARE(body["customer_rating"].size(), std::size_t(answer ? 2 : 1));
    }

    // Only "Skip review" or a sent review ends the survey; neither the back key nor a tap outside does.
    void skipNeedsConfirmation() {
        start(survey(), QStringLiteral("en"));
        openWithQuestions();
        m_window->saveShot(QStringLiteral("payment_rating_en"));
        QTest::keyClick(m_dialog, Qt::Key_Escape);
        m_window->tapOutside();
        // Lets a close that was merely queued take effect first. The name is already the expected
        // one, so a polling check would pass at once and prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(topDialogName(), QStringLiteral("paymentRatingDialog"));

        // Skipping is tried twice: the first time the question is declined and the survey must
        // remain, the second time it is confirmed and the survey ends without a request.
        clickInDialog(QStringLiteral("ratingSkip"));
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text(),
                 S::current().skip_review_confirm());
        m_window->click(QStringLiteral("confirmCancelButton"));
        QTRY_COMPARE(topDialogName(), QStringLiteral("paymentRatingDialog"));
        QVERIFY(!m_closed);

        clickInDialog(QStringLiteral("ratingSkip"));
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
        m_window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_closed);
        QVERIFY(m_repos.backend().requestsTo(kRatingPath).isEmpty());
    }

    // Enter on the question of submitting or skipping the survey answers with "come back": nothing is sent.
    void enterKeepsTheSurvey_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("submit") << QStringLiteral("ratingSubmit");
        QTest::newRow("skip") << QStringLiteral("ratingSkip");
    }
    void enterKeepsTheSurvey() {
        QFETCH(QString, button);
        start(survey());
        openWithQuestions();
        // Gives the survey something to send. Without an answer, the missing request at the end
        // would not show whether Enter had declined or agreed.
        chooseStars(1, 5);
        clickInDialog(button);
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
        // The key press below names no widget and goes to whatever has the focus, so the
        // confirmation's window must have it first. The cast there selects the QWidget overload,
        // since a bare nullptr would fit the QWindow one as well.
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window->topDialog()->windowHandle());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_COMPARE(topDialogName(), QStringLiteral("paymentRatingDialog"));
        QVERIFY(!m_closed);
        QVERIFY(m_repos.backend().requestsTo(kRatingPath).isEmpty());
    }

    // The answer goes to the first question with the key, in its place; the rest stays.
    void changeDataCustomerRating() {
        // Two questions share key 2 to show which of them takes the answer. The notifier is used
        // directly, without opening the survey.
        start(QList<CustomerRating>{question(1, QStringLiteral("A"), 5), question(2, QStringLiteral("B"), 5),
                                    question(2, QStringLiteral("B again"), 5)});
        PaymentRatingNotifier notifier(nullptr);
        QCOMPARE(notifier.initialize().size(), 3);
        // The star and the note arrive in separate calls, and neither may erase the other:
        // question "B" ends with 4 stars and the note. Key 9 matches no question, so that call
        // must change nothing and add no entry.
        notifier.changeDataCustomerRating(2, std::nullopt, 4);
        notifier.changeDataCustomerRating(2, QStringLiteral("Tốt"));
        notifier.changeDataCustomerRating(9, QStringLiteral("không có"), 1);
        const QList<CustomerRating> ratings = notifier.state().customerRatings;
        QCOMPARE(ratings.size(), 3);
        QCOMPARE(ratings[1].name, QStringLiteral("B"));
        QCOMPARE(ratings[1].star, qint64(4));
        QCOMPARE(ratings[1].note, QStringLiteral("Tốt"));
        // Compared as whole records, so a change to any compared field of the untouched questions
        // would show, not just one to star or note.
        QCOMPARE(ratings[2], question(2, QStringLiteral("B again"), 5));
        QCOMPARE(ratings[0], question(1, QStringLiteral("A"), 5));
        QCOMPARE(notifier.state().event, PaymentRatingEvent::normal);
    }
};

ZANTHOR_GUI_TEST(PaymentRatingTest)
#include "tst_payment_rating.moc"
