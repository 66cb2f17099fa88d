/*
 * Shows a short message in a separate window over the bottom of a host window. The public
 * functions end in showBar, which takes the host from the navigator, hides the bar noted in a
 * property of that host, notes the new one there and starts the timer that removes it. The bar
 * works out its own place from the host's geometry, and does so again when the host moves or
 * changes size.
 */
#include "ui/kit/show_snackbar.h"

#include "base/l10n/l10n.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kShowMilliseconds = 1000;
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

// A white check mark.
class CheckIcon : public QWidget {
public:
    explicit CheckIcon(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF{{5, 12.5}, {10, 17.5}, {19.5, 7}});
    }
};

// The message bar: a window of its own that floats over the bottom of its host window, above the dialogs
// and sheets open there, and follows the host's place and size. It never takes the keyboard focus.
class SnackBar : public QWidget {
public:
    SnackBar(QWidget* host, const QString& text, bool withCheck)
        : QWidget(host, Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("doneSnackBar"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        // A plain QWidget subclass paints no style-sheet background without this attribute.
        setAttribute(Qt::WA_StyledBackground);
        setProperty("role", QStringLiteral("messageBar"));
        setStyleSheet(
            QStringLiteral("#doneSnackBar { background: %1; }").arg(CustomStyle::secondColor.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(8);
        if (withCheck)
            row->addWidget(new CheckIcon(this));
        auto* label = showingPlainText(new QLabel(text, this));
        label->setObjectName(QStringLiteral("doneSnackBarText"));
        label->setWordWrap(true);
        label->setStyleSheet(styleConfig().textRegular.withColor(Qt::white).css());
        row->addWidget(label, 1);
        host->installEventFilter(this);
        place();
    }

protected:
    // The constructor hands the host to QWidget as parent, so parent() is the widget being
    // watched. The event is passed on, so the host still handles its own move or resize.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            place();
        return QWidget::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Rounded by its shape: a window's transparent corners may show black.
        QPainterPath shape;
        const double radius = styleConfig().radiusSmall;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        // The mask depends on the size, so each resize builds it anew.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    void place() {
        const QWidget* host = parentWidget();
        // A host 1000 wide gives min(640, 968) = 640, centred with 180 on each side; one 400 wide
        // gives 368 with 16 on each side.
        const int width = std::min(kMaxWidth, host->width() - 2 * kMargin);
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        // The bar is a window, so setGeometry takes screen coordinates, not the host's.
        const QPoint origin = host->mapToGlobal(QPoint(0, 0));
        setGeometry(origin.x() + (host->width() - width) / 2, origin.y() + host->height() - kMargin - height, width,
                    height);
        raise();
    }
};

void showBar(QWidget* context, const QString& text, bool withCheck) {
    QWidget* host = Navigator::of(context)->window();
    static const char* const kCurrent = "zanthorDoneSnackBar";
    // deleteLater destroys the old bar only once control returns to the event loop, after the new
    // bar has taken over the property.
    if (auto* previous = host->property(kCurrent).value<QWidget*>()) {
        previous->hide();
        previous->deleteLater();
    }
    auto* bar = new SnackBar(host, text, withCheck);
    host->setProperty(kCurrent, QVariant::fromValue<QWidget*>(bar));
    QObject::connect(bar, &QObject::destroyed, host, [host, bar] {
        // A replaced bar is destroyed while the property already names its successor, so only the
        // bar still noted may clear it. The pointer is compared, not followed.
        if (host->property(kCurrent).value<QWidget*>() == bar)
            host->setProperty(kCurrent, QVariant());
    });
    bar->show();
    // With the bar as context, the timer's call is dropped if the bar is destroyed first.
    QTimer::singleShot(kShowMilliseconds, bar, [bar] {
        bar->hide();
        bar->deleteLater();
    });
}

} // namespace

void showDoneSnackBar(QWidget* context, const QString& text) {
    showBar(context, text, true);
}

void showSnackBar(QWidget* context, const QString& text) {
    showBar(context, text, false);
}

void showNotAvailableYet(QWidget* context) {
    showSnackBar(context, S::current().notAvailableYet());
}
