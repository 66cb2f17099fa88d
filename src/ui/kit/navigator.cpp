/*
 * Keeps one stack of routes for pages, dialogs and sheets, and lets a coroutine wait for the route
 * it pushed. A push installs the route's widget and suspends on the route's shared completion.
 * Whether a route ends by a pop, by its dialog finishing or by its widget being destroyed, take()
 * first removes it from the stack, and resolve() then stores the result and queues the caller's
 * resumption. After a change to the stack, updateScrim() works out which dialogs a later page
 * covers and whether the shade shows. An event filter on the window and the dialogs handles
 * resizing, activation and Escape.
 */
#include "ui/kit/navigator.h"

#include "ui/kit/app_dialog.h"
#include "ui/kit/platform/window_translucency.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// The property of a sheet that names its widget the dialogs over it stand over.
const char* const kSheetDialogArea = "sheetDialogArea";

// Waits for a route's completion; resumes at once when it has already completed.
struct RouteAwaiter {
    // Shared with the route, so the result can still be read after the route is deleted. There is
    // room for one waiter; a second would overwrite the first.
    std::shared_ptr<Route::Completion> completion;
    bool await_ready() const noexcept { return completion->result.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { completion->waiter = waiter; }
    std::optional<QVariant> await_resume() const { return *completion->result; }
};

// Completes the route; its caller resumes from the event loop, never inside the navigation.
void resolve(Route::Completion& completion, std::optional<QVariant> result) {
    // Stored before the waiter is looked at: a route that completes before anyone waits leaves its
    // result for await_ready to find. The outer optional means completed, the inner one whether
    // there is a value.
    completion.result = std::move(result);
    if (completion.waiter) {
        // Queued on the application object, not the navigator, because the navigator's destructor
        // also resolves routes and calls queued on a destroyed object are dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter = completion.waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace

// The shade over the window while a dialog or sheet is open; a tap on it may close the top one.
class NavigatorScrim : public QWidget {
public:
    explicit NavigatorScrim(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("navigatorScrim"));
        hide();
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(0x8A000000)); }
    void mousePressEvent(QMouseEvent* event) override {
        // Accepted so that the press does not travel on to the window under the shade.
        event->accept();
        if (onTap)
            onTap();
    }
};

Route::Route(Kind kind, QWidget* widget, bool barrierDismissible)
    : m_kind(kind), m_widget(widget), m_barrierDismissible(barrierDismissible) {}

std::unique_ptr<Route> defaultPage(QWidget* page) {
    return std::make_unique<Route>(Route::Kind::page, page);
}

Navigator::Navigator(ProviderContainer& container, QWidget* home, QWidget* parent)
    : QStackedWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("navigator"));
    install(defaultPage(home));
}

// Routes still open complete with none; their callers resume once the navigator and its widgets are gone.
Navigator::~Navigator() {
    for (auto& route : m_routes) {
        if (QWidget* widget = route->widget()) {
            // The child widgets are deleted later, by the base class destructor. Still connected,
            // their destroyed signals would run onWidgetDestroyed on a route list that no longer
            // exists.
            disconnect(widget, nullptr, this, nullptr);
            widget->removeEventFilter(this);
        }
        resolve(*route->completion(), std::nullopt);
    }
}

Navigator* Navigator::of(QWidget* context) {
    // Also works from inside a dialog or sheet, since install() makes the navigator its parent.
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(widget))
            return navigator;
    }
    return windowNavigator(context);
}

Navigator* Navigator::rootOf(QWidget* context) {
    Navigator* outermost = nullptr;
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(widget))
            outermost = navigator;
    }
    return outermost ? outermost : windowNavigator(context);
}

// A context beside the navigator rather than in it: the window itself or a widget placed on the window.
Navigator* Navigator::windowNavigator(QWidget* context) {
    auto* navigator = context ? context->window()->findChild<Navigator*>() : nullptr;
    Q_ASSERT_X(navigator, "Navigator", "no navigator holds the context or its window");
    return navigator;
}

// The awaiter is a named local: g++ 12 destroys a temporary awaiter of `co_return co_await` twice.
QCoro::Task<std::optional<QVariant>> Navigator::pushRoute(std::unique_ptr<Route> route) {
    // Fetched first, because install() takes the route away.
    RouteAwaiter awaiter{route->completion()};
    install(std::move(route));
    std::optional<QVariant> result = co_await awaiter;
    co_return result;
}

QCoro::Task<std::optional<QVariant>> Navigator::pushReplacementRoute(std::unique_ptr<Route> route) {
    RouteAwaiter awaiter{route->completion()};
    Route* replaced = topRoute();
    // The new route goes in before the old one leaves, so the stack is never empty in between.
    // There is no depth check here, unlike in pop(): at depth 1 the home page itself is replaced.
    install(std::move(route));
    if (replaced)
        complete(take(replaced), std::nullopt);
    std::optional<QVariant> result = co_await awaiter;
    co_return result;
}

void Navigator::pop(std::optional<QVariant> result) {
    if (m_routes.size() < 2)
        return;
    complete(take(topRoute()), std::move(result));
}

void Navigator::popToRoot() {
    // All routes leave the stack before the first one completes, so no page in between becomes
    // current. From home, A, B and a dialog, the three completions run top first, each emitting
    // routesChanged at depth 1.
    std::vector<std::unique_ptr<Route>> popped;
    while (m_routes.size() > 1)
        popped.push_back(take(topRoute()));
    for (auto& route : popped)
        complete(std::move(route), std::nullopt);
}

Route* Navigator::routeOf(const QWidget* widget) const {
    const auto found =
        std::find_if(m_routes.begin(), m_routes.end(), [widget](auto& route) { return route->widget() == widget; });
    return found == m_routes.end() ? nullptr : found->get();
}

Route* Navigator::install(std::unique_ptr<Route> owned) {
    // The handlers connected below keep this raw pointer. They only hand it to take(), which
    // compares it with the stack and does not dereference it.
    Route* route = owned.get();
    m_routes.push_back(std::move(owned));
    QWidget* widget = route->widget();
    // A route whose widget is deleted by someone else completes with none.
    connect(widget, &QObject::destroyed, this, [this, route] { onWidgetDestroyed(route); });
    if (!route->isPopup()) {
        addWidget(widget);
        setCurrentWidget(widget);
        if (m_scrim)
            updateScrim();
        Q_EMIT routesChanged();
        return route;
    }
    auto* dialog = qobject_cast<QDialog*>(widget);
    Q_ASSERT_X(dialog, "Navigator", "dialogs and bottom sheets are QDialogs");
    dialog->setParent(this, Qt::Dialog | Qt::FramelessWindowHint);
    if (windowTranslucencyAvailable())
        dialog->setAttribute(Qt::WA_TranslucentBackground);
    if (route->kind() == Route::Kind::bottomSheet)
        dialog->setProperty("role", QStringLiteral("bottomSheet"));
    dialog->installEventFilter(this);
    connect(dialog, &QDialog::finished, this, [this, route](int code) { onPopupFinished(route, code); });
    // The route is already on the stack, so the shade comes up now; the dialog is then placed
    // before it opens and does not jump.
    updateScrim();
    placePopup(route);
    dialog->open();
    Q_EMIT routesChanged();
    return route;
}

// Returns null when the route has already left the stack. Callers that may come second rely on
// this, and it keeps a route from completing twice.
std::unique_ptr<Route> Navigator::take(Route* route) {
    const auto found = std::find_if(m_routes.begin(), m_routes.end(), [route](auto& r) { return r.get() == route; });
    if (found == m_routes.end())
        return nullptr;
    auto owned = std::move(*found);
    m_routes.erase(found);
    return owned;
}

void Navigator::complete(std::unique_ptr<Route> route, std::optional<QVariant> result) {
    QWidget* widget = route->widget();
    // Cut first, so that neither done() below nor the later deletion comes back through
    // onPopupFinished or onWidgetDestroyed.
    if (widget)
        disconnect(widget, nullptr, this, nullptr);
    if (!route->isPopup()) {
        if (widget) {
            removeWidget(widget);
            widget->deleteLater();
        }
        if (Route* top = topRoute(); top && !top->isPopup())
            setCurrentWidget(top->widget());
    } else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
        dialog->removeEventFilter(this);
        // A dialog that closed itself, or is hidden under a page, is not visible and is not
        // finished again. Deletion is deferred because this may be running inside the dialog's own
        // finished signal.
        if (dialog->isVisible())
            dialog->done(result ? QDialog::Accepted : QDialog::Rejected);
        dialog->deleteLater();
    }
    updateScrim();
    Q_EMIT routesChanged();
    resolve(*route->completion(), std::move(result));
}

void Navigator::onPopupFinished(Route* route, int code) {
    // Rejected is 0 and gives none; accept() gives 1 and done(2) gives 2.
    if (auto owned = take(route))
        complete(std::move(owned), code == QDialog::Rejected ? std::nullopt : std::optional<QVariant>(code));
}

// The widget is mid-destruction: only the stack is brought in line, the widget is not touched.
void Navigator::onWidgetDestroyed(Route* route) {
    const auto gone = take(route);
    if (!gone)
        return;
    if (Route* top = topRoute(); top && !top->isPopup())
        setCurrentWidget(top->widget());
    updateScrim();
    Q_EMIT routesChanged();
    resolve(*gone->completion(), std::nullopt);
}

void Navigator::placePopup(Route* route) {
    auto* dialog = qobject_cast<QDialog*>(route->widget());
    const QRect area(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    dialog->adjustSize();
    if (route->kind() == Route::Kind::bottomSheet) {
        // A sheet of a fixed height gets it, not its content's hint.
        const int height = std::min(std::max(dialog->sizeHint().height(), dialog->minimumHeight()), area.height());
        // QRect::bottom() is top + height - 1, hence the + 1. In a window from 100 with height
        // 800, bottom() is 899 and a sheet of 300 starts at 600.
        dialog->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    } else {
        QRect geometry(QPoint(), dialogSizeWithin(dialog, area.size()));
        geometry.moveCenter(dialogArea(route, area).center());
        // Within the window, whatever the area.
        geometry.moveLeft(std::clamp(geometry.left(), area.left(), area.right() + 1 - geometry.width()));
        // The clamp needs a dialog no larger than the window. With a window from 0 of height 800
        // and a dialog of 500, the top stays within 0 to 300.
        geometry.moveTop(std::clamp(geometry.top(), area.top(), area.bottom() + 1 - geometry.height()));
        dialog->setGeometry(geometry);
    }
}

QRect Navigator::dialogArea(const Route* route, const QRect& window) const {
    const auto at = std::find_if(m_routes.rbegin(), m_routes.rend(), [route](auto& r) { return r.get() == route; });
    // Walks down from the route, passing over other dialogs, to the nearest sheet; a page ends the
    // search. With page, sheet, dialog A and dialog B, B skips A and uses the sheet's area. A
    // sheet without a visible named part yields the whole window.
    for (auto below = at == m_routes.rend() ? at : std::next(at); below != m_routes.rend(); ++below) {
        if (!(*below)->isPopup())
            break;
        if ((*below)->kind() != Route::Kind::bottomSheet || !(*below)->widget())
            continue;
        const QString name = (*below)->widget()->property(kSheetDialogArea).toString();
        const QWidget* part = name.isEmpty() ? nullptr : (*below)->widget()->findChild<QWidget*>(name);
        if (part && part->isVisible())
            return QRect(part->mapToGlobal(QPoint(0, 0)), part->size()) & window;
        break;
    }
    return window;
}

void Navigator::updateScrim() {
    if (!m_scrim) {
        m_scrim = new NavigatorScrim(window());
        m_scrim->onTap = [this] {
            if (Route* top = topRoute(); top && top->isPopup() && top->barrierDismissible())
                pop();
        };
        window()->installEventFilter(this);
    }
    // A page pushed over dialogs covers them, and their shade, until it is popped.
    const auto lastPage = std::find_if(m_routes.rbegin(), m_routes.rend(), [](auto& r) { return !r->isPopup(); });
    // The index just after the last page. For page, dialog, page, sheet it is 3: the dialog at 1
    // is covered, the sheet at 3 is not.
    const size_t firstUncovered = size_t(m_routes.rend() - lastPage);
    bool anyPopup = false;
    for (size_t i = 0; i < m_routes.size(); ++i) {
        auto* dialog = m_routes[i]->isPopup() ? qobject_cast<QDialog*>(m_routes[i]->widget()) : nullptr;
        if (!dialog)
            continue;
        const char* covered = "navigatorCovered";
        if (i < firstUncovered) {
            // Only dialogs hidden here get the mark, so one that is not yet open is not shown by
            // mistake later. hide() does not emit finished, so the route stays open.
            if (dialog->isVisible()) {
                dialog->setProperty(covered, true);
                dialog->hide();
            }
            continue;
        }
        anyPopup = true;
        if (dialog->property(covered).toBool()) {
            dialog->setProperty(covered, false);
            dialog->show();
            placePopup(m_routes[i].get());
        }
    }
    if (!anyPopup) {
        m_scrim->hide();
        return;
    }
    m_scrim->setGeometry(window()->rect());
    m_scrim->raise();
    m_scrim->show();
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (m_scrim && watched == window() && event->type() == QEvent::Resize) {
        m_scrim->setGeometry(window()->rect());
        for (auto& route : m_routes) {
            if (route->isPopup())
                placePopup(route.get());
        }
    }
    // While a dialog is open the window under it never keeps the keyboard: typing goes to the dialog.
    if (watched == window() && event->type() == QEvent::WindowActivate) {
        Route* top = topRoute();
        // Deferred until the window's own activation is over; with the dialog as context the call
        // is dropped if it is destroyed first.
        if (top && top->isPopup() && top->widget()->isVisible())
            QTimer::singleShot(0, top->widget(), [dialog = top->widget()] { dialog->activateWindow(); });
    }
    // Only the top route's own widget reacts. The key is swallowed even when the route may not be
    // dismissed, since QDialog would otherwise reject itself on Escape.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Route* top = topRoute();
        if (top && top->widget() == watched) {
            if (top->barrierDismissible())
                pop();
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

// Only the name is stored; the widget is looked up whenever a dialog is placed, so it may be
// created after this call.
void setSheetDialogArea(QDialog* sheet, const QString& widgetName) {
    sheet->setProperty(kSheetDialogArea, widgetName);
}

void pop(QWidget* context) {
    Navigator::of(context)->pop();
}

void popToRoot(QWidget* context) {
    Navigator::of(context)->popToRoot();
}
