#pragma once

#include <QColor>
#include <QWidget>

// A box filled with one colour, the one it was made with.
class ColorFill : public QWidget {
public:
    explicit ColorFill(const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
