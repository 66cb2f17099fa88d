/*
 * Builds two small rows for the server settings: a labelled choice of data source and a notice
 * with the site's host name. The choice carries each source as item data, so the handler reads the
 * value back from the chosen row and passes it to the callback. Both rows take their text styles
 * from styleConfig when they are built.
 */
#include "ui/kit/server_config_widgets.h"

#include "ui/kit/style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

ChangeServerConfigWidget::ChangeServerConfigWidget(ConfigServerRestaurantData current,
                                                   std::function<void(ConfigServerRestaurantData)> onChanged,
                                                   QWidget* parent)
    : QWidget(parent), m_combo(new QComboBox(this)) {
    setObjectName(QStringLiteral("changeServerConfig"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* label = new QLabel(QStringLiteral("Máy chủ: "), this);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textMedium.css()));
    row->addWidget(label);
    row->addSpacing(12);
    m_combo->setObjectName(QStringLiteral("serverSourceCombo"));
    for (const ConfigServerRestaurantData source : enumValues<ConfigServerRestaurantData>()) {
        const QString title = source == ConfigServerRestaurantData::firebase ? QStringLiteral("Máy chủ chính")
                                                                             : QStringLiteral("Máy chủ dự phòng");
        m_combo->addItem(title, enumIndex(source));
    }
    // Relies on enumValues listing the sources in enumIndex order, so that a source's index is
    // also its row.
    m_combo->setCurrentIndex(enumIndex(current));
    // The combo box ignores its preferred width and shares the space left by the label equally
    // with the stretch after it.
    m_combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // `activated` fires on a user's choice only, so setting the current row from code does not
    // call back; choosing the same row again does.
    connect(m_combo, &QComboBox::activated, this, [this, onChanged = std::move(onChanged)](int index) {
        if (onChanged)
            onChanged(static_cast<ConfigServerRestaurantData>(m_combo->itemData(index).toInt()));
    });
    row->addWidget(m_combo, 1);
    row->addStretch(1);
}

AppUpdateServerMessageWidget::AppUpdateServerMessageWidget(const QString& siteAddress, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appUpdateServerMessage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* card = new QLabel(this);
    card->setObjectName(QStringLiteral("updateServerNotice"));
    card->setWordWrap(true);
    card->setTextFormat(Qt::RichText);
    // The host is escaped because the label parses rich text, and an address without a host leaves
    // that part blank. Both values go in through one arg call, so a percent sign in the first
    // cannot be taken for a place marker.
    card->setText(QStringLiteral("<span style=\"color:%1; font-weight:700\">CHÚ Ý: </span>"
                                 "<span style=\"color:#000000\">Nếu quá trình cập nhật không hoạt động, vui lòng sử "
                                 "dụng Google Chrome để tải và cài đặt tại website</span> "
                                 "<span style=\"color:#000000; font-weight:700\">%2</span>")
                      .arg(QColor(Qt::red).name(), QUrl(siteAddress).host().toHtmlEscaped()));
    card->setStyleSheet(
        QStringLiteral("#updateServerNotice { background: #F5F5F5; border-radius: 8px; padding: 8px; %1 }")
            .arg(styleConfig().textRegular.css()));
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The wrapped text needs more height as the card narrows, so the layout has to ask for the
    // height at the given width.
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    // Stretches of 7, 26 and 7 give the card about 65 percent of the row, 260 pixels of 400.
    row->addStretch(7);
    row->addWidget(card, 26);
    row->addStretch(7);
}
