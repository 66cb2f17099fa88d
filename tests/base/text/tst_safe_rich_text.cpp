/*
 * Checks the HTML sanitizer from two sides. One test compares its output string for each kind of
 * markup: kept formatting, dropped tags, entities and broken nesting. The other loads the output
 * into a QTextDocument and checks the visible text, that no resource was requested, and that no
 * link or image format remains.
 */
#include "support/test_registry.h"

#include "base/text/safe_rich_text.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// A document that records every resource it is asked to load.
class RecordingDocument : public QTextDocument {
public:
    QList<QUrl> requested;

protected:
    // The name is noted before the base class tries to load it, so a request counts even if
    // loading fails.
    QVariant loadResource(int type, const QUrl& name) override {
        requested.append(name);
        return QTextDocument::loadResource(type, name);
    }
};

} // namespace

class TestSafeRichText : public QObject {
    Q_OBJECT

private slots:
    void sanitized_data();
    void sanitized();
    void hostileHtmlIsInert_data();
    void hostileHtmlIsInert();
};

void TestSafeRichText::sanitized_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text") << "Cho thêm đá nhé"
                                << "Cho thêm đá nhé";
    QTest::newRow("text is escaped again") << "a < b & c > d"
                                           << "a &lt; b &amp; c &gt; d";
    // Entities are decoded once and the result is escaped again: "&amp;amp;" decodes to "&amp;"
    // and is written as "&amp;amp;". Decoding twice would change what the reader sees.
    QTest::newRow("entities keep their meaning") << "&lt;b&gt; &amp;amp; &#39;x&#x27; &nbsp;"
                                                 << "&lt;b&gt; &amp;amp; 'x' \u00A0";
    QTest::newRow("unknown entity stays text") << "&copy; 2026"
                                               << "&amp;copy; 2026";
    // Tag names come out in lower case and without attributes, which removes the style address and
    // the click handler together.
    QTest::newRow("formatting kept, attributes dropped")
        << "<B style=\"background:url(x)\" onclick='go()'>Bàn 5</B> <i>gấp</i><br/>ok"
        << "<b>Bàn 5</b> <i>gấp</i><br>ok";
    QTest::newRow("lists and paragraphs") << "<p>Món:</p><ul><li>Phở</li><li>Trà</li></ul>"
                                          << "<p>Món:</p><ul><li>Phở</li><li>Trà</li></ul>";
    // For a link the tag goes and its content stays; script, style and svg lose their content as
    // well.
    QTest::newRow("link keeps its text only") << "<a href=\"https://evil.example/\">xem menu</a>"
                                              << "xem menu";
    QTest::newRow("picture dropped") << "trước<img src=\"file:///etc/passwd\" alt=\"x\">sau"
                                     << "trướcsau";
    // The "a<b" inside must not be taken for a tag; everything up to the closing script tag is
    // skipped.
    QTest::newRow("script dropped with its content") << "a<script>if (a<b) alert(1)</script>b"
                                                     << "ab";
    QTest::newRow("style dropped with its content") << "a<style>p { background: url(x) }</style>b"
                                                    << "ab";
    // The first closing tag ends the inner svg, so "t" still belongs to the outer one. Stopping at
    // the first closing tag would let "t" through.
    QTest::newRow("svg dropped with nested markup") << "a<svg><svg><image href=x/></svg>t</svg>b"
                                                    << "ab";
    QTest::newRow("comment and doctype dropped") << "<!DOCTYPE html>a<!-- <img src=x> -->b"
                                                 << "ab";
    // Ending the tag at the first '>' would leave the rest of the attribute behind as visible
    // text.
    QTest::newRow("quoted '>' inside an attribute") << "<span title=\"a>b\">x</span>"
                                                    << "<span>x</span>";
    QTest::newRow("unclosed tags are closed") << "<b><i>x"
                                              << "<b><i>x</i></b>";
    QTest::newRow("stray closing tags dropped") << "</b>x</i>"
                                                << "x";
    // The closing b first closes the i opened inside it. The later closing i then matches nothing
    // and is dropped, so y ends up unformatted.
    QTest::newRow("crossed tags closed in order") << "<b><i>x</b>y</i>"
                                                  << "<b><i>x</i></b>y";
    QTest::newRow("lone '<' is text") << "1 <2 and <"
                                      << "1 &lt;2 and &lt;";
    // Without a closing tag there is no telling where the script ends, so nothing after it is
    // kept.
    QTest::newRow("unterminated script drops the rest") << "a<script>b"
                                                        << "a";
    // Zero and a lone surrogate are not usable characters, so each becomes U+FFFD.
    QTest::newRow("bad numeric entity") << "&#0;&#xD800;"
                                        << "\uFFFD\uFFFD";
}

void TestSafeRichText::sanitized() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(SafeRichText::fromHtml(html), expected);
}

void TestSafeRichText::hostileHtmlIsInert_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    QTest::newRow("picture") << "<img src=\"https://evil.example/p.png\">Xin chào"
                             << "Xin chào";
    QTest::newRow("local picture") << "<IMG SRC=file:///etc/hosts>"
                                   << "";
    QTest::newRow("link") << "<a href=\"javascript:alert(1)\">bấm</a>"
                          << "bấm";
    QTest::newRow("script") << "<script>alert(1)</script>ok"
                            << "ok";
    QTest::newRow("background picture") << "<p style=\"background-image: url(file:///etc/hosts)\">x</p>"
                                        << "x";
    QTest::newRow("table background") << "<table background=\"qrc:/x.png\"><tr><td>x</td></tr></table>"
                                      << "x";
}

void TestSafeRichText::hostileHtmlIsInert() {
    QFETCH(QString, html);
    QFETCH(QString, shown);
    RecordingDocument document;
    document.setHtml(SafeRichText::fromHtml(html));
    QCOMPARE(document.toPlainText(), shown);
    QCOMPARE(document.requested, QList<QUrl>());
    // A link loads nothing by itself, so the request list would not reveal one; walking every
    // fragment of every block checks the character formats directly.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QVERIFY(!it.fragment().charFormat().isAnchor());
            QVERIFY(!it.fragment().charFormat().isImageFormat());
        }
    }
}

ZANTHOR_GUI_TEST(TestSafeRichText)
#include "tst_safe_rich_text.moc"
