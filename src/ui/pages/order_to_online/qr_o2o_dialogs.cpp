/*
 * Shows an order's QR code for ordering at the table and leads from it to printing. A tap on the
 * floating button opens the QR dialog, whose print button loads the printers through the notifier
 * and ends the dialog with a result code. On kPrintersLoaded the floating button then opens the
 * printer chooser. All three widgets share one notifier, whose state holds the selected order, the
 * printers and the chosen printer. The chooser and the floating button listen to that state and
 * refresh themselves, while the QR dialog is filled once, in its constructor.
 */
#include "ui/pages/order_to_online/qr_o2o_dialogs.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/text/link_text.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/navigator.h"
#include "ui/kit/qr_code_view.h"
#include "ui/kit/style.h"
#include "ui/pages/order_to_online/order_to_online_notifier.h"
#include "ui/pages/order_to_online/request_status_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 140;
const QColor kQrDarkGrey = QColor::fromRgba(0xFF616161);
const QColor kLightGrey = QColor::fromRgba(0xFFE0E0E0);
const QColor kSelectedRow = QColor::fromRgba(0xFFEEEEEE);
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);

// Plain text format keeps "<" or "&" in a table name or order code from being read as markup. Word
// wrap makes long text grow downwards instead of widening the card.
QLabel* centred(const QString& text, const QFont& font, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// The table name on at most five lines, the last one cut with an ellipsis.
QString atMostFiveLines(const QString& text, const QFont& font, int width) {
    // The font has to be the one the label is drawn with, and the width no greater than the
    // label's, or the lines counted here differ from those on screen.
    const QFontMetrics metrics(font);
    const QRect five(0, 0, width, metrics.lineSpacing() * 5);
    // The very tall rectangle lets the text wrap as far as it needs, so the measured height is
    // that of the whole text. With a line spacing of 17 the limit is 85, and text up to 85 high
    // comes back unchanged.
    if (metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() <= five.height())
        return text;
    QString cut = text;
    // Each pass drops one character from the end and measures again with the ellipsis added,
    // because the ellipsis itself can push a word onto a sixth line. The loop also stops at an
    // empty string, so a width too narrow for any text yields the ellipsis alone.
    while (!cut.isEmpty() &&
           metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, cut + QStringLiteral("…")).height() >
               five.height())
        cut.chop(1);
    return cut + QStringLiteral("…");
}

} // namespace

// Builds all the content from the arguments and does not listen to the state, so a later change of
// the selected order leaves an open dialog as it is. The notifier is kept for printQr().
QRO2ODialog::QRO2ODialog(QStringList links, const QString& tableName, const QString& orderCode,
                         std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : AppDialog(parent), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("qrO2ODialog"));
    auto* frame = addCard(dialog_width::compact);
    QVBoxLayout* column = frame->column();
    const StyleConfig& style = styleConfig();
    const S& s = S::current();
    // The width at which the table name is measured, 80 less than the card. If the card's inner
    // margins grow past that, the label wraps sooner than atMostFiveLines() counted.
    const int textWidth = dialog_width::compact - 80;
    column->addWidget(
        centred(s.qr_order_to_online(), style.textRegular.withSize(14).font(), frame, QStringLiteral("qrO2OTitle")));
    column->addSpacing(8);
    const QFont bold = style.textBold.withSize(14).font();
    column->addWidget(
        centred(s.order().toUpper() + QLatin1Char(' ') + orderCode, bold, frame, QStringLiteral("qrO2OOrderCode")));
    // The word for "table" is joined on before the measuring, so it counts towards the five lines.
    // Only that word is put in capitals; the name keeps its own case.
    column->addWidget(centred(atMostFiveLines(s.table().toUpper() + QLatin1Char(' ') + tableName, bold, textWidth),
                              bold, frame, QStringLiteral("qrO2OTable")));
    column->addSpacing(12);

    auto* codes = new QWidget;
    auto* flow = new FlowLayout(8, 8, codes);
    for (const QString& link : links) {
        auto* code = new QrCodeView(percentEncodedLink(link), codes);
        code->setObjectName(QStringLiteral("qrO2OCode"));
        code->setFixedSize(QrCodeView::kDefaultSide, QrCodeView::kDefaultSide);
        flow->addWidget(code);
    }
    auto* area = new QScrollArea(frame);
    area->setFrameShape(QFrame::NoFrame);
    // The scroll area resizes its content to fit, so the maximum width set on the content further
    // down is what keeps it one code wide.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAlignment(Qt::AlignHCenter);
    area->setWidget(codes);
    // One whole code stays visible even when the dialog is squeezed; the 4 extra pixels leave a
    // little room around it.
    area->setMinimumHeight(QrCodeView::kDefaultSide + 4);
    codes->setMaximumWidth(QrCodeView::kDefaultSide);
    auto* centre = new QHBoxLayout;
    centre->addWidget(area, 0, Qt::AlignHCenter);
    area->setFixedWidth(QrCodeView::kDefaultSide + 4);
    column->addLayout(centre);
    column->addSpacing(12);

    column->addWidget(centred(s.use_camera_zalo_to_scan_the_code(), style.textRegular.font(), frame,
                              QStringLiteral("qrO2OScanHint")));
    column->addSpacing(8);
    // The tap handler cannot await, so the coroutine is started detached. Nobody watches it from
    // here, which is why printQr() itself deals with repeated taps and with a dialog that is gone.
    auto* print = new ButtonSimpleWidget({.onTap = [this] { startDetached(printQr()); },
                                          .text = s.print_QR(),
                                          .background = CustomStyle::secondColor,
                                          .minimumWidth = kButtonWidth},
                                         frame);
    print->setObjectName(QStringLiteral("qrO2OPrint"));
    auto* close = new ButtonCancelWidget({.onTap = [this] { reject(); }, .text = s.close()}, frame);
    close->setObjectName(QStringLiteral("qrO2OClose"));
    close->setMinimumButtonWidth(kButtonWidth);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addStretch(1);
    row->addWidget(print);
    row->addWidget(close);
    row->addStretch(1);
    column->addLayout(row);
    setEnterButton(print);
}

QCoro::Task<> QRO2ODialog::printQr() {
    // A second tap during the load ends here, so one dialog runs one load at a time and finishes
    // once.
    if (m_loading)
        co_return;
    m_loading = true;
    // The coroutine can outlive the dialog while it waits, and a raw "this" would not show that.
    // The QPointer turns null when the dialog is destroyed.
    const QPointer<QRO2ODialog> self(this);
    auto loading = m_notifier->getPrinters();
    const bool loaded = co_await std::move(loading);
    if (!self)
        co_return;
    // This writes to a member, so it has to stay below the check of self.
    m_loading = false;
    // The dialog may already have been closed during the load yet still exist. Calling done() only
    // while it is visible avoids finishing it a second time.
    if (isVisible())
        done(loaded ? kPrintersLoaded : kPrintersNotLoaded);
}

PrinterContentDialog::PrinterContentDialog(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : AppDialog(parent), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("printerContentDialog"));
    setBackClosable(true);
    auto* frame = addCard(dialog_width::compact);
    QVBoxLayout* column = frame->column();
    column->addWidget(centred(S::current().choose_printer_o2o(), styleConfig().textSemiBold.withSize(16).font(), frame,
                              QStringLiteral("printerChooserTitle")));
    column->addSpacing(12);
    m_content = new QWidget(frame);
    column->addWidget(m_content);
    // The selector picks the two parts of the state that rebuild() draws from. The handler ignores
    // the value it is given, since rebuild() reads the state afresh.
    m_follow = m_notifier->listen(
        [](const OrderToOnlineState& state) { return std::pair(state.printers, state.printerSelect); },
        [this](const auto&) { rebuild(); });
    // The first fill is made here, after m_content has been put into the column, because rebuild()
    // finds its place by replacing that widget.
    rebuild();
}

// Draws the whole content again from the current state instead of patching rows, so the ticks, the
// colours and the print button cannot drift apart.
void PrinterContentDialog::rebuild() {
    const OrderToOnlineState& state = m_notifier->state();
    auto* fresh = new QWidget;
    auto* column = new QVBoxLayout(fresh);
    // replaceWidget() puts the new widget in the old one's place and hands back the old layout
    // item, which the caller owns; the delete frees that item, not the old widget.
    delete m_content->parentWidget()->layout()->replaceWidget(m_content, fresh);
    // A tap on a row changes the chosen printer and so can lead back here while that row's handler
    // is still running. The old content is therefore discarded and not deleted on the spot.
    discardWidget(m_content);
    m_content = fresh;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const StyleConfig& style = styleConfig();
    const S& s = S::current();
    if (state.printers.isEmpty()) {
        column->addWidget(
            centred(s.no_printers(), style.textRegular.withSize(15).font(), m_content, QStringLiteral("noPrinters")));
    }
    for (const IpOrderModel& printer : state.printers) {
        // The choice is optional, and an empty optional equals no printer, so no row is marked
        // before a choice is made.
        const bool chosen = state.printerSelect == printer;
        // The handler holds its own copies of the notifier and the printer, so it does not depend
        // on the state's list, which may be replaced while the row is on screen.
        auto* row =
            new TapArea([notifier = m_notifier, printer] { notifier->changePrinterSelect(printer); }, m_content);
        row->setObjectName(QStringLiteral("printerRow"));
        row->setProperty("chosen", chosen);
        row->setMinimumHeight(56);
        row->setAttribute(Qt::WA_StyledBackground);
        // The selector by object name limits the background and the rounded corners to the row
        // itself; without it the labels inside would take them too.
        row->setStyleSheet(QStringLiteral("#printerRow { background: %1; border-radius: 12px; }")
                               .arg(chosen ? kSelectedRow.name() : QStringLiteral("white")));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(printer.name, row);
        name->setObjectName(QStringLiteral("printerName"));
        name->setTextFormat(Qt::PlainText);
        name->setFont(style.textMedium.withSize(15).font());
        texts->addWidget(name);
        auto* address = new QLabel(printer.ip + QStringLiteral(": ") + QString::number(printer.port), row);
        address->setTextFormat(Qt::PlainText);
        address->setFont(style.textRegular.font());
        texts->addWidget(address);
        line->addLayout(texts, 1);
        if (chosen)
            line->addWidget(new IconLabel(AppIcon::checkCircle, kGreen, 24, row));
        column->addWidget(row);
    }
    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch(1);
    auto* close = new ButtonSimpleWidget(
        {.onTap = [this] { reject(); }, .text = s.close(), .background = kQrDarkGrey, .minimumWidth = kButtonWidth},
        m_content);
    close->setObjectName(QStringLiteral("printerChooserClose"));
    buttons->addWidget(close);
    // With no printers there is nothing to print on, so only the close button is shown.
    if (!state.printers.isEmpty()) {
        const bool chosen = state.printerSelect.has_value();
        auto* print = new ButtonSimpleWidget({.onTap =
                                                  [this] {
                                                      // The button is grey without a choice but still
                                                      // takes taps, so the choice is checked here, against
                                                      // the state at the time of the tap.
                                                      if (!m_notifier->state().printerSelect)
                                                          return;
                                                      // The local copy keeps the notifier at hand once
                                                      // accept() has closed the dialog, so the print does
                                                      // not reach through the dialog's members.
                                                      const auto notifier = m_notifier;
                                                      accept();
                                                      startDetached(notifier->printQRCode());
                                                  },
                                              .text = s.print(),
                                              .background = chosen ? CustomStyle::bgButtonMain : kLightGrey,
                                              .textColor = chosen ? QColor(Qt::white) : kQrDarkGrey,
                                              .minimumWidth = kButtonWidth},
                                             m_content);
        print->setObjectName(QStringLiteral("printerChooserPrint"));
        buttons->addWidget(print);
        // Each rebuild makes a new print button, so the Enter key has to be pointed at it again.
        setEnterButton(print);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void showPrinterDialog(QWidget* page, std::shared_ptr<OrderToOnlinePageNotifier> notifier) {
    startDetached(openAppDialog(Navigator::of(page), new PrinterContentDialog(std::move(notifier)), true));
}

ShowQRO2OFab::ShowQRO2OFab(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : ButtonWithIconWidget({.onTap = nullptr,
                            .text = S::current().view_order_qr(),
                            .background = CustomStyle::mainColor,
                            .foreground = Qt::white,
                            .icon = AppIcon::qrCode,
                            .padding = QMargins(16, 8, 20, 8),
                            .cornerRadius = 16,
                            .iconSize = 48},
                           parent),
      m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("showQRO2OFab"));
    setCursor(Qt::PointingHandCursor);
    // The tap handler is set here and not among the base class arguments, where it is null,
    // because it needs the finished object.
    setOnTap([this] { startDetached(openQr()); });
    m_follow = m_notifier->listen(
        [](const OrderToOnlineState& state) { return std::pair(state.selectedOrder, state.beingPaid); },
        [this](const auto&) { follow(); });
    follow();
}

void ShowQRO2OFab::follow() {
    const OrderToOnlineState& state = m_notifier->state();
    // The order is tested first, as the last condition reads through the optional. These are the
    // state's selectedOrder and beingPaid, the same two parts the subscription selects.
    setVisible(state.selectedOrder && !state.beingPaid && !state.selectedOrder->qrO2O.isEmpty());
    // Raising puts the button above its sibling widgets, which could otherwise cover it.
    // isVisible() is also false while a parent is hidden, so in that case the stacking order stays
    // as it was.
    if (isVisible())
        raise();
}

QCoro::Task<> ShowQRO2OFab::openQr() {
    // A copy, because the selected order in the state can change while the dialog is open.
    const std::optional<OrderModel> order = m_notifier->state().selectedOrder;
    if (!order || order->qrO2O.isEmpty())
        co_return;
    const QPointer<ShowQRO2OFab> self(this);
    // Only the first link is passed on, so the dialog shows one code even when the order has
    // several.
    auto* dialog = new QRO2ODialog({order->qrO2O.first()}, order->name, order->orderCode, m_notifier);
    auto showing = openAppDialog(Navigator::of(this), dialog, false);
    const std::optional<QVariant> result = co_await std::move(showing);
    // The printer chooser follows only a result of 1, kPrintersLoaded. A dialog closed without a
    // result, or with 2 for a failed load, ends here. The test of self comes first because the
    // later steps use this widget.
    if (!self || !result || result->toInt() != QRO2ODialog::kPrintersLoaded || !isContextAttached(self))
        co_return;
    showPrinterDialog(parentWidget(), m_notifier);
}
