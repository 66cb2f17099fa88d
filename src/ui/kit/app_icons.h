#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

// The line icons of the interface, drawn from vector paths in any colour and size.
enum class AppIcon {
    accountCircle,
    add,
    arrowBack,
    arrowRight,
    arrowUpward,
    attachFile,
    bell,
    bookmark,
    calendar,
    chat,
    check,
    close,
    cloudDownload,
    deleteBin,
    deleteForever,
    download,
    edit,
    error,
    expandMore,
    fullscreen,
    fullscreenExit,
    gift,
    help,
    history,
    home,
    image,
    info,
    language,
    list,
    locationPin,
    lock,
    lockOpen,
    logout,
    minusCircle,
    outgoingMail,
    person,
    phoneAndroid,
    power,
    printer,
    printerDisabled,
    qrCode,
    refresh,
    remove,
    schedule,
    search,
    settingsSuggest,
    share,
    shoppingCart,
    systemUpdate,
    tag,
    ticket,
    verifiedUser,
    visibility,
    visibilityOff,
    wifi,
    sortDescending,
    sortAscending,
    markChatRead,
    forum,
    checkCircle,
    payment,
    hourglass,
    alarm,
    cancelCircle,
    comment,
    addPhoto,
    camera,
    imageSearch,
    qrCodeScanner,
    star,
    starBorder,
};

// The icon as a square picture of `size` logical pixels, sharp on high-density screens.
QPixmap appIconPixmap(AppIcon icon, const QColor& color, int size);
QIcon appIcon(AppIcon icon, const QColor& color, int size = 24);

// A label showing one icon, drawn once it is shown: a label that stays hidden costs no drawing.
class IconLabel : public QLabel {
public:
    IconLabel(AppIcon icon, const QColor& color, int size, QWidget* parent = nullptr);
    void setIcon(AppIcon icon, const QColor& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void drawIcon();

    AppIcon m_icon;
    QColor m_color;
    int m_size;
    bool m_drawn = false;
};
