/*
 * Builds the parts of the ticket form: the date row, the calendar dialog and the strip of attached
 * pictures. A tap leaves through a callback given to the constructor, and the owner brings the new
 * value back with setDate or setFiles. The strip is rebuilt in full both when the file list
 * changes and when a decoding ends. Its list of files, its decoded pictures and its set of running
 * decodings must agree for that, and all three are matched by path.
 */
#include "ui/shared/dialogs/create_ticket/ticket_form_parts.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/network_image.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/create_ticket/attached_picture_decoding.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

const QColor kTileColor = QColor::fromRgba(0xFFF2F2F2);
const QColor kBlue = QColor::fromRgba(0xFF1E88E5);
const QColor kRed = QColor::fromRgba(0xFFE53935);
// The strip height and picture width fix the tile and also the decoding size, which is multiplied
// by the device pixel ratio: at ratio 2, 160 by 100 becomes 320 by 200.
constexpr int kStripHeight = 100;
constexpr int kPictureWidth = 160;

QToolButton* iconButton(AppIcon icon, const QColor& color, int size, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(appIcon(icon, color, size));
    button->setIconSize(QSize(size, size));
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    // The button can be reached with Tab, but a click on it does not take the focus away from a
    // text field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A picture of the strip: a tap opens the viewer.
class AttachedPicture : public FittedImage {
public:
    AttachedPicture(const QImage& image, std::function<void()> onTap, QWidget* parent)
        : FittedImage(parent), m_onTap(std::move(onTap)) {
        setImage(image);
        setFit(BoxFit::cover);
        setRadius(BorderRadius::circular(8));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the picture does nothing, so a press can be called off by dragging
        // away.
        if (rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Compares paths and leaves out the ids, because decoded pictures are kept by path: two entries of
// the same file share one picture.
bool holds(const QList<TicketAttachment>& files, const QString& path) {
    return std::any_of(files.cbegin(), files.cend(),
                       [&path](const TicketAttachment& file) { return file.path == path; });
}

} // namespace

DateOfWishWidget::DateOfWishWidget(std::function<void()> onPick, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dateOfWish"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Ngày mong muốn hoàn tất"), this);
    title->setFont(styleConfig().textMedium.font());
    texts->addWidget(title);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("dateOfWishValue"));
    m_value->setFont(styleConfig().textRegular.font());
    valueRow->addWidget(m_value);
    m_clear = iconButton(AppIcon::close, kRed, 16, QStringLiteral("Xoá bỏ ngày mong muốn hoàn tất"), this);
    m_clear->setObjectName(QStringLiteral("dateOfWishClear"));
    connect(m_clear, &QToolButton::clicked, this, [onClear = std::move(onClear)] { onClear(); });
    valueRow->addWidget(m_clear);
    valueRow->addStretch(1);
    texts->addLayout(valueRow);
    row->addLayout(texts, 1);
    auto* pick = iconButton(AppIcon::calendar, kBlue, 26, QStringLiteral("Chọn ngày hoàn tất"), this);
    pick->setObjectName(QStringLiteral("dateOfWishPick"));
    connect(pick, &QToolButton::clicked, this, [onPick = std::move(onPick)] { onPick(); });
    row->addWidget(pick);
    // Must come after both the value label and the clear button exist, since it sets the two of
    // them.
    setDate(std::nullopt);
}

// Without a date the clear button is hidden, as there is nothing to clear.
void DateOfWishWidget::setDate(const std::optional<DateTime>& date) {
    m_value->setText(date ? appConfig().dateFormatView.format(*date) : QStringLiteral("Chưa chọn ngày"));
    m_clear->setVisible(date.has_value());
}

void DateOfWishWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, kTileColor);
}

// Accepting only reports that a day was clicked; the day itself is read from the calendar, which
// stays reachable through calendar().
DateOfWishPickerDialog::DateOfWishPickerDialog(QDate today, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("dateOfWishPicker"));
    setBackClosable(true);
    auto* frame = addCard(dialog_width::compact);
    m_calendar = new QCalendarWidget(frame);
    m_calendar->setObjectName(QStringLiteral("dateOfWishCalendar"));
    m_calendar->setDateRange(today, QDate(2222, 1, 1));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    // Opens at the month of the day passed in, which need not be the month of the system clock.
    m_calendar->setCurrentPage(today.year(), today.month());
    // Moving the selection with the arrow keys does not emit clicked, so it leaves the dialog
    // open.
    connect(m_calendar, &QCalendarWidget::clicked, this, &QDialog::accept);
    frame->column()->addWidget(m_calendar);
    auto* cancel = new ButtonCancelWidget({.onTap = [this] { reject(); }, .text = S::current().cancel()}, frame);
    cancel->setObjectName(QStringLiteral("dateOfWishCancel"));
    frame->column()->addWidget(cancel, 0, Qt::AlignRight);
}

AttachedFileWidget::AttachedFileWidget(std::function<void()> onAdd,
                                       std::function<void(const TicketAttachment&)> onRemove,
                                       std::function<void(const QImage&)> onView, QWidget* parent)
    : QWidget(parent), m_onRemove(std::move(onRemove)), m_onView(std::move(onView)) {
    setObjectName(QStringLiteral("attachedFiles"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Đính kèm (Tối đa 3 ảnh)"), this);
    title->setFont(styleConfig().textMedium.font());
    header->addWidget(title);
    m_add = iconButton(AppIcon::attachFile, kBlue, 24, QStringLiteral("Thêm tệp đính kèm"), this);
    m_add->setObjectName(QStringLiteral("attachAdd"));
    connect(m_add, &QToolButton::clicked, this, [onAdd = std::move(onAdd)] { onAdd(); });
    header->addWidget(m_add);
    header->addStretch(1);
    column->addLayout(header);

    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setFixedHeight(kStripHeight);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content fill the visible width, so the stretch and the centred empty text have
    // room. Three tiles need 3 * 160 + 2 * 16 = 512 pixels; in a narrower area the strip scrolls
    // sideways.
    area->setWidgetResizable(true);
    // Made without a parent because setWidget below takes ownership of it.
    m_stripContent = new QWidget;
    m_strip = new QHBoxLayout(m_stripContent);
    m_strip->setContentsMargins(0, 0, 0, 0);
    m_strip->setSpacing(16);
    area->setWidget(m_stripContent);
    column->addWidget(area);
    // Shows the empty text from the start; needs the add button, the strip and its content to be
    // set.
    setFiles({});
}

QWidget* AttachedFileWidget::tile(const TicketAttachment& file, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("attachedFile"));
    box->setProperty("path", file.path);
    box->setFixedSize(kPictureWidth, kStripHeight);
    // A picture still being decoded leaves its tile empty until it comes.
    const auto decoded = m_pictures.constFind(file.path);
    // A null picture means that decoding failed. It stays in the map, so the file is not tried
    // again at each rebuild, and the tile still gets its remove button below.
    if (decoded != m_pictures.constEnd() && decoded->isNull()) {
        auto* broken = new QLabel(QStringLiteral("Ảnh lỗi, hãy xoá bỏ!"), box);
        broken->setObjectName(QStringLiteral("attachedFileBroken"));
        broken->setAlignment(Qt::AlignCenter);
        broken->setWordWrap(true);
        broken->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(kRed.name()));
        broken->setGeometry(box->rect());
    } else if (decoded != m_pictures.constEnd()) {
        // The viewer shows the whole picture, read when it is asked for.
        auto* picture = new AttachedPicture(
            *decoded, [this, path = file.path] { m_onView(readPicture(path)); }, box);
        picture->setObjectName(QStringLiteral("attachedFilePicture"));
        picture->setGeometry(box->rect());
    }
    // Created after the picture so that it is stacked above it; the box has no layout and its
    // children are placed by hand.
    auto* remove = iconButton(AppIcon::deleteBin, kRed, 22, S::current().removePhoto(), box);
    remove->setObjectName(QStringLiteral("attachedFileRemove"));
    remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,220); border-radius: 6px; }"));
    // The button needs its final size before its width is used: one 30 wide lands at x = 160 - 30
    // - 4 = 126.
    remove->adjustSize();
    remove->move(kPictureWidth - remove->width() - 4, 4);
    // Captures a copy of the whole entry, so the id decides which of two tiles with the same path
    // goes.
    connect(remove, &QToolButton::clicked, this, [this, file] { m_onRemove(file); });
    return box;
}

void AttachedFileWidget::setFiles(const QList<TicketAttachment>& files) {
    // Stored before any decoding starts, because decode and showFiles read the list from here.
    m_files = files;
    // Forgets pictures whose path has left the list. erase returns the next position, so the loop
    // head does not advance by itself.
    for (auto picture = m_pictures.begin(); picture != m_pictures.end();)
        picture = holds(files, picture.key()) ? std::next(picture) : m_pictures.erase(picture);
    // A QCoro task runs at once up to its first wait, so decode has marked the path before the
    // next turn of this loop. A path listed twice is therefore decoded once, and one removed and
    // added again during its decoding does not start a second.
    for (const TicketAttachment& file : files) {
        if (!m_pictures.contains(file.path) && !m_decoding.contains(file.path))
            startDetached(decode(file.path));
    }
    // Does not wait for the decodings; each one that ends for a listed path rebuilds the strip
    // again.
    showFiles();
}

void AttachedFileWidget::showFiles() {
    const QList<TicketAttachment>& files = m_files;
    while (QLayoutItem* item = m_strip->takeAt(0)) {
        // Deleting a layout item does not delete its widget. The widget goes later, because a
        // click on a tile's remove button may lead here while that button is still handling the
        // click.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // With 0 to 2 files the button is shown; the third hides it.
    m_add->setVisible(files.size() < kMaxFiles);
    if (files.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Không có ảnh đính kèm"), m_stripContent);
        none->setObjectName(QStringLiteral("attachedFilesEmpty"));
        QFont italic = styleConfig().textRegular.font();
        italic.setItalic(true);
        none->setFont(italic);
        none->setAlignment(Qt::AlignCenter);
        m_strip->addWidget(none, 1);
        return;
    }
    for (const TicketAttachment& file : files)
        m_strip->addWidget(tile(file, m_stripContent));
    // Takes the spare width, so that one or two tiles stay at the left.
    m_strip->addStretch(1);
}

// The path is taken by value because the coroutine must keep it across the wait, when the caller's
// list may have changed.
QCoro::Task<> AttachedFileWidget::decode(QString path) {
    const QPointer<AttachedFileWidget> self(this);
    m_decoding.insert(path);
    // Decoded once, at the size the strip shows it, off the UI thread; the form may be gone by then.
    const QSize shown = (QSizeF(kPictureWidth, kStripHeight) * devicePixelRatioF()).toSize();
    QFuture<QImage> decoding = decodePictureCovering(path, shown);
    const QImage image = co_await decoding;
    if (!self)
        co_return;
    // Done even when the entry is gone, or the same path picked later would be held as still
    // decoding and keep an empty tile.
    m_decoding.remove(path);
    // The file was removed during the decoding. Its picture is dropped here, as setFiles has
    // already done its clearing.
    if (!holds(m_files, path))
        co_return;
    m_pictures.insert(path, image);
    showFiles();
}
