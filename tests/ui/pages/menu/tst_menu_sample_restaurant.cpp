/*
 * Loads the sample menu from the fake back end through the real notifier and follows what the
 * product list model then shows. The notifier's states are passed to the model by a subscription,
 * so each filter change can be checked right after the call. The model's content is compared as
 * one line of text.
 */
#include "support/fake_backend.h"
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "ui/pages/menu/menu_sections_model.h"
#include "ui/session/menu_id_notifier.h"

using namespace zanthor::test;

namespace {

// Writes each section as its id with the ids of its dishes in brackets, such as "1[101,102] 2[]".
// A section whose dishes are filtered out still appears with empty brackets, so the text also
// shows that a filter keeps the sections in place.
QString shownIds(const MenuSectionsModel& model) {
    QStringList sections;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex section = model.index(row, 0);
        QStringList ids;
        for (int child = 0; child < model.rowCount(section); ++child)
            ids.append(model.index(child, 0, section).data(MenuSectionsModel::ProductIdRole).toString());
        sections.append(section.data(MenuSectionsModel::SectionIdRole).toString() + QLatin1Char('[') +
                        ids.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    return sections.join(QLatin1Char(' '));
}

} // namespace

// The sample restaurant's menu, loaded from the fake back end, in the product list.
class MenuSampleRestaurantTest : public QObject {
    Q_OBJECT

    RepositoryFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.initTestCase(); }
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    void loadsIntoTheListWithItsFilters() {
        ProviderContainer container(fx.overrides());
        // Held to the end of the test, so the provider has a listener for as long as the notifier
        // read from it is in use.
        const auto holder = container.listen(menuIdProvider, [](const auto&) {});
        const auto notifier = container.read(menuIdProvider);
        MenuSectionsModel model;
        const auto following = notifier->listen([&model](const MenuIdState& state) { model.applyState(state); });

        const auto loaded = settle(notifier->init());
        QVERIFY(loaded.done);
        QCOMPARE(notifier->state().pageState, MenuIdPageState::normal);
        QCOMPARE(notifier->state().categoryIdView, std::optional<qint64>(1));
        QCOMPARE(notifier->getTags().size(), 2);
        const auto& requests = fx.backend().requests();
        const auto search = std::find_if(requests.cbegin(), requests.cend(), [](const RecordedRequest& request) {
            return request.path == QLatin1String("/v1/make-menu-search");
        });
        QVERIFY(search != requests.cend());
        QCOMPARE(search->rawQuery, QStringLiteral("category="));
        QCOMPARE(shownIds(model), QStringLiteral("1[101,102,103] 2[201,202] 3[301,302] more[]"));

        notifier->changeSearch(QStringLiteral("pho"));
        QCOMPARE(shownIds(model), QStringLiteral("1[101,102] 2[] 3[] more[]"));
        // The tag replaces the search instead of narrowing it: 202 appears although "pho" had
        // hidden it, and 101 and 102 go.
        notifier->changeTagSelect(notifier->getTags().first());
        QCOMPARE(shownIds(model), QStringLiteral("1[] 2[202] 3[] more[]"));
        notifier->changeOnlyDishOrderCurrent();
        // With the filter on the current order switched on and no ordered lines, no dish is left
        // in any section.
        model.setOrderedLines(QList<ProductCheckoutModel>{});
        QCOMPARE(shownIds(model), QStringLiteral("1[] 2[] 3[] more[]"));
    }
};

ZANTHOR_TEST(MenuSampleRestaurantTest)
#include "tst_menu_sample_restaurant.moc"
