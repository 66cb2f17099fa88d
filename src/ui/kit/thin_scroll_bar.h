#pragma once

#include <QScrollBar>

// A vertical scroll bar that draws the app's thin grey handle itself, where the style would draw it, and nothing
// else: no groove, no arrows. The handle follows the style's geometry, so a press lands where it is drawn.
class ThinScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ThinScrollBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
