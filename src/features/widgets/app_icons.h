#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

// The line icons of the interface, drawn from vector paths in any colour and size.
enum class AppIcon {
    accountCircle,
    arrowBack,
    bookmark,
    check,
    close,
    cloudDownload,
    edit,
    gift,
    help,
    home,
    image,
    info,
    list,
    lock,
    logout,
    outgoingMail,
    person,
    phoneAndroid,
    power,
    printer,
    printerDisabled,
    refresh,
    schedule,
    settingsSuggest,
    tag,
    ticket,
    visibility,
    visibilityOff,
    wifi,
};

// The icon as a square picture of `size` logical pixels, sharp on high-density screens.
QPixmap appIconPixmap(AppIcon icon, const QColor& colour, int size);
QIcon appIcon(AppIcon icon, const QColor& colour, int size = 24);

// A label showing one icon.
class IconLabel : public QLabel {
public:
    IconLabel(AppIcon icon, const QColor& colour, int size, QWidget* parent = nullptr);
    void setIcon(AppIcon icon, const QColor& colour);

private:
    int m_size;
};
