#pragma once

#include <QWidget>

// A tab header filling its whole area: the tab colour of the palette when selected, light grey otherwise,
// with the title centred, white when selected and grey otherwise.
class TabCustomWidget : public QWidget {
    Q_OBJECT
public:
    TabCustomWidget(bool selected, const QString& title, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    QColor backgroundColor() const;
    QColor titleColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    QString m_title;
};
