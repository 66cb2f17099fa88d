#pragma once

#include "models/responses/login_response.h"
#include "ui/kit/app_icons.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QLabel;

// A list tile: a leading icon, a title and an optional subtitle; a tap clicks it. Without a tap action it
// is a plain line that takes no focus.
class ListTileButton : public QAbstractButton {
    Q_OBJECT
public:
    ListTileButton(std::optional<AppIcon> icon, const QColor& iconColor, const QString& title,
                   const QString& subtitle = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString titleText() const;
    QString subtitleText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

// A line of the restaurant's details: a coloured icon and the text.
class InfoLineWidget : public ListTileButton {
    Q_OBJECT
public:
    InfoLineWidget(AppIcon icon, const QString& text, const QColor& iconColor, QWidget* parent = nullptr);
};

// Who is logged in: the user's picture, name and e-mail, then the restaurant's name and address.
class ProfileLineWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProfileLineWidget(const std::optional<LoginResponse>& login, QWidget* parent = nullptr);
};
