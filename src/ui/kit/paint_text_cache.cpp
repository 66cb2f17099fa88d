/*
 * Looks fonts and text measurements up in hash maps and computes them on a miss. Texts are keyed
 * by the id of their font, so fonts and texts must be dropped together, as clear() does. A view
 * calls revalidate() before it takes a font, since a drop ends the life of fonts handed out
 * earlier.
 */
#include "ui/kit/paint_text_cache.h"

#include "ui/kit/screen_util.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// Texts measured past this many are dropped at once: a search typed letter by letter must not grow the
// cache without end.
constexpr qsizetype kMaxTexts = 20000;

} // namespace

PaintTextCache::PaintTextCache() {
    revalidate();
}

const PaintTextCache::Font& PaintTextCache::font(const TextStyle& style, double pixelSize, int flags) {
    // Sizes that round alike share an entry: 13.6 and 14.2 both use 14. A style without a weight
    // is filed under -1.
    const FontKey key{style.fontWeight.value_or(-1), qRound(pixelSize), flags};
    auto found = m_fonts.constFind(key);
    if (found == m_fonts.constEnd()) {
        QFont font = style.withSize(pixelSize).font();
        font.setItalic(flags & italic);
        font.setStrikeOut(flags & strikeOut);
        // The count serves as a unique id because fonts are never removed singly.
        const int id = int(m_fonts.size());
        found = m_fonts.insert(key, std::make_shared<const Font>(Font{font, QFontMetricsF(font), id}));
    }
    return **found;
}

double PaintTextCache::advance(const Font& font, const QString& text) {
    const TextKey key{font.id, text, 0};
    auto found = m_advances.constFind(key);
    if (found != m_advances.constEnd())
        return *found;
    if (m_advances.size() >= kMaxTexts)
        m_advances.clear();
    return *m_advances.insert(key, font.metrics.horizontalAdvance(text));
}

QString PaintTextCache::elided(const Font& font, const QString& text, double width) {
    // The exact width is part of the key, so a view being resized adds an entry per text for each
    // new width.
    const TextKey key{font.id, text, width};
    auto found = m_elided.constFind(key);
    if (found != m_elided.constEnd())
        return *found;
    if (m_elided.size() >= kMaxTexts)
        m_elided.clear();
    return *m_elided.insert(key, font.metrics.elidedText(text, Qt::ElideRight, width));
}

bool PaintTextCache::revalidate() {
    const double scale = ScreenUtil::sp(1);
    const QFont applicationFont = QGuiApplication::font();
    // Generation 0 means nothing was checked yet, so the constructor's call goes through and the
    // first generation is 1.
    if (scale == m_scale && applicationFont == m_applicationFont && m_generation != 0)
        return false;
    m_scale = scale;
    m_applicationFont = applicationFont;
    clear();
    return true;
}

void PaintTextCache::clear() {
    m_fonts.clear();
    m_advances.clear();
    m_elided.clear();
    ++m_generation;
}

PaintTextCache& PaintTextCache::shared() {
    static PaintTextCache cache;
    // Fonts are let go with the application, not after it.
    [[maybe_unused]] static const bool letGo = [] {
        // Registered once, through the static initialiser; it runs while the application object is
        // being destroyed.
        qAddPostRoutine([] { shared().clear(); });
        return true;
    }();
    return cache;
}
