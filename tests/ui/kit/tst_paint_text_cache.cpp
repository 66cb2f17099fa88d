/*
 * Checks that PaintTextCache reuses fonts and text measures while nothing has changed, and drops
 * them after a change of scale or application font. A test asks the cache for a font entry, then
 * passes that entry back to measure or shorten text. revalidate() compares the cache with the
 * current surroundings and reports whether it was emptied. Scale and application font are global,
 * so they are put back around each test.
 */
#include "support/test_registry.h"

#include "ui/kit/paint_text_cache.h"
#include "ui/kit/screen_util.h"

#include <QGuiApplication>

// What the painting caches must never do: hand out a font or a measure of another scale, application font or
// width than the one asked for.
class TestPaintTextCache : public QObject {
    Q_OBJECT

private slots:
    void init() {
        ScreenUtil::setScreenSize(ScreenUtil::designSize);
        QGuiApplication::setFont(m_applicationFont);
    }
    // Restores the globals after the last test too, so a changed scale or font does not reach
    // other tests in the same process.
    void cleanup() { init(); }

    // Entries are compared by address: 13.2 and 13 both round to 13 pixels and must give the same
    // one, while another size, weight or flag gives another. The first entry is read again after
    // more have been added, so adding must not move existing entries.
    void aFontIsBuiltOncePerStyleAndSize() {
        PaintTextCache cache;
        const TextStyle bold = TextStyle{}.withWeight(QFont::Bold);
        const PaintTextCache::Font& first = cache.font(bold, 13.2);
        QCOMPARE(&cache.font(bold, 13), &first);
        QCOMPARE(first.font.pixelSize(), 13);
        QCOMPARE(first.font.weight(), QFont::Bold);
        QVERIFY(&cache.font(bold, 14) != &first);
        QVERIFY(&cache.font(TextStyle{}, 13) != &first);
        const PaintTextCache::Font& struck = cache.font(bold, 13, PaintTextCache::italic | PaintTextCache::strikeOut);
        QVERIFY(struck.font.italic() && struck.font.strikeOut());
        QVERIFY(!first.font.italic() && !first.font.strikeOut());
        QVERIFY(!cache.revalidate());
    }

    // Cached results are compared with those of the font's own metrics. The same text is shortened
    // to 60, then to 1000, then to 60 in a larger font, so a cache that left width or font out of
    // its key would return an earlier answer.
    void measuresFollowTheWidthAndTheFont() {
        PaintTextCache cache;
        const PaintTextCache::Font& font = cache.font(TextStyle{}, 14);
        const QString name = QStringLiteral("Phở bò tái nạm gầu gân sách đặc biệt");
        QCOMPARE(cache.advance(font, name), font.metrics.horizontalAdvance(name));
        QCOMPARE(cache.elided(font, name, 60), font.metrics.elidedText(name, Qt::ElideRight, 60));
        QCOMPARE(cache.elided(font, name, 1000), name);
        const PaintTextCache::Font& larger = cache.font(TextStyle{}, 28);
        QVERIFY(cache.advance(larger, name) > cache.advance(font, name));
        QCOMPARE(cache.elided(larger, name, 60), larger.metrics.elidedText(name, Qt::ElideRight, 60));
    }

    // A new window size changes the text scale; a new application font the face: both drop what was built.
    void aNewScaleOrApplicationFontDropsEverything_data() {
        QTest::addColumn<bool>("newScale");
        QTest::newRow("text scale") << true;
        QTest::newRow("application font") << false;
    }
    void aNewScaleOrApplicationFontDropsEverything() {
        QFETCH(bool, newScale);
        PaintTextCache cache;
        const QString word = QStringLiteral("Gỏi cuốn");
        const double before = cache.advance(cache.font(TextStyle{}, 14), word);
        const quint64 generation = cache.generation();
        QFont changed = m_applicationFont;
        // Letter spacing makes the new font measurably different without a second font family: six
        // pixels for each of the eight characters widen the word by roughly 48.
        changed.setLetterSpacing(QFont::AbsoluteSpacing, 6);
        if (newScale)
            ScreenUtil::setScreenSize(ScreenUtil::designSize * 1.2);
        else
            QGuiApplication::setFont(changed);
        // The first call notices the change and moves the generation on; the second finds nothing
        // new and returns false.
        QVERIFY(cache.revalidate());
        QVERIFY(cache.generation() != generation);
        QVERIFY(!cache.revalidate());
        if (!newScale) {
            // The entry is fetched again because those from before the change were dropped.
            const PaintTextCache::Font& font = cache.font(TextStyle{}, 14);
            QCOMPARE(font.font.letterSpacing(), 6.0);
            QVERIFY(cache.advance(font, word) > before);
        }
    }

private:
    // Taken when the test object is created, before a test replaces the application font, so
    // init() can restore it.
    const QFont m_applicationFont = QGuiApplication::font();
};

ZANTHOR_GUI_TEST(TestPaintTextCache)
#include "tst_paint_text_cache.moc"
