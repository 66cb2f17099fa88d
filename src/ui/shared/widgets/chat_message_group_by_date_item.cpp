/*
 * Turns the messages of one day into rows of a header line over a bubble. The group widget sorts
 * its own copy of the list, decides for each message whether it is the device's own, and hands it
 * to a ChatMessageItem, which picks side, colours and corners from that flag. BubbleLabel supplies
 * the sizes that let a bubble hug short text and wrap long text. Everything is built in the
 * constructors, so changed messages need a new group widget.
 */
#include "ui/shared/widgets/chat_message_group_by_date_item.h"

#include "ui/kit/safe_rich_text_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The style sheets below use name(), which yields #rrggbb without alpha; these colours are fully
// opaque, so nothing is lost.
const QColor kChipColor = QColor::fromRgba(0xFFE0E0E0);
const QColor kTimeColor = QColor::fromRgba(0xFF9E9E9E);
const QColor kOwnBubbleColor = QColor::fromRgba(0xFF607D8B);
const QColor kOtherBubbleColor = QColor::fromRgba(0xFFEEEEEE);
// Pixels kept free on the side away from the sender, so even a long bubble doesn't span the whole
// row.
constexpr int kFreeMargin = 60;
constexpr int kBubbleRadius = 16;
constexpr int kSpaceBelow = 12;

// The device id is a raw JSON value. Its type is checked first because reading a null or a number
// as a string would throw; such a message counts as someone else's.
bool isOwnMessage(const ChatMessageModel& message, const QString& ownDeviceId) {
    const Json& id = message.deviceId.json();
    return id.is_string() && QString::fromStdString(id.get<std::string>()) == ownDeviceId;
}

// A word-wrapped label as wide as its text on one line, at most as wide as it is given, and as tall as the text
// needs at that width; a plain word-wrapped label guesses a narrower width and can cut its text off.
class BubbleLabel : public QLabel {
public:
    QSize sizeHint() const override {
        const int width = naturalWidth();
        return {width, QLabel::heightForWidth(width)};
    }
    // A minimum width of 0 lets the layout squeeze the label below its one-line width, so long
    // text wraps instead of forcing the chat wider.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // Measures at the width the bubble will really take: offered 500 pixels with a natural width
    // of 200, the height is worked out for 200.
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, naturalWidth())); }

private:
    int naturalWidth() const {
        const QMargins margins = contentsMargins();
        return textWidth() + margins.left() + margins.right() + 2 * frameWidth() + 1;
    }

    // Laying the text out is costly and layouts ask for sizes often: measured once per text and font.
    int textWidth() const {
        // The width starts at -1, which forces the first measurement. After that a changed text or
        // font triggers a new one, including a font that arrives later through the style sheet.
        if (m_measuredWidth < 0 || text() != m_measuredText || font() != m_measuredFont) {
            QTextDocument document;
            // The default document margin would otherwise be added to the measured width.
            document.setDocumentMargin(0);
            document.setDefaultFont(font());
            document.setHtml(text());
            m_measuredText = text();
            m_measuredFont = font();
            // No text width is set on the document, so the ideal width is that of its longest
            // unwrapped line. Rounding up matters: 120.2 cut to 120 would be too narrow and push
            // the last word onto a new line.
            m_measuredWidth = int(std::ceil(document.idealWidth()));
        }
        return m_measuredWidth;
    }

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_measuredWidth = -1;
};

// One message: the sender and the local time over a bubble with the message's formatting; the bottom corner
// on the sender's side is square.
class ChatMessageItem : public QWidget {
public:
    ChatMessageItem(const ChatMessageModel& message, bool isMine, QWidget* parent) : QWidget(parent) {
        setObjectName(isMine ? QStringLiteral("chatMessageMine") : QStringLiteral("chatMessageOther"));
        const Qt::Alignment side = isMine ? Qt::AlignRight : Qt::AlignLeft;

        auto* sender = new QLabel(isMine ? QStringLiteral("Bạn") : message.userName);
        sender->setObjectName(QStringLiteral("chatSender"));
        // User names are shown literally, so markup characters in one have no effect.
        sender->setTextFormat(Qt::PlainText);
        sender->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textSemiBold.css()));
        auto* time = new QLabel(QStringLiteral(" | ") +
                                message.createdAt.toLocal().toQDateTime().toString(QStringLiteral("HH:mm:ss")));
        time->setObjectName(QStringLiteral("chatTime"));
        time->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }")
                                .arg(styleConfig().textRegular.withSize(ScreenUtil::sp(12)).css(), kTimeColor.name()));
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(0);
        header->addWidget(sender);
        header->addWidget(time);

        auto* body = new BubbleLabel;
        body->setObjectName(QStringLiteral("chatBody"));
        body->setWordWrap(true);
        setSafeRichText(body, message.message);
        const QString corners = isMine ? QStringLiteral("border-bottom-right-radius: 0px;")
                                       : QStringLiteral("border-bottom-left-radius: 0px;");
        // The corner rule (%5) must come after the general border-radius, because the later
        // declaration wins; the other way round, all four corners would be round.
        body->setStyleSheet(
            QStringLiteral("QLabel { %1 color: %2; background: %3; border-radius: %4px; %5 padding: 8px 12px; }")
                .arg(styleConfig().textRegular.withSize(ScreenUtil::sp(16)).css(),
                     isMine ? QStringLiteral("white") : QStringLiteral("black"),
                     (isMine ? kOwnBubbleColor : kOtherBubbleColor).name(), QString::number(kBubbleRadius), corners));

        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addLayout(header);
        column->setAlignment(header, side);
        // The alignment keeps the bubble at its own hinted width on the sender's side; without it
        // the label would be stretched across the column.
        column->addWidget(body, 0, side);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(isMine ? kFreeMargin : 0, 0, isMine ? 0 : kFreeMargin, kSpaceBelow);
        row->addLayout(column, 1);
    }
};

} // namespace

ChatMessageGroupByDateItem::ChatMessageGroupByDateItem(QDate date, QList<ChatMessageModel> messages, bool showDate,
                                                       const QString& ownDeviceId, QWidget* parent)
    : QWidget(parent), m_date(date) {
    setObjectName(QStringLiteral("chatDay"));
    // The list was passed by value, so sorting leaves the caller's untouched. The stable sort
    // keeps messages with the same creation time in the order given.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ChatMessageModel& a, const ChatMessageModel& b) { return a.createdAt < b.createdAt; });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    if (showDate) {
        auto* chip = new QLabel(date.toString(QStringLiteral("dd/MM/yyyy")));
        chip->setObjectName(QStringLiteral("chatDate"));
        chip->setStyleSheet(QStringLiteral("QLabel { %1 background: %2; border-radius: 10px; padding: 4px 12px; }")
                                .arg(styleConfig().textMedium.withSize(ScreenUtil::sp(12)).css(), kChipColor.name()));
        column->addWidget(chip, 0, Qt::AlignHCenter);
        column->addSpacing(8);
    }
    for (const ChatMessageModel& message : messages)
        column->addWidget(new ChatMessageItem(message, isOwnMessage(message, ownDeviceId), this));
}
