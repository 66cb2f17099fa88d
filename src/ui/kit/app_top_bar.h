#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a page: a back button while the page is not the first route, the title, and the
// page's actions at the end.
class AppTopBar : public QWidget {
    Q_OBJECT
public:
    explicit AppTopBar(const QString& title, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QToolButton* backButton() const { return m_back; }
    void addAction(QWidget* action);
    // Whether the back button may show at all; a page inside a sheet has none.
    void setBackAllowed(bool allowed) { m_backAllowed = allowed; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    QToolButton* m_back;
    QLabel* m_title;
    bool m_backAllowed = true;
};

// A round icon button of a top bar.
QToolButton* topBarIconButton(const QIcon& icon, const QString& toolTip, QWidget* parent);
