/*
 * Draws a bank account as a column of centred texts, with a picture of its fixed QR code when one
 * applies. InfoBankQRWidget keeps the account and one flag, and builds its whole content again
 * from the two whenever the toggle is tapped. The picture is an ImageQRWidget, which loads it from
 * the network and wraps the loaded image so that it reacts to taps. An account with qrType 1 has
 * its picture at once, one with qrType 3 after the toggle, and other types show text alone.
 */
#include "ui/pages/checkout/payment_qr_code/info_bank_qr_widget.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/network_image.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/image_dialogs/image_dialogs.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kQrSide = 256;

// Plain text format keeps markup characters in account data visible as typed; with Qt's automatic
// detection a name holding tags could be drawn as rich text.
QLabel* centred(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(css);
    return label;
}

// The loaded QR image; a tap shows it full screen.
class TappableImage : public QWidget {
public:
    explicit TappableImage(FittedImage* image) : m_image(image) {
        setObjectName(QStringLiteral("imageQrLoaded"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // Adding the image to the layout makes it a child of this widget, so m_image stays valid
        // without being deleted here.
        column->addWidget(image);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QWidget::mouseReleaseEvent(event);
        showImageWidget(this, {.imageProvider = m_image->image()});
    }

private:
    FittedImage* m_image;
};

// The card is returned without a parent; whoever calls this must place it in a layout or under a
// parent.
QWidget* loadingError() {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setAlignment(Qt::AlignCenter);
    // This QColor constructor ignores the alpha byte, so the six-digit value gives an opaque red.
    column->addWidget(new IconLabel(AppIcon::info, QColor(0xD32F2F), 28), 0, Qt::AlignCenter);
    column->addWidget(centred(S::current().qr_code_loading_error(), QString(), card));
    return card;
}

} // namespace

ImageQRWidget::ImageQRWidget(const QString& address, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageQr"));
    // The size is fixed before anything loads, so the layout around it stays still whether a
    // picture, a text or an error ends up inside.
    setFixedSize(kQrSide, kQrSide);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // An address of nothing but spaces counts as blank. Trimming serves this test only; the load
    // below gets the address as it came.
    if (address.trimmed().isEmpty())
        column->addWidget(centred(S::current().no_qr_code(), QString(), this));
    else
        // The account's QR picture may be replaced at any time: it is fetched each time, never cached.
        column->addWidget(new AppImageNetworkWithoutCacheWidget({.url = address,
                                                                 .width = kQrSide,
                                                                 .errorWidget = loadingError,
                                                                 .frame = [](QWidget* image) -> QWidget* {
                                                                     // The cast is unchecked, so the image widget must
                                                                     // hand its frame function a FittedImage.
                                                                     return new TappableImage(
                                                                         static_cast<FittedImage*>(image));
                                                                 }},
                                                                this));
}

InfoBankQRWidget::InfoBankQRWidget(const UserBankModel& bank, QWidget* parent) : QWidget(parent), m_bank(bank) {
    setObjectName(QStringLiteral("infoBankQr"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void InfoBankQRWidget::rebuild() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(6);
    column->addWidget(centred(m_bank.title, QStringLiteral("font-size: 16px; font-weight: 700;"), content));
    // With type 1 the order is title, picture, holder, number, bank. With type 3 and the flag off
    // it is title, holder, bank, notice, toggle; a tap adds the picture under the title.
    const bool fixedOnly = m_bank.qrType == 1;
    if (fixedOnly || m_showFixedQr)
        column->addWidget(new ImageQRWidget(m_bank.qrCode, content), 0, Qt::AlignCenter);
    column->addWidget(centred(m_bank.fullName, QStringLiteral("font-size: 15px;"), content));
    // The number goes with type 1 only, even while a type 3 account has its picture open.
    if (fixedOnly)
        column->addWidget(centred(m_bank.bankNumber, QStringLiteral("font-size: 15px; font-weight: 700;"), content));
    column->addWidget(centred(m_bank.bankName, QStringLiteral("font-size: 15px;"), content));
    if (!fixedOnly) {
        column->addWidget(
            centred(QStringLiteral("QR thanh toán sẽ được mở tự động"), QStringLiteral("color: #D32F2F;"), content));
        if (m_bank.qrType == 3) {
            auto* toggle =
                new ButtonWithIconWidget({.onTap =
                                              [this] {
                                                  // The flag flips first because rebuild reads it. The
                                                  // rebuild comes last, since it swaps out the content
                                                  // that holds this very button.
                                                  m_showFixedQr = !m_showFixedQr;
                                                  rebuild();
                                              },
                                          .text = QStringLiteral("Xem mã QR cố định"),
                                          .background = QColor(0xE8, 0xEF, 0xE9),
                                          .foreground = CustomStyle::bgButtonMain,
                                          .icon = m_showFixedQr ? AppIcon::visibilityOff : AppIcon::visibility},
                                         content);
            toggle->setObjectName(QStringLiteral("infoBankShowFixedQr"));
            column->addWidget(toggle, 0, Qt::AlignCenter);
        }
    }
    // The new content is complete before the swap. On the first call, from the constructor,
    // m_content is still null.
    replaceContent(this, m_content, content);
}
