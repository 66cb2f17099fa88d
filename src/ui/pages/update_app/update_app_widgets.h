#pragma once

#include "models/app_update_model.h"

#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

// "The device runs the latest version": a green shield, the app's version and the notice.
class UpdateAppVersionIsLatesetWidget : public QWidget {
    Q_OBJECT
public:
    explicit UpdateAppVersionIsLatesetWidget(QWidget* parent = nullptr);
};

// A source that could not be read: a red error icon, the failure's text and a retry button.
class UpdateAppCheckErrorWidget : public QWidget {
    Q_OBJECT
public:
    UpdateAppCheckErrorWidget(std::function<void()> onRetry, const QString& errorText, QWidget* parent = nullptr);
};

// A newer release: its details, "Cập nhật ngay" (or the waiting text while it downloads), the browser link
// and the notice about installing by hand from the download site.
class BodyUpdateWidget : public QWidget {
    Q_OBJECT
public:
    BodyUpdateWidget(const AppUpdateModel& record, std::function<void()> onUpdate, std::function<void()> onBrowser,
                     const QString& downloadSite, QWidget* parent = nullptr);

    // Shows the waiting text in place of the update button.
    void setDownloading(bool downloading);

private:
    QStackedWidget* m_action;
};
