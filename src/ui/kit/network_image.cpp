/*
 * Shows pictures from the network, with a placeholder while they load and an error widget when the
 * loader delivers a null image. The cached widget waits for its first show, when its size is
 * known, then switches between stacked pages for loading, picture and error, and loads again if
 * its box grows much larger. The uncached widget starts loading in its constructor and swaps the
 * placeholder in its layout for the outcome. Both draw through FittedImage, which scales the
 * picture to its box and clips it there.
 */
#include "ui/kit/network_image.h"

#include "ui/kit/app_images.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/network_image_loader.h"
#include "ui/kit/shimmer.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QColor kPlaceholderBlueGrey = QColor::fromRgba(0xFF607D8B);
constexpr int kErrorPictureWidth = 66;

// Where the picture goes in the box, and which part of it shows.
QRectF fittedTarget(const QSizeF& image, const QRectF& box, BoxFit fit) {
    // A picture with a zero side would divide by zero below.
    if (image.isEmpty())
        return box;
    double scale = 1;
    switch (fit) {
    case BoxFit::fill:
        return box;
    // The larger ratio fills the box and overflows it; contain takes the smaller and leaves gaps.
    // A 200 x 100 picture in a 100 x 100 box is drawn at 200 x 100 with cover, its sides clipped
    // by paintEvent, and at 100 x 50 with contain.
    case BoxFit::cover:
        scale = std::max(box.width() / image.width(), box.height() / image.height());
        break;
    case BoxFit::contain:
        scale = std::min(box.width() / image.width(), box.height() / image.height());
        break;
    case BoxFit::fitWidth:
        scale = box.width() / image.width();
        break;
    case BoxFit::fitHeight:
        scale = box.height() / image.height();
        break;
    }
    QRectF target(QPointF(), image * scale);
    target.moveCenter(box.center());
    return target;
}

// Has no parent yet; the layout it is added to gives it one.
QWidget* defaultError() {
    return new ImageErrorWidget;
}

} // namespace

FittedImage::FittedImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fittedImage"));
}

void FittedImage::setImage(const QImage& image) {
    m_image = image;
    update();
}

void FittedImage::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    // The clip follows the box, not the picture, so a picture that leaves gaps may not reach the
    // rounded corners.
    if (m_radius)
        painter.setClipPath(RoundedRectangleBorder{*m_radius}.path(box));
    else
        painter.setClipRect(box);
    painter.drawImage(fittedTarget(m_image.size(), box, m_fit), m_image);
}

ImageErrorWidget::ImageErrorWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageErrorWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(appImagePixmap(AppImage::imageDefault, kErrorPictureWidth, kPlaceholderBlueGrey));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 0, Qt::AlignCenter);
}

AppImageCacheNetworkWidget::AppImageCacheNetworkWidget(Params params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_pages(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("appImageCacheNetwork"));
    if (m_params.width)
        setFixedWidth(*m_params.width);
    if (m_params.height)
        setFixedHeight(*m_params.height);
    // A blank address goes straight to the error page, and start() then returns before asking the
    // loader.
    showState(m_params.url.trimmed().isEmpty() ? Shown::error : Shown::loading);
}

const QImage& AppImageCacheNetworkWidget::image() const {
    // Lets the method return a reference before any picture has arrived.
    static const QImage none;
    return m_image ? m_image->image() : none;
}

// The size to decode at, in device pixels. Explicit cache sizes win, and a missing side becomes 0;
// otherwise the box counts, so 100 x 80 at a pixel ratio of 2 gives 200 x 160.
QSize AppImageCacheNetworkWidget::decodeSize() const {
    if (m_params.memCacheWidth || m_params.memCacheHeight)
        return {m_params.memCacheWidth.value_or(0), m_params.memCacheHeight.value_or(0)};
    return size() * devicePixelRatioF();
}

void AppImageCacheNetworkWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows do not load again.
    if (!m_started)
        start();
}

void AppImageCacheNetworkWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Explicit cache sizes do not depend on the box, and a failed load is not retried by resizing.
    if (!m_started || m_shown == Shown::error || m_params.memCacheWidth || m_params.memCacheHeight)
        return;
    // A box grown well beyond the decoded size decodes the picture again, from the cache.
    const QSize wanted = decodeSize();
    // More than a quarter larger on either side: after a request for 200, a width of 250 keeps the
    // picture and 251 loads anew. Shrinking never does.
    if (wanted.width() > m_requested.width() * 5 / 4 || wanted.height() > m_requested.height() * 5 / 4)
        start();
}

void AppImageCacheNetworkWidget::start() {
    if (m_shown == Shown::error && m_params.url.trimmed().isEmpty())
        return;
    // A repeated start does not go back to the loading page, so the old picture stays up until the
    // new one arrives.
    m_started = true;
    m_requested = decodeSize();
    NetworkImageLoader::instance().load(QUrl(m_params.url), m_requested, NetworkImageLoader::Caching::diskAndMemory,
                                        this, [this](const QImage& image) {
                                            if (image.isNull()) {
                                                showState(Shown::error);
                                                return;
                                            }
                                            // Created with the first picture and reused by later
                                            // loads. It has to exist before
                                            // showState(Shown::image), which makes it the current
                                            // page.
                                            if (!m_image) {
                                                m_image = new FittedImage(this);
                                                m_image->setFit(m_params.fit);
                                                m_image->setRadius(m_params.radius);
                                                m_pages->addWidget(m_image);
                                            }
                                            m_image->setImage(image);
                                            showState(Shown::image);
                                        });
}

// The loading and error pages are built the first time they are needed, so a custom error widget
// is created at most once.
void AppImageCacheNetworkWidget::showState(Shown shown) {
    m_shown = shown;
    if (shown == Shown::loading && !m_loading) {
        m_loading = new ShimmerBoxWidget(std::nullopt, std::nullopt, this);
        m_loading->setObjectName(QStringLiteral("imageLoading"));
        m_pages->addWidget(m_loading);
    }
    if (shown == Shown::error && !m_error) {
        m_error = (m_params.errorWidget ? m_params.errorWidget : defaultError)();
        m_pages->addWidget(m_error);
    }
    m_pages->setCurrentWidget(shown == Shown::loading ? m_loading
                              : shown == Shown::image ? static_cast<QWidget*>(m_image)
                                                      : m_error);
}

AppImageNetworkWithoutCacheWidget::AppImageNetworkWithoutCacheWidget(Params params, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appImageNetworkWithoutCache"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* loading = params.loadingWidget ? params.loadingWidget() : new ActivityIndicator(10);
    layout->addWidget(loading, 0, Qt::AlignCenter);
    const int width = params.width;
    NetworkImageLoader::instance().load(
        QUrl(params.url), QSize(width, 0) * devicePixelRatioF(), NetworkImageLoader::Caching::none, this,
        [this, layout, loading, width, params](const QImage& image) {
            // Deleted at once so that its place in the layout is free for the result. The callback
            // must therefore not run a second time.
            delete loading;
            if (image.isNull()) {
                layout->addWidget(params.errorWidget ? params.errorWidget() : defaultError());
                return;
            }
            auto* view = new FittedImage;
            view->setImage(image);
            // The height follows the picture's proportions: 600 x 400 at a width of 300 gives 200.
            // The lower bound of 1 keeps the division defined.
            view->setFixedSize(width, qRound(width * double(image.height()) / std::max(1, image.width())));
            // Set only on success; the failure path has already returned.
            m_loaded = true;
            layout->addWidget(params.frame ? params.frame(view) : view, 0, Qt::AlignCenter);
        });
}
