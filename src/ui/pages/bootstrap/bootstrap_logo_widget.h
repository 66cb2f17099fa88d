#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The app's logo on its orange disc, with a progress ring around it: a spinning red arc while the
// checks run, else a full green ring.
class BootstrapLogoWidget : public QWidget {
    Q_OBJECT
public:
    explicit BootstrapLogoWidget(QWidget* parent = nullptr);

    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }
    QColor ringColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_ticker;
    int m_angle = 0;
    bool m_spinning = true;
};
