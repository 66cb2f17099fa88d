#pragma once

#include "ui/kit/style.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

// How a picture fills its box.
enum class BoxFit { cover, contain, fill, fitWidth, fitHeight };

// Paints a picture fitted into its box as asked, clipped to rounded corners.
class FittedImage : public QWidget {
    Q_OBJECT
public:
    explicit FittedImage(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    void setFit(BoxFit fit) { m_fit = fit; }
    void setRadius(std::optional<BorderRadius> radius) { m_radius = radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    BoxFit m_fit = BoxFit::cover;
    std::optional<BorderRadius> m_radius;
};

// The stand-in for a picture that could not be loaded: the image-default picture, blue-grey, centred.
class ImageErrorWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageErrorWidget(QWidget* parent = nullptr);
};

// A network picture kept in the disk cache of network images, decoded at the size it is shown (or at the
// memory size its caller gives), fitted into its box and clipped to its corners. A shimmer shows while it
// loads; the error view when the address is empty or the picture cannot be loaded.
class AppImageCacheNetworkWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString url;
        std::optional<BorderRadius> radius;
        std::optional<int> width;
        std::optional<int> height;
        BoxFit fit = BoxFit::cover;
        std::function<QWidget*()> errorWidget;
        std::optional<int> memCacheWidth;
        std::optional<int> memCacheHeight;
    };
    explicit AppImageCacheNetworkWidget(Params params, QWidget* parent = nullptr);

    enum class Shown { loading, image, error };
    Shown shown() const { return m_shown; }
    const QImage& image() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize decodeSize() const;
    void start();
    void showState(Shown shown);

    Params m_params;
    QStackedLayout* m_pages;
    // Each view is made when first shown.
    QWidget* m_loading = nullptr;
    FittedImage* m_image = nullptr;
    QWidget* m_error = nullptr;
    Shown m_shown = Shown::loading;
    QSize m_requested;
    bool m_started = false;
};

// A network picture loaded without any cache, 256 pixels wide by default and fitted to cover: an activity
// indicator while bytes arrive, then the picture passed through the frame (to make it tappable, say), or the
// error view when it fails.
class AppImageNetworkWithoutCacheWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString url;
        int width = 256;
        std::function<QWidget*()> errorWidget;
        std::function<QWidget*()> loadingWidget;
        std::function<QWidget*(QWidget* image)> frame;
    };
    explicit AppImageNetworkWithoutCacheWidget(Params params, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};
