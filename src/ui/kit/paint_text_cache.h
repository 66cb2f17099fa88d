#pragma once

#include "ui/kit/style.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <memory>

// Fonts and measured texts for views that paint the same texts frame after frame (the menu's tiles, section
// titles and tag labels). A font is built once per weight, pixel size and decoration, a text measured once
// per font (and width). Everything is dropped when the window's text scale or the application font changed,
// which revalidate() checks: views call it once per paint.
class PaintTextCache {
public:
    enum FontFlag { plain = 0, italic = 1, strikeOut = 2 };

    struct Font {
        QFont font;
        QFontMetricsF metrics;
        int id;
    };

    PaintTextCache();

    // The style's font (the application font with the style's weight) at a pixel size, rounded as the style
    // rounds it. The reference stays valid until the cache is dropped.
    const Font& font(const TextStyle& style, double pixelSize, int flags = plain);
    double advance(const Font& font, const QString& text);
    // The text cut with an ellipsis to fit the width.
    QString elided(const Font& font, const QString& text, double width);

    // Drops everything when the text scale or the application font changed since the last check; true when
    // it did. Values a view derives from the cache are dropped when the generation moves on.
    bool revalidate();
    quint64 generation() const { return m_generation; }

    // The cache of the UI thread's painting.
    static PaintTextCache& shared();

private:
    struct FontKey {
        int weight;
        int pixelSize;
        int flags;
        bool operator==(const FontKey&) const = default;
    };
    struct TextKey {
        int font;
        QString text;
        double width;
        bool operator==(const TextKey&) const = default;
    };
    friend size_t qHash(const FontKey& key, size_t seed) {
        return qHashMulti(seed, key.weight, key.pixelSize, key.flags);
    }
    friend size_t qHash(const TextKey& key, size_t seed) { return qHashMulti(seed, key.font, key.text, key.width); }

    void clear();

    double m_scale = 0;
    QFont m_applicationFont;
    quint64 m_generation = 0;
    QHash<FontKey, std::shared_ptr<const Font>> m_fonts;
    QHash<TextKey, double> m_advances;
    QHash<TextKey, QString> m_elided;
};
