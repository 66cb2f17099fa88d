/*
 * Builds the three result bodies of the update page: already up to date, check failed, and new
 * release available. Each is a vertical column with a stretch at both ends, which keeps its
 * content in the middle of whatever height it gets. The widgets hold no update logic: retry,
 * update and browser clicks go out through callbacks handed to the constructors. The one part that
 * changes after construction is the action area of the release body, which setDownloading switches
 * between a button and a waiting text.
 */
#include "ui/pages/update_app/update_app_widgets.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/server_config_widgets.h"
#include "ui/kit/style.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor kGreen = QColor::fromRgba(0xFF43A047);
const QColor kErrorRed = QColor::fromRgba(0xFFE53935);
const QColor kDarkRed = QColor::fromRgba(0xFFB71C1C);
const QColor kCardColor = QColor::fromRgba(0xFFF2F2F2);
constexpr int kUpdateIconSize = 50;

// Labels made here wrap and can be selected with the mouse, so a version or an error text can be
// copied. A style without a colour sets no style sheet, which leaves the label its inherited text
// colour.
QLabel* text(const QString& value, const TextStyle& style, QWidget* parent, Qt::Alignment align = Qt::AlignCenter) {
    auto* label = showingPlainText(new QLabel(value, parent));
    label->setFont(style.font());
    if (style.color)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(style.color->name()));
    label->setAlignment(align);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

TextStyle headline() {
    return styleConfig().textMedium.withSize(15);
}

// A light grey card a third of the page wide: an optional heading over lines of title and value.
class InfoCard : public QFrame {
public:
    // The heading is optional: when present it takes row 0 across both columns and the lines start
    // at row 1, otherwise the lines start at row 0. The row counter moves on only after the value
    // is placed, so a title and its value share a row.
    InfoCard(const std::optional<QString>& heading, const QList<QPair<QString, QString>>& lines, QWidget* parent)
        : QFrame(parent) {
        setObjectName(QStringLiteral("updateInfoCard"));
        // The selector names this object, so the background and the rounded corners do not spread
        // to the labels inside the card.
        setStyleSheet(
            QStringLiteral("#updateInfoCard { background: %1; border-radius: 12px; }").arg(kCardColor.name()));
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(16, 12, 16, 12);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(8);
        int row = 0;
        if (heading)
            grid->addWidget(text(*heading, headline(), this, Qt::AlignLeft), row++, 0, 1, 2);
        for (const auto& [title, value] : lines) {
            auto* name = text(title, styleConfig().textRegular.withColor(QColor::fromRgba(0x8A000000)), this,
                              Qt::AlignLeft | Qt::AlignTop);
            // Titles stay on one line. Together with the stretch on column 1 below, this leaves
            // the remaining width to the values, and a long release note wraps there instead of
            // squeezing its title.
            name->setWordWrap(false);
            grid->addWidget(name, row, 0);
            auto* shown = text(value, styleConfig().textSemiBold, this, Qt::AlignRight | Qt::AlignTop);
            shown->setObjectName(QStringLiteral("updateInfoValue"));
            grid->addWidget(shown, row++, 1);
        }
        grid->setColumnStretch(1, 1);
    }
};

// A row holding the widget at a third of the row's width, centred.
QWidget* thirdWide(QWidget* content, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Three items of equal stretch share the width: in a row 900 pixels wide the content gets
    // about 300, with the same amount free on each side. Content whose minimum width is larger
    // takes more than its third.
    layout->addStretch(1);
    content->setParent(row);
    layout->addWidget(content, 1);
    layout->addStretch(1);
    return row;
}

} // namespace

UpdateAppVersionIsLatesetWidget::UpdateAppVersionIsLatesetWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("updateAppVersionIsLateset"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new IconLabel(AppIcon::verifiedUser, kGreen, kUpdateIconSize, this), 0, Qt::AlignHCenter);
    auto* version = text(appConfig().version, headline(), this);
    version->setObjectName(QStringLiteral("updateAppCurrentVersion"));
    column->addWidget(version);
    column->addWidget(
        text(QStringLiteral("Thiết bị đang sử dụng phiên bản mới nhất"), styleConfig().textRegular, this));
    column->addStretch(1);
}

// The retry callback is moved into the error widget that carries the button; this widget keeps no
// copy of it.
UpdateAppCheckErrorWidget::UpdateAppCheckErrorWidget(std::function<void()> onRetry, const QString& errorText,
                                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("updateAppCheckError"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new IconLabel(AppIcon::error, kErrorRed, kUpdateIconSize, this), 0, Qt::AlignHCenter);
    // The failure's own text is optional. With an empty one the label is left out entirely, so the
    // column shows no blank gap above the general message.
    if (!errorText.isEmpty()) {
        auto* error = text(errorText, styleConfig().textRegular.withColor(kDarkRed), this);
        error->setObjectName(QStringLiteral("updateAppCheckErrorText"));
        column->addWidget(error);
    }
    column->addWidget(new AppErrorSimpleWidget(
        std::move(onRetry),
        QStringLiteral("Có lỗi xảy ra, vui lòng thử lại\nHãy đảm bảo thiết bị đã được kết nối mạng"), std::nullopt,
        this));
    column->addStretch(1);
}

// The record is read only during construction, so a changed release needs a new widget. The labels
// copy what they show, and the two callbacks are moved into their buttons, which means that the
// caller's objects need not outlive this call.
BodyUpdateWidget::BodyUpdateWidget(const AppUpdateModel& record, std::function<void()> onUpdate,
                                   std::function<void()> onBrowser, const QString& downloadSite, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bodyUpdate"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new IconLabel(AppIcon::share, kGreen, kUpdateIconSize, this), 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("Có phiên bản mới"), headline(), this));
    if (record.isRequired) {
        auto* required = text(QStringLiteral("Phiên bản cập nhật bắt buộc, vui lòng cập nhật để tiếp tục sử dụng!"),
                              styleConfig().textSemiBold.withColor(CustomStyle::redColor), this);
        required->setObjectName(QStringLiteral("updateRequiredNotice"));
        column->addWidget(required);
    }
    // The device's version has a card of its own above the release's card, so the user can compare
    // the two before updating.
    column->addWidget(thirdWide(
        new InfoCard(std::nullopt, {{QStringLiteral("Phiên bản trên thiết bị"), appConfig().version}}, this), this));
    const QString released = DateTimeUtils::formatToString(QStringLiteral("dd/MM/yyyy"), record.timeRelease);
    column->addWidget(thirdWide(new InfoCard(QStringLiteral("Thông tin phiên bản mới"),
                                             {{QStringLiteral("Mã phiên bản"), record.version},
                                              {QStringLiteral("Ngày phát hành"), released},
                                              {S::current().note(), record.note}},
                                             this),
                                this));

    // Page 0 is the update button and page 1 the waiting text. setDownloading selects them by
    // these numbers, so the order of the two addWidget calls below must not change.
    m_action = new QStackedWidget(this);
    auto* update = new ButtonWithIconWidget({.onTap = std::move(onUpdate),
                                             .text = QStringLiteral("Cập nhật ngay"),
                                             .background = CustomStyle::mainColor.lighter(170),
                                             .foreground = CustomStyle::secondColor,
                                             .minimumWidth = 220,
                                             .icon = AppIcon::download,
                                             .cornerRadius = 24},
                                            m_action);
    update->setObjectName(QStringLiteral("updateNowButton"));
    auto* waiting = text(QStringLiteral("Đang tải xuống, vui lòng đợi mở trình cài đặt"),
                         styleConfig().textMedium.withColor(CustomStyle::secondColor), m_action);
    waiting->setObjectName(QStringLiteral("updateWaitingText"));
    m_action->addWidget(update);
    m_action->addWidget(waiting);
    m_action->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(m_action, 0, Qt::AlignHCenter);

    auto* browser = new QPushButton(QStringLiteral("Tải về bằng trình duyệt"), this);
    browser->setObjectName(QStringLiteral("updateBrowserButton"));
    browser->setFlat(true);
    browser->setCursor(Qt::PointingHandCursor);
    browser->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-decoration: underline; %2 }")
                               .arg(CustomStyle::secondColor.name(), styleConfig().textMedium.css()));
    // The callback is called without a check, so the caller must pass one that is not empty. Using
    // this widget as the context ends the connection when the widget is destroyed.
    connect(browser, &QPushButton::clicked, this, [onBrowser = std::move(onBrowser)] { onBrowser(); });
    column->addWidget(browser, 0, Qt::AlignHCenter);
    column->addWidget(new AppUpdateServerMessageWidget(downloadSite, this));
    column->addStretch(1);
}

// While the waiting text is up the button is hidden, so a second download cannot be started from
// it.
void BodyUpdateWidget::setDownloading(bool downloading) {
    m_action->setCurrentIndex(downloading ? 1 : 0);
    // A stacked widget's own size hint covers its largest page. Fixing the height to the current
    // page keeps the browser link close below it, so the height has to be set again after every
    // switch, which is why it follows setCurrentIndex.
    m_action->setFixedHeight(m_action->currentWidget()->sizeHint().height());
}
