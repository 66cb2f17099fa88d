#pragma once

#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/window_fixture.h"

#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/session/order_selection.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <memory>

namespace zanthor::test {

// The app window over the sample restaurant on the fake back end, with its stored login, for the dialogs
// of the table orders. The language is Vietnamese unless told otherwise; the screens tell time by `clock`.
class OrderDialogFixture : public RepositoryFixture {
public:
    const std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 0));

    void init(const QString& language = QStringLiteral("vi")) {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        RepositoryFixture::init();
        auto all = vietnameseDeviceOverrides();
        for (auto& one : overrides())
            all.push_back(std::move(one));
        all.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        all.push_back(clockAt(clock));
        window = std::make_unique<WindowFixture>(std::move(all));
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        selection = window->container().read(orderSelectionProvider);
    }

    void cleanup() {
        selection.reset();
        window.reset();
        RepositoryFixture::cleanup();
        m_settings.reset();
    }

    QString topName() const { return window->topDialog() ? window->topDialog()->objectName() : QString(); }
    template <typename T = QWidget>
    T* find(const QString& name) const {
        QDialog* dialog = window->topDialog();
        return dialog ? dialog->findChild<T*>(name) : nullptr;
    }
    // The visible widgets of that name in the top dialog.
    template <typename T = QWidget>
    QList<T*> visible(const QString& name) const {
        QList<T*> shown;
        if (QDialog* dialog = window->topDialog()) {
            for (T* widget : dialog->findChildren<T*>(name)) {
                if (widget->isVisibleTo(dialog))
                    shown << widget;
            }
        }
        return shown;
    }
    // The visible button of that name in the top dialog that shows that label.
    template <typename T = QAbstractButton>
    T* visibleLabelled(const QString& name, const QString& label) const {
        for (T* widget : visible<T>(name)) {
            if (widget->text() == label)
                return widget;
        }
        return nullptr;
    }
    QString text(const QString& name) const {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    void click(const QString& name) const { window->click(name); }
    QString snackBar() const {
        auto* label = window->window()->findChild<QLabel*>(QStringLiteral("doneSnackBarText"));
        return label && label->isVisible() ? label->text() : QString();
    }

    std::unique_ptr<WindowFixture> window;
    std::shared_ptr<OrderSelection> selection;

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

} // namespace zanthor::test
