/*
 * Puts a picture and a text into a scroll area, hands that area to a refresh widget, and makes the
 * refresh widget the only item of the outer layout. The text is set through bindTexts(), and the
 * refresh action is moved out of the parameters into the refresh widget. The sold-out badge is
 * separate: it has no children and paints itself.
 */
#include "ui/kit/empty_widget.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_images.h"
#include "ui/kit/refresh_data_widget.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/translated.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kPictureWidth = 220;

} // namespace

EmptyWidget::EmptyWidget(Params params, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyWidget"));
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("emptyList"));
    // The body grows to the viewport's size, which gives the two equal stretches in its column
    // room to centre the picture and the text.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    body->setObjectName(QStringLiteral("emptyBody"));
    auto* column = new QVBoxLayout(body);
    column->addStretch(1);
    QWidget* picture = params.picture;
    if (!picture) {
        auto* label = new QLabel;
        label->setPixmap(appImagePixmap(AppImage::productEmpty, kPictureWidth));
        picture = label;
    }
    // The body becomes the parent, so a picture handed in by the caller is deleted with it.
    picture->setParent(body);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_text = new QLabel(body);
    m_text->setObjectName(QStringLiteral("emptyText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("QLabel { %1 color: #757575; }").arg(styleConfig().textMedium.css()));
    column->addWidget(m_text);
    column->addStretch(1);
    area->setWidget(body);
    // The text is copied into the lambda because params ends with the constructor.
    bindTexts(this, [this, text = params.text] { m_text->setText(text ? text->text() : S::current().noProducts()); });

    m_refresh = new RefreshDataWidget(area, std::move(params.onRefresh), RefreshEdge::both, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_refresh);
}

QString EmptyWidget::text() const {
    return m_text->text();
}

ProductOutOfStockCircleWidget::ProductOutOfStockCircleWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("productOutOfStock"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProductOutOfStockCircleWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // QRectF gives the exact middle: 42 for a width of 84, where QRect::center() would give 41.
    const QPointF centre = QRectF(rect()).center();
    painter.setBrush(QColor(255, 255, 255, 138));
    painter.drawEllipse(centre, 42, 42);
    // This disc covers all but the outer 42 - 38 = 4 pixels of the white one, which leaves the
    // ring.
    painter.setBrush(QColor(0, 0, 0, 138));
    painter.drawEllipse(centre, 38, 38);
    painter.setPen(Qt::white);
    painter.setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(12)).font(font()));
    painter.drawText(QRectF(centre.x() - 38, centre.y() - 38, 76, 76), Qt::AlignCenter, QStringLiteral("Hết món"));
}
