#pragma once

#include "app/my_app.h"
#include "base/state/provider_container.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class Navigator;

namespace zanthor::test {

// Texts in Vietnamese and the device's network line "<wifiName> (192.168.1.15)", as the dialog tests show them.
std::vector<ProviderOverride> vietnameseDeviceOverrides(const QString& wifiName = QStringLiteral("Zanthor-Order"));

// The app's start routes, then the overrides: a route the overrides name is theirs.
std::vector<ProviderOverride> withStartRoutes(std::vector<ProviderOverride> overrides);

// The app's main window over a plain page (or the page `home` builds), shown offscreen, with a provider
// container of its own made from the app's start routes and the overrides; the window hands it to its pages
// and dialogs.
class WindowFixture {
public:
    explicit WindowFixture(std::vector<ProviderOverride> overrides = {}, MyApp::PageBuilder home = {});
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    ProviderContainer& container() const { return *m_container; }
    MyApp* window() const { return m_window.get(); }
    Navigator* navigator() const;

    // The widget of the top route: a page, a dialog or a sheet.
    QWidget* top() const;
    template <typename T>
    T* topAs() const {
        return qobject_cast<T*>(top());
    }
    // The dialog or sheet on top; none when a page is on top.
    QDialog* topDialog() const;
    template <typename T>
    T* inDialog(const QString& name) const {
        QDialog* dialog = topDialog();
        return dialog ? dialog->findChild<T*>(name) : nullptr;
    }

    // Clicks the named button of the top dialog.
    void click(const QString& name) const;
    // Taps the shade beside the dialogs.
    void tapOutside() const;
    // Saves the window with its open dialogs, as a user sees it, as <test-output>/<name>.png.
    void saveShot(const QString& name) const;

private:
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<MyApp> m_window;
};

} // namespace zanthor::test
