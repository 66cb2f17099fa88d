#pragma once

#include "base/l10n/intl/locale.h"
#include "base/state/subscription.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>

class Navigator;
class ProviderContainer;

// The root view: the main window with the navigator. It sizes the responsive unit from the window,
// applies the look of the current palette (again when the palette changes or the window is resized)
// and loads the texts of the stored language (again when that setting changes). Made without a container,
// it shows only its background until start() gives it its content: that first frame needs neither the
// settings nor the fonts.
class MyApp : public QMainWindow {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget*(ProviderContainer&)>;

    // The locales offered, the first being the fallback for any other language.
    static const QStringList supportedLocales;

    explicit MyApp(QWidget* parent = nullptr);
    // home builds the first page from the container; without one the placeholder page is shown. The
    // navigator carries the container to every page and dialog of the window.
    explicit MyApp(ProviderContainer& container, PageBuilder home = {}, QWidget* parent = nullptr);
    ~MyApp() override;

    // Applies the stored language and look and shows the navigator with the home page; once, on a window
    // made without a container.
    void start(ProviderContainer& container, PageBuilder home = {});

    // None until started.
    Navigator* navigator() const { return m_navigator; }
    // The language in use, one of supportedLocales.
    const QString& localeCode() const { return m_localeCode; }

    static QString resolveLocale(const Locale& locale);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLocale(const Locale& locale);
    void applyTheme();

    Navigator* m_navigator = nullptr;
    QObject* m_dragScrolling = nullptr;
    QString m_localeCode;
    Subscription m_languageSubscription;
    Subscription m_styleSubscription;
    QTimer m_themeTimer;
};
