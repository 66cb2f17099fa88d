#pragma once

#include "ui/kit/app_dialog.h"

#include <QImage>
#include <QMargins>

#include <QCoro/QCoroTask>

#include <optional>

class ButtonCirMenuWidget;

struct ImageWidgetOptions {
    // A picture already in memory.
    std::optional<QImage> imageProvider;
    // A network picture, kept in the disk cache.
    std::optional<QString> imageUrl;
    // A view to show as the picture; it wins over the other two.
    QWidget* imageWidget = nullptr;
    QMargins padding;
};

// The picture viewer: half the window wide and 95 % of its height, square corners, a round close button
// over its top-right corner. A tap outside, the back action or the close button closes it.
class ViewImageDialog : public AppDialog {
    Q_OBJECT
public:
    ViewImageDialog(const ImageWidgetOptions& options, QSize windowSize, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ButtonCirMenuWidget* m_close;
};

// Opens the picture viewer and returns at once.
void showImageWidget(QWidget* context, ImageWidgetOptions options);

// Shows the printer cabling guide with a red close button under it; a tap outside or the back action closes
// it too. Completes when it has closed.
QCoro::Task<> showFullImageDialog(QWidget* context);
