/*
 * Builds the progress view and its dialog, and gives the caller a move-only handle that closes it.
 * showProcessingDialog() creates the dialog, starts its opening as a detached task and wraps it in
 * the handle at once, so the caller never awaits the dialog itself. The view and the dialog both
 * ask windowTranslucencyAvailable(), so the white look goes with the bare view and the themed look
 * with the card. The handle keeps a QPointer, so a dialog deleted elsewhere reads as null.
 */
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_images.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/window_translucency.h"
#include "ui/kit/style.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kDisc = 120;
// 10 px more than the disc, which therefore sits (130 - 120) / 2 = 5 px in from each edge of the
// widget.
constexpr int kRing = 130;
constexpr int kMark = 64;

// The disc with the app's mark, and the ring turning around it in the given colour.
class ProcessingMark : public QWidget {
public:
    ProcessingMark(const QColor& ringColor, QWidget* parent) : QWidget(parent) {
        setFixedSize(kRing, kRing);
        auto* ring = new CircularSpinner(kRing, 4, this);
        ring->setColor(ringColor);
        ring->move(0, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CustomStyle::mainColor);
        const QRectF disc((kRing - kDisc) / 2.0, (kRing - kDisc) / 2.0, kDisc, kDisc);
        painter.drawEllipse(disc);
        const QPixmap mark = appImagePixmap(AppImage::loading, kMark, CustomStyle::secondColor);
        // On a high-density screen a pixmap can hold more pixels than it covers in the painter's
        // coordinates; centring needs the device-independent size.
        const QSizeF markSize = mark.deviceIndependentSize();
        painter.drawPixmap(QPointF(disc.center().x() - markSize.width() / 2, disc.center().y() - markSize.height() / 2),
                           mark);
    }
};

} // namespace

ProcessingWidget::ProcessingWidget(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(new QLabel(text, this)) {
    setObjectName(QStringLiteral("processingWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    // Over the shade the ring and the text are white; without translucency they lie on the window's light
    // background and take the second colour (apart from the disc) and the text colour.
    const bool overShade = windowTranslucencyAvailable();
    column->addWidget(new ProcessingMark(overShade ? QColor(Qt::white) : CustomStyle::secondColor, this), 0,
                      Qt::AlignHCenter);
    m_text->setObjectName(QStringLiteral("processingText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    const TextStyle textStyle = overShade ? styleConfig().textMedium.withColor(Qt::white) : styleConfig().textMedium;
    m_text->setStyleSheet(QStringLiteral("QLabel { %1 background: transparent; }").arg(textStyle.css()));
    column->addWidget(m_text);
    column->addStretch(1);
}

QString ProcessingWidget::text() const {
    return m_text->text();
}

void ProcessingWidget::setText(const QString& text) {
    m_text->setText(text);
}

ProcessingDialog::ProcessingDialog(const QString& text, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("processingDialog"));
    if (!windowTranslucencyAvailable()) {
        // The theme's dialog background is white: the view gets a card of its own, as the other dialogs do.
        DialogFrame* card = addCard(dialog_width::compact);
        card->column()->addWidget(new ProcessingWidget(text, card));
        return;
    }
    setFixedWidth(dialog_width::compact);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ProcessingWidget(text, this));
}

ProcessingDialogHandle::ProcessingDialogHandle(ProcessingDialogHandle&& other) noexcept : m_dialog(other.m_dialog) {
    // The source is emptied, or its destructor would close the dialog that now belongs to this
    // handle.
    other.m_dialog = nullptr;
}

ProcessingDialogHandle& ProcessingDialogHandle::operator=(ProcessingDialogHandle&& other) noexcept {
    if (this != &other) {
        // The dialog held so far is closed first, since no handle would point to it afterwards.
        // The self-check keeps a move onto itself from closing the dialog.
        close();
        m_dialog = other.m_dialog;
        other.m_dialog = nullptr;
    }
    return *this;
}

ProcessingDialogHandle::~ProcessingDialogHandle() {
    close();
}

void ProcessingDialogHandle::close() {
    // The member is cleared before done() runs, so code that the finishing dialog triggers finds
    // this handle already empty if it comes back here.
    QPointer<QDialog> dialog = m_dialog;
    m_dialog = nullptr;
    if (dialog)
        dialog->done(QDialog::Accepted);
}

bool ProcessingDialogHandle::isOpen() const {
    // A dialog that exists but is not visible counts as not open, though close() still ends it.
    return m_dialog && m_dialog->isVisible();
}

void ProcessingDialogHandle::setText(const QString& text) {
    // The view is a direct child of the dialog or lies inside the card; findChild() searches the
    // whole tree and finds it in both cases.
    if (auto* shown = m_dialog ? m_dialog->findChild<ProcessingWidget*>() : nullptr)
        shown->setText(text);
}

ProcessingDialogHandle showProcessingDialog(QWidget* context, std::optional<QString> text) {
    auto* dialog = new ProcessingDialog(text.value_or(S::current().processing()));
    startDetached(openAppDialog(Navigator::of(context), dialog));
    return ProcessingDialogHandle(dialog);
}
