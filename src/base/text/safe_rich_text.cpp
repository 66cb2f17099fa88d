/*
 * Rebuilds HTML as a small subset: the output consists of escaped text and bare tags from a fixed
 * list, never of copied markup. run() moves m_pos through the input, with readText() taking the
 * stretches up to the next "<" and readMarkup() the comments, declarations and tags. handle() then
 * decides whether a tag is written, ignored, or dropped along with its content. m_open remembers
 * the written elements still to be closed, and a positive m_dropDepth silences output inside a
 * dropped container. Each step has to advance m_pos, or the loop would not end.
 */
#include "base/text/safe_rich_text.h"

#include <QList>
#include <QSet>

#include <optional>

namespace {

// Formatting that is shown as it is, attributes removed.
const QSet<QString>& allowedTags() {
    // Names in these sets are lower case, as readTag() delivers them.
    static const QSet<QString> tags{QStringLiteral("b"),      QStringLiteral("strong"), QStringLiteral("i"),
                                    QStringLiteral("em"),     QStringLiteral("u"),      QStringLiteral("s"),
                                    QStringLiteral("strike"), QStringLiteral("del"),    QStringLiteral("sub"),
                                    QStringLiteral("sup"),    QStringLiteral("small"),  QStringLiteral("span"),
                                    QStringLiteral("p"),      QStringLiteral("div"),    QStringLiteral("br"),
                                    QStringLiteral("ul"),     QStringLiteral("ol"),     QStringLiteral("li")};
    return tags;
}

// Elements whose content is raw text up to their closing tag; dropped with it.
const QSet<QString>& rawTextTags() {
    // Kept apart from the containers below because tags inside raw text are not markup: the end is
    // found by a text search, not by counting tags.
    static const QSet<QString> tags{QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("title"),
                                    QStringLiteral("textarea"), QStringLiteral("xmp"),      QStringLiteral("iframe"),
                                    QStringLiteral("noembed"),  QStringLiteral("noframes"), QStringLiteral("noscript")};
    return tags;
}

// Elements whose markup content is dropped with them.
const QSet<QString>& droppedContainerTags() {
    static const QSet<QString> tags{QStringLiteral("head"),   QStringLiteral("object"),   QStringLiteral("applet"),
                                    QStringLiteral("svg"),    QStringLiteral("math"),     QStringLiteral("template"),
                                    QStringLiteral("select"), QStringLiteral("audio"),    QStringLiteral("video"),
                                    QStringLiteral("canvas"), QStringLiteral("frameset"), QStringLiteral("picture")};
    return tags;
}

struct Tag {
    QString name;
    bool closing = false;
    bool selfClosing = false;
};

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

class Sanitizer {
public:
    explicit Sanitizer(const QString& html) : m_in(html) {}

    QString run() {
        while (m_pos < m_in.size()) {
            if (m_in[m_pos] == u'<')
                readMarkup();
            else
                readText();
        }
        // Closes what the input left open, innermost first: "<b><i>x" ends as "<b><i>x</i></b>".
        while (!m_open.isEmpty())
            m_out += QStringLiteral("</%1>").arg(m_open.takeLast());
        return m_out;
    }

private:
    void readText() {
        const qsizetype end = m_in.indexOf(u'<', m_pos);
        const qsizetype stop = end < 0 ? m_in.size() : end;
        // Decoding first keeps "&lt;" from being escaped twice into "&amp;lt;". Escaping last
        // means that a "<" written as an entity comes out as text and cannot start a tag.
        if (m_dropDepth == 0)
            m_out += decodeEntities(m_in.mid(m_pos, stop - m_pos)).toHtmlEscaped();
        m_pos = stop;
    }

    void readMarkup() {
        const QStringView rest = QStringView(m_in).mid(m_pos);
        // Must be tested before "<!", which it also starts with; otherwise a comment would end at
        // the first ">" inside it.
        if (rest.startsWith(u"<!--")) {
            skipPast(QStringLiteral("-->"), m_pos + 4);
            return;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            skipPast(QStringLiteral(">"), m_pos + 2);
            return;
        }
        const bool closing = rest.startsWith(u"</");
        const qsizetype nameStart = m_pos + (closing ? 2 : 1);
        // A "<" without a name after it, as in "a < b", is text. Only this one character is
        // consumed, and the rest is read as usual.
        if (nameStart >= m_in.size() || !isAsciiLetter(m_in[nameStart])) {
            if (m_dropDepth == 0)
                m_out += QStringLiteral("&lt;");
            ++m_pos;
            return;
        }
        handle(readTag(nameStart, closing));
    }

    Tag readTag(qsizetype nameStart, bool closing) {
        Tag tag;
        tag.closing = closing;
        qsizetype i = nameStart;
        while (i < m_in.size() && (m_in[i].isLetterOrNumber() && m_in[i].unicode() < 128))
            ++i;
        tag.name = m_in.mid(nameStart, i - nameStart).toLower();
        // A null quote means outside quotes. Inside them ">" does not end the tag, as in title="1
        // > 0".
        QChar quote;
        QChar last;
        while (i < m_in.size()) {
            const QChar c = m_in[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            } else if (!c.isSpace()) {
                last = c;
            }
            ++i;
        }
        // last is the final character outside quotes that is no space, so a slash within a quoted
        // value does not count.
        tag.selfClosing = last == u'/';
        // A tag without its ">" swallows the rest of the input.
        m_pos = i < m_in.size() ? i + 1 : m_in.size();
        return tag;
    }

    void handle(const Tag& tag) {
        if (m_dropDepth > 0) {
            // Only tags of the container's own name count: "<svg><svg></svg>x</svg>" goes through
            // the depths 1, 2, 1, 0, and "x" is still dropped.
            if (tag.name == m_dropName && !tag.selfClosing)
                m_dropDepth += tag.closing ? -1 : 1;
            return;
        }
        if (tag.closing) {
            closeTo(tag.name);
            return;
        }
        if (rawTextTags().contains(tag.name)) {
            if (!tag.selfClosing)
                skipRawText(tag.name);
            return;
        }
        if (droppedContainerTags().contains(tag.name)) {
            if (!tag.selfClosing) {
                m_dropName = tag.name;
                m_dropDepth = 1;
            }
            return;
        }
        // Just the tag goes, its content stays: a link is reduced to its text. Its closing tag
        // later finds no match in m_open and vanishes too.
        if (!allowedTags().contains(tag.name))
            return;
        // Has no closing tag, so it must not enter m_open.
        if (tag.name == u"br") {
            m_out += QStringLiteral("<br>");
            return;
        }
        m_out += QStringLiteral("<%1>").arg(tag.name);
        m_open.append(tag.name);
    }

    // Closes the innermost open element of that name and those opened inside it; other closing tags go.
    void closeTo(const QString& name) {
        // For "<b><i>x</b></i>" the "</b>" writes "</i></b>", and the "</i>" after it finds
        // nothing open. The output stays properly nested.
        const qsizetype at = m_open.lastIndexOf(name);
        if (at < 0)
            return;
        while (m_open.size() > at)
            m_out += QStringLiteral("</%1>").arg(m_open.takeLast());
    }

    void skipRawText(const QString& name) {
        // The name is lower case but m_in keeps its original letters, hence the case-insensitive
        // search. Without a closing tag everything up to the end is dropped.
        const qsizetype end = m_in.indexOf(QStringLiteral("</") + name, m_pos, Qt::CaseInsensitive);
        if (end < 0) {
            m_pos = m_in.size();
            return;
        }
        skipPast(QStringLiteral(">"), end);
    }

    void skipPast(const QString& marker, qsizetype from) {
        const qsizetype end = m_in.indexOf(marker, from);
        // A missing marker also ends the input: an unfinished comment hides all that follows.
        m_pos = end < 0 ? m_in.size() : end + marker.size();
    }

    static QString decodeEntities(const QString& text) {
        if (!text.contains(u'&'))
            return text;
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype semicolon = text[i] == u'&' ? text.indexOf(u';', i) : -1;
            // The distance includes the "&", so a name has at most 9 characters; "#x1F600" has 7.
            if (semicolon > i && semicolon - i <= 10) {
                if (const auto decoded = entity(QStringView(text).mid(i + 1, semicolon - i - 1))) {
                    out += *decoded;
                    i = semicolon + 1;
                    continue;
                }
            }
            // An "&" that starts no known entity is copied alone, so in "a & b &lt;" the second
            // one is still decoded. Decoded text is not read again: "&amp;lt;" gives "&lt;".
            out += text[i++];
        }
        return out;
    }

    static std::optional<QString> entity(QStringView name) {
        static const QList<std::pair<QString, QString>> named{
            {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
            {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
            {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QString(QChar(0xA0))}};
        for (const auto& [key, value] : named) {
            if (name == key)
                return value;
        }
        if (!name.startsWith(u'#'))
            return std::nullopt;
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        // "#65" and "#x41" both give "A". A lone "#" leaves no digits, fails to convert and stays
        // as typed.
        const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return std::nullopt;
        // Zero, surrogates and values above the Unicode range are no characters; they become
        // U+FFFD.
        const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        const char32_t character = valid ? char32_t(code) : U'\uFFFD';
        return QString::fromUcs4(&character, 1);
    }

    // A reference, so the text must outlive the sanitizer; fromHtml() uses it within one
    // expression.
    const QString& m_in;
    qsizetype m_pos = 0;
    QString m_out;
    QList<QString> m_open;
    // Meaningful only while m_dropDepth is above zero.
    QString m_dropName;
    int m_dropDepth = 0;
};

} // namespace

QString SafeRichText::fromHtml(const QString& html) {
    return Sanitizer(html).run();
}
