#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class NavigatorScrim;
class ProviderContainer;

// One entry of a navigator: a full page, a dialog or a bottom sheet. It completes once, with the result
// it was popped with, or with none when it was closed otherwise.
class Route {
public:
    enum class Kind { page, dialog, bottomSheet };

    Route(Kind kind, QWidget* widget, bool barrierDismissible = true);

    Kind kind() const { return m_kind; }
    QWidget* widget() const { return m_widget; }
    bool isPopup() const { return m_kind != Kind::page; }
    // Whether a tap on the shade around a dialog or the Escape key closes it.
    bool barrierDismissible() const { return m_barrierDismissible; }
    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }

    // What the awaiting caller waits on; it outlives the route.
    struct Completion {
        std::optional<std::optional<QVariant>> result;
        std::coroutine_handle<> waiter;
    };
    const std::shared_ptr<Completion>& completion() const { return m_completion; }

private:
    Kind m_kind;
    QPointer<QWidget> m_widget;
    bool m_barrierDismissible;
    std::shared_ptr<Completion> m_completion = std::make_shared<Completion>();
};

// The page stack of a window. Pages fill it one at a time; dialogs and bottom sheets are routes on
// the same stack, shown over the window with a shade behind them. Popped pages and dialogs are deleted.
// A caller awaiting a route resumes from the event loop after the route has gone; routes whose widget
// or navigator is destroyed complete with none. It carries the provider container of its window, so
// anything it shows finds the container through it.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    // The first route shows the home page; it is never popped.
    Navigator(ProviderContainer& container, QWidget* home, QWidget* parent = nullptr);
    ~Navigator() override;

    // The nearest navigator that holds the context; for the window itself, or a widget placed on it beside
    // the navigator, the window's navigator.
    static Navigator* of(QWidget* context);
    // The outermost navigator that holds the context: the one of its window.
    static Navigator* rootOf(QWidget* context);

    ProviderContainer& container() const { return m_container; }

    QCoro::Task<std::optional<QVariant>> pushRoute(std::unique_ptr<Route> route);
    // Replaces the top route; the replaced one completes with none.
    QCoro::Task<std::optional<QVariant>> pushReplacementRoute(std::unique_ptr<Route> route);
    // Pops the top route with the result; the first route stays.
    void pop(std::optional<QVariant> result = std::nullopt);
    void popToRoot();

    int depth() const { return int(m_routes.size()); }
    Route* topRoute() const { return m_routes.empty() ? nullptr : m_routes.back().get(); }
    // The route showing the widget; none when the widget is no route of this navigator.
    Route* routeOf(const QWidget* widget) const;

Q_SIGNALS:
    void routesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Navigator* windowNavigator(QWidget* context);
    Route* install(std::unique_ptr<Route> route);
    std::unique_ptr<Route> take(Route* route);
    void complete(std::unique_ptr<Route> route, std::optional<QVariant> result);
    void onPopupFinished(Route* route, int code);
    void onWidgetDestroyed(Route* route);
    void placePopup(Route* route);
    // Where the dialog of the route stands, centred: the area its sheet keeps for dialogs, else the window.
    QRect dialogArea(const Route* route, const QRect& window) const;
    void updateScrim();

    ProviderContainer& m_container;
    std::vector<std::unique_ptr<Route>> m_routes;
    NavigatorScrim* m_scrim = nullptr;
};

// The part of the bottom sheet that dialogs opened over it stand over, centred within the window: its child widget
// of that name. Without one they stand over the window's centre.
void setSheetDialogArea(QDialog* sheet, const QString& widgetName);

// A plain full-screen page route showing the page.
std::unique_ptr<Route> defaultPage(QWidget* page);

namespace navigator_detail {

template <typename T>
std::optional<T> convert(const std::optional<QVariant>& result) {
    if constexpr (std::is_same_v<T, QVariant>)
        return result;
    else
        return result ? std::optional<T>(result->value<T>()) : std::nullopt;
}

template <typename T>
QCoro::Task<std::optional<T>> await(QCoro::Task<std::optional<QVariant>> route) {
    co_return convert<T>(co_await std::move(route));
}

} // namespace navigator_detail

// Pushes the page; completes with the value the page is popped with, none when closed otherwise.
template <typename T = QVariant>
QCoro::Task<std::optional<T>> push(QWidget* context, QWidget* page) {
    return navigator_detail::await<T>(Navigator::of(context)->pushRoute(defaultPage(page)));
}

// Replaces the current page by the page; completes like push.
template <typename T = QVariant>
QCoro::Task<std::optional<T>> pushReplacement(QWidget* context, QWidget* page) {
    return navigator_detail::await<T>(Navigator::of(context)->pushReplacementRoute(defaultPage(page)));
}

void pop(QWidget* context);

template <typename T>
void pop(QWidget* context, const T& result) {
    Navigator::of(context)->pop(QVariant::fromValue(result));
}

// Pops routes until the first route of the navigator is on top.
void popToRoot(QWidget* context);

// Shows the dialog centred over the window. A dialog that closes itself with done()/accept()
// completes with its result code; rejected, or closed by the shade or Escape, with none.
template <typename T = QVariant>
QCoro::Task<std::optional<T>> showDialog(QWidget* context, QDialog* dialog, bool barrierDismissible = true) {
    return navigator_detail::await<T>(
        Navigator::of(context)->pushRoute(std::make_unique<Route>(Route::Kind::dialog, dialog, barrierDismissible)));
}

// Shows the sheet along the bottom edge of the window, across its whole width.
template <typename T = QVariant>
QCoro::Task<std::optional<T>> showModalBottomSheet(QWidget* context, QDialog* sheet, bool barrierDismissible = true) {
    return navigator_detail::await<T>(Navigator::of(context)->pushRoute(
        std::make_unique<Route>(Route::Kind::bottomSheet, sheet, barrierDismissible)));
}
