/*
 * Checks that the palette setting in local storage reaches the global style colours through a
 * provider, both on its first read and while it is listened to.
 */
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "ui/kit/app_style_provider.h"
#include "ui/kit/style.h"

using namespace zanthor::test;

class AppStyleProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        // The colours are static and outlive a test, so they are reset to palette 0 before each
        // one.
        CustomStyle::updateStyle(0);
    }

    // Reading applies the stored palette; a listened provider follows every later change of the setting,
    // the server switch included.
    void theStoredPaletteIsAppliedAndFollowed() {
        LocalStorage::changeStyle(8);
        ProviderContainer container;
        QCOMPARE(container.read(appStyleProvider), 8);
        QCOMPARE(CustomStyle::bgAppbar.rgba(), 0xFF002F68);

        const Subscription following = container.listen(appStyleProvider, [](int) {});
        LocalStorage::changeServerConfig(LocalStorage::getApiUrl(), 0, false, std::nullopt);
        // Checked before the provider is read again, so the listener alone must have applied
        // palette 0.
        QCOMPARE(CustomStyle::bgAppbar.rgba(), 0xFFFCB040);
        QCOMPARE(container.read(appStyleProvider), 0);
    }

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

ZANTHOR_TEST(AppStyleProviderTest)
#include "tst_app_style_provider.moc"
