/*
 * Checks that a text kept as a reference to a catalogue message changes with the language, while a
 * plain string stays put. One test asks LocalText directly; the other is driven by rows of three
 * functions that build a widget, read the text it shows and compute the text it should show. Both
 * read once in Vietnamese, load English and read the same object again. The loaded language is
 * shared through S::current(), so every row has to start from Vietnamese.
 */
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/l10n/local_text.h"
#include "base/state/provider_container.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/loading_widgets.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QAbstractButton>

#include <functional>
#include <memory>

using KeptTextWidget = std::function<QWidget*(ProviderContainer&)>;
using KeptTextShown = std::function<QString(QWidget*)>;
using KeptTextExpected = std::function<QString()>;
// QTest columns and QFETCH carry values through the meta-type system, so the function types are
// declared to it here, outside any namespace.
Q_DECLARE_METATYPE(KeptTextWidget)
Q_DECLARE_METATYPE(KeptTextShown)
Q_DECLARE_METATYPE(KeptTextExpected)

namespace {

void loadLanguage(const QString& code) {
    S::load(Locale{code, std::nullopt, std::nullopt});
}

} // namespace

// A text that a widget keeps follows a language switch when it is a message of the catalogue, and stays as it
// is when it is not one (a server's message, data).
class KeptTextsTest : public QObject {
    Q_OBJECT
private:
    // Only the error page row uses the container. As a member it outlives the widgets, which are
    // destroyed at the end of each test run.
    ProviderContainer m_container;

private Q_SLOTS:
    // Runs before every row. The matching cleanup also runs after a failed check, which leaves the
    // test function early, so English never leaks into a later row.
    void init() { loadLanguage(QStringLiteral("vi")); }
    void cleanup() { loadLanguage(QStringLiteral("vi")); }

    void localText_data() {
        QTest::addColumn<bool>("fromCatalogue");
        QTest::newRow("a message of the catalogue") << true;
        QTest::newRow("a text of the server") << false;
    }
    void localText() {
        QFETCH(bool, fromCatalogue);
        // The member pointer names a message to look up at each reading; the literal has nothing
        // to look up.
        const LocalText kept = fromCatalogue ? LocalText(&S::no_data) : LocalText(QStringLiteral("Máy chủ bận"));
        const QString vietnamese = kept.text();
        loadLanguage(QStringLiteral("en"));
        QCOMPARE(kept.text(), fromCatalogue ? S::current().no_data() : vietnamese);
        // Guards the comparison above: the catalogue row would also pass there if the switch had
        // changed nothing, so its text must really differ, and the server's text must not.
        QCOMPARE(kept.text() != vietnamese, fromCatalogue);
    }

    // Each widget keeps its text across a switch and shows it anew in the new language.
    void widgetsShowTheirKeptTextsAnew_data() {
        using Shown = KeptTextShown;
        using Made = KeptTextWidget;
        QTest::addColumn<Made>("make");
        QTest::addColumn<Shown>("shown");
        // The expected text is a function, not a string, because it has to be evaluated again
        // after the switch.
        QTest::addColumn<KeptTextExpected>("expected");
        QTest::newRow("empty list") << Made([](ProviderContainer&) { return new EmptyWidget({.text = &S::no_data}); })
                                    << Shown([](QWidget* widget) { return static_cast<EmptyWidget*>(widget)->text(); })
                                    << KeptTextExpected([] { return S::current().no_data(); });
        QTest::newRow("loading") << Made([](ProviderContainer&) {
            return new AppLoadingSimpleWidget(&S::loading_list);
        }) << Shown([](QWidget* widget) { return static_cast<AppLoadingSimpleWidget*>(widget)->text(); })
                                 << KeptTextExpected([] { return S::current().loading_list(); });
        QTest::newRow("error page") << Made([](ProviderContainer& container) {
            return new AppErrorWidget({.message = &S::error_category_not_set}, container);
        }) << Shown([](QWidget* widget) { return static_cast<AppErrorWidget*>(widget)->message(); })
                                    << KeptTextExpected([] { return S::current().error_category_not_set(); });
        // The message of this widget is a server's string, so only the retry button, found by its
        // object name, has a catalogue text to follow.
        QTest::newRow("compact error's button") << Made([](ProviderContainer&) {
            return new AppErrorSimpleWidget([] {}, QStringLiteral("Máy chủ bận"), &S::reload);
        }) << Shown([](QWidget* widget) {
            return widget->findChild<QAbstractButton*>(QStringLiteral("appErrorSimpleRetry"))->text();
        }) << KeptTextExpected([] { return S::current().reload(); });
    }
    void widgetsShowTheirKeptTextsAnew() {
        using Shown = KeptTextShown;
        using Made = KeptTextWidget;
        QFETCH(Made, make);
        QFETCH(Shown, shown);
        QFETCH(KeptTextExpected, expected);
        // The widget has no parent, so the pointer owns it. It is never shown: the texts are read
        // from the widget itself.
        const std::unique_ptr<QWidget> widget(make(m_container));
        QCOMPARE(shown(widget.get()), expected());
        const QString vietnamese = shown(widget.get());
        loadLanguage(QStringLiteral("en"));
        QCOMPARE(shown(widget.get()), expected());
        // Without this a message that reads the same in both languages would prove nothing.
        QVERIFY(shown(widget.get()) != vietnamese);
    }
};

ZANTHOR_GUI_TEST(KeptTextsTest)
#include "tst_kept_texts.moc"
