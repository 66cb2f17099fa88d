/*
 * Builds each state of the chat view as a fresh widget tree and swaps it into a single layout
 * slot. The constructor puts up the spinner, and from then on the owner drives the view through
 * showLoading, showError and showMessages, which all end in replaceBody. Nothing is fetched or
 * patched here: new data means a new call to showMessages and a full rebuild, and the owner's
 * onReload is what the retry button, the empty view and the pull gesture are given.
 */
#include "ui/shared/widgets/chat_content.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/refresh_data_widget.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/translated.h"
#include "ui/shared/widgets/chat_message_group_by_date_item.h"

#include <QLabel>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kSpinnerSize = 36;
constexpr int kEmptyIconSize = 80;
constexpr int kTopSpacing = 4;

// The scroll area takes ownership of content, while the area itself has no parent yet, so the
// caller must put it into a layout or another widget. Install content's layout before calling
// this, as QScrollArea::setWidget requires. Because the area is resizable, content fills at least
// the viewport, which gives the stretches inside it room to work.
QScrollArea* plainScrollArea(QWidget* content) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setWidget(content);
    return area;
}

} // namespace

ChatContent::ChatContent(Params params, QWidget* parent) : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("chatContent"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Needs m_layout, since replaceBody adds the spinner to it.
    showLoading();
}

void ChatContent::replaceBody(QWidget* body) {
    // The old body may be running the click that led here, so it goes once control returns to the loop.
    if (m_body) {
        // A hidden widget takes no room in the layout, so the old and the new body don't share the
        // space until the deferred deletion runs.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_layout->addWidget(body);
}

void ChatContent::showLoading() {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("chatLoading"));
    auto* spinner = new CircularSpinner(kSpinnerSize, 3, body);
    spinner->setColor(QColor(CustomStyle::bgTitleChatPopup));
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    replaceBody(body);
}

void ChatContent::showError(const QString& errorText) {
    replaceBody(buildError(errorText));
}

QWidget* ChatContent::buildError(const QString& errorText) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // This stretch and its twin at the end centre the texts and the button vertically.
    column->addStretch(1);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("chatErrorTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("QLabel { %1 color: black; }")
                             .arg(styleConfig().textRegular.withSize(ScreenUtil::sp(13)).css()));
    column->addWidget(title);
    // An error text of nothing but whitespace gets no label, leaving just the title and the
    // button.
    if (!errorText.trimmed().isEmpty()) {
        auto* text = new QLabel(errorText);
        text->setObjectName(QStringLiteral("chatErrorText"));
        // Error texts can hold angle brackets; as plain text they show literally instead of being
        // read as markup.
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    column->addSpacing(4);
    auto* retry = new ButtonSimpleWidget({.onTap = m_params.onReload,
                                          .background = QColor(CustomStyle::bgButtonMain),
                                          .padding = QMargins(16, 8, 16, 8)});
    retry->setObjectName(QStringLiteral("chatRetry"));
    retry->setDefaultLabel([] { return S::current().tryAgain(); });
    retry->setTextStyle(styleConfig().textSemiBold.withSize(ScreenUtil::sp(13)));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    bindTexts(title, [title] { title->setText(S::current().unable_to_load_chat_content()); });

    auto* area = plainScrollArea(content);
    area->setObjectName(QStringLiteral("chatError"));
    return area;
}

void ChatContent::showMessages(const QList<ChatMessageModel>& messages) {
    if (!messages.isEmpty()) {
        replaceBody(buildList(messages));
        return;
    }
    auto* icon = new IconLabel(AppIcon::chat, CustomStyle::bgTitleChatPopup, kEmptyIconSize);
    auto* empty = new EmptyWidget({.text = &S::no_messages, .onRefresh = m_params.onReload, .picture = icon});
    empty->setObjectName(QStringLiteral("chatEmpty"));
    replaceBody(empty);
}

QList<ChatContent::Day> ChatContent::groupByLocalDay(const QList<ChatMessageModel>& messages) {
    QMap<QDate, QList<ChatMessageModel>> byDay;
    for (const ChatMessageModel& message : messages) {
        // The day depends on the local zone: a message created at 18:30 UTC is at 01:30 of the
        // next day in UTC+7 and is grouped there.
        const DateTime local = message.createdAt.toLocal();
        byDay[QDate(local.year(), local.month(), local.day())].append(message);
    }
    QList<Day> days;
    // QMap keeps its keys ascending, so walking back from the end yields the newest day first. The
    // step comes before the read because constEnd points past the last entry; an empty map never
    // enters the loop.
    for (auto it = byDay.constEnd(); it != byDay.constBegin();) {
        --it;
        days.append({it.key(), it.value()});
    }
    return days;
}

QWidget* ChatContent::buildList(const QList<ChatMessageModel>& messages) {
    const QList<Day> days = groupByLocalDay(messages);
    const QString ownDeviceId = LocalStorage::getMakeDeviceId();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, kTopSpacing, 0, m_params.bottomSpacing);
    column->setSpacing(0);
    // Drawn from the bottom up: a short list rests at the bottom, the newest day lowest.
    column->addStretch(1);
    // groupByLocalDay returns the newest day first, so the reverse walk adds the oldest at the top
    // and the newest at the bottom.
    for (auto day = days.crbegin(); day != days.crend(); ++day)
        column->addWidget(
            new ChatMessageGroupByDateItem(day->date, day->messages, days.size() > 1, ownDeviceId, content));

    QScrollArea* area = plainScrollArea(content);
    area->setObjectName(QStringLiteral("chatList"));
    QScrollBar* bar = area->verticalScrollBar();
    // Stays at the newest message while the view is at the bottom, as the list grows or the view resizes.
    const auto atBottom = std::make_shared<bool>(true);
    // Both handlers outlive this function, hence the shared flag. It starts true, so the first
    // layout scrolls to the end. Growing the range leaves the value alone: at 400 of 400, growth
    // to 500 finds the flag still true and moves to 500, while a reader at 300 has cleared it and
    // stays there.
    connect(bar, &QScrollBar::valueChanged, area, [bar, atBottom](int value) { *atBottom = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, area, [bar, atBottom](int, int maximum) {
        if (*atBottom)
            bar->setValue(maximum);
    });
    auto* refresh = new RefreshDataWidget(area, m_params.onReload, RefreshEdge::both);
    refresh->setObjectName(QStringLiteral("chatMessages"));
    return refresh;
}
