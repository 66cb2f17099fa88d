#pragma once

#include "models/category_model.h"
#include "ui/pages/menu/product_tile_delegate.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

// The category column's lines, painted by one widget: categories, the sub-categories of the category that
// stands open, and the selected line on the menu line colour in white. A tap on a category or a
// sub-category jumps to its section; a tap on a category with sub-categories opens or closes it, and
// opening jumps to its first sub-category.
class CategoryTreeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLineHeight = 48;
    static constexpr int kMargin = 6;

    explicit CategoryTreeView(std::function<void(QString sectionId)> jump, QWidget* parent = nullptr);

    // A new list of lines, with `selected` selected and only the category that holds it open.
    void setCategories(const QList<CategoryModel>& categories, std::optional<qint64> selected);
    // Selects the line of `id`; only the category that holds it stands open.
    void setSelected(std::optional<qint64> id);

    bool isSelected(qint64 id) const { return m_selected == id; }
    bool isExpanded(qint64 id) const { return m_expanded.contains(id); }
    // Where the line of `id` is drawn; none while it is hidden under a closed category.
    std::optional<QRect> lineRect(qint64 id) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Kind { plain, parent, child };
    struct Line {
        Kind kind;
        qint64 id;
        QString title;
        // The category of a sub-category; the first sub-category of a category that has some.
        qint64 related = 0;
        mutable std::optional<FittedText> fitted;
        mutable QSizeF fittedBox;
        mutable int fittedWeight = 0;
        mutable quint64 fittedGeneration = 0;
    };

    // The categories to stand open while `selected` is selected: the one that holds it, if any.
    QSet<qint64> expandedFor(std::optional<qint64> selected) const;
    // Works out the lines drawn and the height, and repaints.
    void layOut();
    void paintLine(QPainter& painter, const Line& line, const QRectF& box) const;
    const FittedText& fittedTitle(const Line& line, const QSizeF& box, int weight) const;
    std::optional<int> shownAt(const QPoint& point) const;
    void updateLine(qint64 id);
    void tap(const Line& line);

    std::function<void(QString)> m_jump;
    QList<Line> m_lines;
    // Indexes into m_lines of the lines drawn, top to bottom.
    QList<int> m_shown;
    QSet<qint64> m_expanded;
    std::optional<qint64> m_selected;
    std::optional<int> m_pressed;
};
