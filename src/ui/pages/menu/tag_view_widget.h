#pragma once

#include <QWidget>

class QPainter;

// The small label of a tag on a product tile: the name in upper case, bold, on a rounded plate with a shadow.
class TagViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit TagViewWidget(QString name, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The size of the label of `name`, shadow included.
    static QSizeF labelSize(const QString& name);
    // Paints the label of `name` with its top-left corner at `at`.
    static void paintLabel(QPainter& painter, QPointF at, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
};
