/*
 * Tests scrolling to a section by its id and finding which section is at the top. A
 * ScrollController holds the offset, a ScrollToId turns ids into offsets and back, and an
 * InteractiveScrollViewer registers its sections with the ScrollToId and builds their widgets.
 * Most tests call show() with sections of known height, move the offset, then compare it with
 * positions worked out by hand. The viewer points to the ScrollToId and that to the controller, so
 * the order in which they are created and destroyed matters.
 */
#include "support/screenshot.h"
#include "support/test_registry.h"

#include "app/app_theme.h"
#include "ui/kit/interactive_scroll_viewer.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A section of a fixed height; counts the views built.
ScrollContent section(const QString& id, int height, int* built = nullptr) {
    // The parts are the id, a function that makes a new label, and one that gives the height. With
    // the last, the viewer can place the section without building it.
    return {id,
            [id, height, built] {
                if (built)
                    ++*built;
                auto* label = new QLabel(id);
                label->setObjectName(id);
                label->setMinimumHeight(height);
                return label;
            },
            [height](int) {
                return height;
            }};
}

// Sections a (100), b (0), c (200), d (300), e (50): 650 high in all.
QList<ScrollContent> fiveSections() {
    // The sections start at 0, 100, 100, 300 and 600. In a viewer 300 high the offset can reach
    // 650 - 300 = 350.
    return {section(QStringLiteral("a"), 100), section(QStringLiteral("b"), 0), section(QStringLiteral("c"), 200),
            section(QStringLiteral("d"), 300), section(QStringLiteral("e"), 50)};
}

// A page that keeps its scroll objects as members, as the menu does: they are gone before its child viewer.
class OwnerPage : public QWidget {
public:
    explicit OwnerPage(QList<ScrollContent> contents)
        : viewer(new InteractiveScrollViewer(&scrollToId, std::move(contents), this)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(viewer);
    }

    // Members are initialised in this order, so the controller exists before scrollToId takes its
    // address, and both exist before the viewer is built.
    ScrollController controller;
    ScrollToId scrollToId{&controller};
    InteractiveScrollViewer* viewer;
};

} // namespace

class TestScrollToId : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void idPosition_data();
    void idPosition();
    void jumpTo_data();
    void jumpTo();
    void animateToReachesTheClampedTarget();
    void duplicateIdsAreRefused();
    void newContentsGetNewKeysAndViews();
    void sectionsWithoutExtentAreMeasured();
    void largeListBuildsOnlyWhatIsNear();
    void notAttached();
    void ownerWithScrollMembersIsDeleted();

private:
    // A viewer 300 high over the sections (scroll range 0 to 350 for the five sections).
    void show(QList<ScrollContent> contents);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ScrollController> m_controller;
    std::unique_ptr<ScrollToId> m_scrollToId;
    // Owned by m_window, and set back to null when the window goes.
    InteractiveScrollViewer* m_viewer = nullptr;
};

void TestScrollToId::initTestCase() {
    AppTheme::apply(*qApp);
}

// New objects for each data row keep an offset or mark depth from carrying over to the next.
void TestScrollToId::init() {
    m_controller = std::make_unique<ScrollController>();
    m_scrollToId = std::make_unique<ScrollToId>(m_controller.get());
}

void TestScrollToId::cleanup() {
    // Deleting the window deletes the viewer while the ScrollToId and the controller it uses still
    // exist; those two then go in the same dependent-first order.
    m_window.reset();
    m_viewer = nullptr;
    m_scrollToId.reset();
    m_controller.reset();
}

// Needs the objects made by init(). Without margins the viewer gets the full 300 pixels of the
// window, on which the expected offsets rest. Waiting for exposure lets the layout settle before a
// test reads or moves the offset.
void TestScrollToId::show(QList<ScrollContent> contents) {
    m_window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(m_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    m_viewer = new InteractiveScrollViewer(m_scrollToId.get(), std::move(contents), m_window.get());
    column->addWidget(m_viewer);
    m_window->resize(240, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The expected values follow one rule: the first section whose end lies beyond offset plus depth.
// At offset 60 and depth 30, a ends at 100, beyond 90, and is chosen. At 70 the sum is exactly
// 100, so a is passed, b ends there too, and c is the answer.
void TestScrollToId::idPosition_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("depth");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("top") << 0 << 0.0 << std::optional<QString>(QStringLiteral("a"));
    QTest::newRow("inside the first") << 99 << 0.0 << std::optional<QString>(QStringLiteral("a"));
    QTest::newRow("end of the first, empty second skipped")
        << 100 << 0.0 << std::optional<QString>(QStringLiteral("c"));
    QTest::newRow("exactly at the end of c") << 300 << 0.0 << std::optional<QString>(QStringLiteral("d"));
    QTest::newRow("furthest offset") << 350 << 0.0 << std::optional<QString>(QStringLiteral("d"));
    QTest::newRow("more of the first than the depth") << 60 << 30.0 << std::optional<QString>(QStringLiteral("a"));
    QTest::newRow("a sliver of the first") << 80 << 30.0 << std::optional<QString>(QStringLiteral("c"));
    QTest::newRow("the depth of the first") << 70 << 30.0 << std::optional<QString>(QStringLiteral("c"));
}

void TestScrollToId::idPosition() {
    QFETCH(int, offset);
    QFETCH(double, depth);
    QFETCH(std::optional<QString>, expected);
    // Set before the viewer exists; the depth must still hold once it is attached.
    m_scrollToId->setMarkDepth(depth);
    show(fiveSections());
    QCOMPARE(m_controller->maxScrollExtent(), 350.0);
    m_controller->jumpTo(offset);
    // Shows that the jump was not clamped, so a wrong id below can be blamed on idPosition().
    QCOMPARE(m_controller->offset(), double(offset));
    QCOMPARE(m_scrollToId->idPosition(), expected);
}

// The target is the start of the section, limited to 350. d starts at 300 and is reached exactly;
// e starts at 600 and stops at 350. An unknown id leaves the offset where it was.
void TestScrollToId::jumpTo_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 120 << QStringLiteral("a") << 0;
    QTest::newRow("empty section") << 0 << QStringLiteral("b") << 100;
    QTest::newRow("middle") << 0 << QStringLiteral("c") << 100;
    QTest::newRow("clamped to the end") << 0 << QStringLiteral("d") << 300;
    QTest::newRow("last, clamped") << 0 << QStringLiteral("e") << 350;
    QTest::newRow("unknown id") << 42 << QStringLiteral("zzz") << 42;
}

void TestScrollToId::jumpTo() {
    QFETCH(int, start);
    QFETCH(QString, id);
    QFETCH(int, expected);
    show(fiveSections());
    m_controller->jumpTo(start);
    // Created after the jump to the start, so it records just the move made by id. No signal may
    // come when the offset stays the same.
    QSignalSpy moved(m_controller.get(), &ScrollController::offsetChanged);
    m_scrollToId->jumpTo(id);
    QCOMPARE(m_controller->offset(), double(expected));
    QCOMPARE(moved.isEmpty(), expected == start);
    if (id == QStringLiteral("c")) {
        QWidget* view = m_viewer->sectionWidget(id);
        QVERIFY(view);
        // c starts at 100 and the offset is now 100, so its widget sits at the top of the
        // viewport, as wide as the viewport and 200 high.
        QCOMPARE(view->geometry(), QRect(0, 0, m_viewer->viewport()->width(), 200));
    }
}

void TestScrollToId::animateToReachesTheClampedTarget() {
    show(fiveSections());
    m_scrollToId->animateTo(QStringLiteral("e"));
    // The animation runs in the event loop, so the offset is polled. The second animation begins
    // from the end and so also tests scrolling back.
    QTRY_COMPARE(m_controller->offset(), 350.0);
    m_scrollToId->animateTo(QStringLiteral("c"));
    QTRY_COMPARE(m_controller->offset(), 100.0);
    QCOMPARE(m_scrollToId->idPosition(), std::optional<QString>(QStringLiteral("c")));
}

void TestScrollToId::duplicateIdsAreRefused() {
    // Six sections, with c in them twice.
    QList<ScrollContent> twice = fiveSections();
    twice << section(QStringLiteral("c"), 10);
    try {
        // The refusal must come from the constructor. The same ScrollToId is used again below, so
        // the failed attempt must leave it fit for another viewer.
        InteractiveScrollViewer viewer(m_scrollToId.get(), twice);
        QFAIL("the viewer accepted two sections with one id");
    } catch (const std::invalid_argument& failure) {
        QCOMPARE(QString::fromUtf8(failure.what()), QStringLiteral("Do not use the same id"));
    }

    show(fiveSections());
    // A refused list must change nothing: the five earlier sections stay registered and c is still
    // found at 100.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, m_viewer->setContents(twice));
    QCOMPARE(m_scrollToId->scrollContentsList().size(), 5);
    m_scrollToId->jumpTo(QStringLiteral("c"));
    QCOMPARE(m_controller->offset(), 100.0);
}

void TestScrollToId::newContentsGetNewKeysAndViews() {
    show(fiveSections());
    QList<quint64> keys;
    for (const auto& entry : m_scrollToId->scrollContentsList())
        keys << entry.key;
    // Watches the old widget, as a plain pointer could not tell that it was deleted.
    QPointer<QWidget> oldView = m_viewer->sectionWidget(QStringLiteral("a"));
    QVERIFY(oldView);

    // The ids and heights are the same as before, yet keys and widgets must be new, so nothing
    // kept under an old key can be taken for the new contents.
    m_viewer->setContents(fiveSections());
    QCOMPARE(m_scrollToId->scrollContentsList().size(), 5);
    for (int index = 0; index < keys.size(); ++index) {
        QVERIFY(m_scrollToId->scrollContentsList()[index].key != keys[index]);
        QCOMPARE(m_viewer->extentOf(keys[index]), std::nullopt);
    }
    // No events are processed since setContents(), so the old view must be deleted within that
    // call.
    QVERIFY(oldView.isNull());
    QVERIFY(m_viewer->sectionWidget(QStringLiteral("a")));
}

void TestScrollToId::sectionsWithoutExtentAreMeasured() {
    // Leaves out the height function, so the viewer has to take the height from the widget itself.
    auto label = [](const QString& id, int height) -> ScrollContent {
        return {id, [id, height] {
                    auto* view = new QLabel(id);
                    view->setFixedHeight(height);
                    return view;
                }};
    };
    // The sections start at 0, 120 and 200 and are 600 high in all, which leaves a scroll range of
    // 300.
    show({label(QStringLiteral("x"), 120), label(QStringLiteral("y"), 80), label(QStringLiteral("z"), 400)});
    QCOMPARE(m_viewer->contentExtent(), 600.0);
    m_scrollToId->jumpTo(QStringLiteral("z"));
    QCOMPARE(m_controller->offset(), 200.0);
    // The last pixel row of x, which ends at 120.
    m_controller->jumpTo(119);
    QCOMPARE(m_scrollToId->idPosition(), std::optional<QString>(QStringLiteral("x")));

    // Growing y by 100 moves the end to 700 and the start of z to 300. The new height arrives
    // through the event loop, so it is waited for.
    m_viewer->sectionWidget(QStringLiteral("y"))->setFixedHeight(180);
    QTRY_COMPARE(m_viewer->contentExtent(), 700.0);
    m_scrollToId->jumpTo(QStringLiteral("z"));
    QCOMPARE(m_controller->offset(), 300.0);
}

// A menu of 400 categories of 25 dishes: positions come from the extents, and only the sections near the
// visible part are built.
void TestScrollToId::largeListBuildsOnlyWhatIsNear() {
    int built = 0;
    QList<ScrollContent> menu;
    for (int index = 0; index < 400; ++index)
        menu << section(QStringLiteral("category-%1").arg(index), 25 * 90, &built);
    show(menu);
    QCOMPARE(m_viewer->contentExtent(), 400.0 * 25 * 90);
    // A section is 2250 high and the viewport 300, so the first one fills the view; the limit
    // leaves room for one more.
    QVERIFY2(built <= 2, qPrintable(QString::number(built)));

    m_scrollToId->jumpTo(QStringLiteral("category-250"));
    // Section 250 starts at 250 * 2250 = 562500, a position that has to come from the heights
    // since the sections before it are not built.
    QCOMPARE(m_controller->offset(), 250.0 * 25 * 90);
    QCOMPARE(m_scrollToId->idPosition(), std::optional<QString>(QStringLiteral("category-250")));
    QVERIFY(m_viewer->sectionWidget(QStringLiteral("category-250")));
    // The widget at the old position must be given up after the jump, or the number of built
    // sections would grow with scrolling.
    QVERIFY(!m_viewer->sectionWidget(QStringLiteral("category-0")));
    QVERIFY(m_viewer->builtSectionCount() <= 3);
    zanthor::test::saveScreenshot(m_window.get(), QStringLiteral("widgets_scroll_to_id"));
}

void TestScrollToId::notAttached() {
    QCOMPARE(m_scrollToId->idPosition(), std::nullopt);
    {
        // Sections are registered on construction, without showing the viewer. The inner block
        // ends the viewer's life while the ScrollToId lives on.
        InteractiveScrollViewer viewer(m_scrollToId.get(), fiveSections());
        QCOMPARE(m_scrollToId->scrollContentsList().size(), 5);
    }
    QVERIFY(!m_controller->hasClients());
    QCOMPARE(m_scrollToId->idPosition(), std::nullopt);
    // With no viewer attached, a jump must be ignored and leave the offset at 0.
    m_scrollToId->jumpTo(QStringLiteral("c"));
    QCOMPARE(m_controller->offset(), 0.0);
}

// Covers the reverse of the order in cleanup(): the page's members are destroyed first, and its
// QWidget base deletes the viewer afterwards, so the viewer's destructor must cope with both
// scroll objects being gone.
void TestScrollToId::ownerWithScrollMembersIsDeleted() {
    auto page = std::make_unique<OwnerPage>(fiveSections());
    page->resize(240, 300);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->scrollToId.jumpTo(QStringLiteral("c"));
    QCOMPARE(page->controller.offset(), 100.0);
    // Copied before the reset, since page->viewer cannot be read once the page is deleted.
    const QPointer<InteractiveScrollViewer> viewer = page->viewer;

    page.reset();

    QVERIFY(viewer.isNull());
}

ZANTHOR_GUI_TEST(TestScrollToId)
#include "tst_scroll_to_id.moc"
