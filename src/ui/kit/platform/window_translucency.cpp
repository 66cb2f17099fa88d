/*
 * Answers from the override if one is set, otherwise asks the X server whether a compositing
 * manager runs, and assumes translucency on other platforms. The answer is not stored, so a
 * compositor started or stopped meanwhile is noticed at the next call.
 */
#include "ui/kit/platform/window_translucency.h"

#include <QGuiApplication>

#ifdef ZANTHOR_HAS_XCB
#include <QByteArray>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

std::optional<bool> g_override;

#ifdef ZANTHOR_HAS_XCB
// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
bool x11CompositorRunning(xcb_connection_t* connection) {
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    // The 1 asks only for an existing atom: if no client ever used the name, no compositor can own
    // it. xcb replies are allocated with malloc, hence std::free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}
#endif

} // namespace

bool windowTranslucencyAvailable() {
    if (g_override)
        return *g_override;
#ifdef ZANTHOR_HAS_XCB
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection())
            return x11CompositorRunning(x11->connection());
    }
#endif
    return true;
}

// The previous value is saved before it is replaced, so nested overrides unwind correctly when
// destroyed in reverse order; an empty one brings back the real check.
WindowTranslucencyOverride::WindowTranslucencyOverride(bool available) : m_previous(g_override) {
    g_override = available;
}

WindowTranslucencyOverride::~WindowTranslucencyOverride() {
    g_override = m_previous;
}
