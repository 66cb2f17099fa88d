#pragma once

#include <QScrollArea>

// A vertical scroll area that asks for the whole height of its content, again each time the content's layout
// changes, so a dialog that fits its content grows and shrinks with it; it scrolls only where the dialog's
// bounds stop it.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
