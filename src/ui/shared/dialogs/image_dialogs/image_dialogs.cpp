/*
 * Shows pictures in dialogs: ViewImageDialog for a picture the caller supplies, and a plain
 * AppDialog filled on the spot for the printer guide. showImageWidget sizes the viewer from the
 * navigator's window and opens it detached, while showFullImageDialog can be awaited. The viewer's
 * picture sits in the layout but its close button does not, so resizeEvent has to place the button
 * and keep it on top.
 */
#include "ui/shared/dialogs/image_dialogs/image_dialogs.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_images.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/style.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr int kCloseInset = 8;
constexpr int kGuideWidth = 560;

} // namespace

ViewImageDialog::ViewImageDialog(const ImageWidgetOptions& options, QSize windowSize, QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("viewImageDialog"));
    setBackClosable(true);
    // Integer division rounds down: a 1365 x 767 window gives 682 x 728. The height is multiplied
    // before it is divided, since 95 / 100 alone would be 0. Qt holds back a hidden widget's
    // resize event until it is shown, so resizeEvent first runs when m_close is already set.
    setFixedSize(windowSize.width() / 2, windowSize.height() * 95 / 100);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(options.padding);
    QWidget* content = nullptr;
    if (options.imageWidget) {
        content = options.imageWidget;
    } else if (options.imageProvider) {
        auto* image = new FittedImage;
        image->setFit(BoxFit::contain);
        image->setImage(*options.imageProvider);
        content = image;
    } else {
        // A missing imageUrl becomes an empty one, so content is set on every branch.
        content =
            new AppImageCacheNetworkWidget({.url = options.imageUrl.value_or(QString()), .fit = BoxFit::fitHeight});
    }
    // A widget that came with its own object name keeps it.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("viewImageContent")
                                                           : content->objectName());
    // From here the viewer owns the picture, a caller's imageWidget included, and destroys it
    // along with itself.
    content->setParent(this);
    column->addWidget(content);
    m_close = new ButtonCirMenuWidget(
        {.onTap = [this] { reject(); }, .background = QColor::fromRgba(0x8A000000), .icon = AppIcon::close}, this);
    m_close->button()->setObjectName(QStringLiteral("viewImageClose"));
    m_close->raise();
}

void ViewImageDialog::resizeEvent(QResizeEvent* event) {
    AppDialog::resizeEvent(event);
    // In a viewer 682 wide, a button 40 wide lands at x = 682 - 8 - 40 = 634, y = 8.
    m_close->move(event->size().width() - kCloseInset - m_close->width(), kCloseInset);
    m_close->raise();
}

void ViewImageDialog::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::white);
}

void showImageWidget(QWidget* context, ImageWidgetOptions options) {
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new ViewImageDialog(options, navigator->window()->size());
    startDetached(openAppDialog(navigator, dialog, true));
}

QCoro::Task<> showFullImageDialog(QWidget* context) {
    auto* dialog = new AppDialog;
    dialog->setObjectName(QStringLiteral("fullImageDialog"));
    dialog->setBackClosable(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* picture = new QLabel(dialog);
    picture->setObjectName(QStringLiteral("printerGuidePicture"));
    picture->setPixmap(appImagePixmap(AppImage::tipCardToPrinter, kGuideWidth));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* close = new ButtonSimpleWidget({.onTap = [dialog] { dialog->reject(); },
                                          .text = S::current().close(),
                                          .background = CustomStyle::redColor,
                                          .minimumWidth = 160},
                                         dialog);
    close->setObjectName(QStringLiteral("fullImageClose"));
    column->addWidget(close, 0, Qt::AlignHCenter);
    // The last argument allows the tap outside; setBackClosable covers only the back action.
    auto opening = openAppDialog(Navigator::of(context), dialog, true);
    co_await std::move(opening);
}
