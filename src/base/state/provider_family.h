#pragma once

#include "base/state/future_provider.h"
#include "base/state/provider.h"

#include <map>
#include <memory>

// One provider per argument value, each computed and kept on its own:
//     inline const ProviderFamily<bool, qint64> checkFoodProvider{"checkFoodProvider", [](Ref& ref, qint64 id) {...}};
//     container.read(checkFoodProvider(42));
template <typename Member, typename Arg>
class ProviderFamilyOf {
public:
    using Body = std::function<typename Member::Body::result_type(Ref&, Arg)>;

    ProviderFamilyOf(QString name, Body body, ProviderLifetime lifetime = ProviderLifetime::longLived)
        : m_name(std::move(name)), m_body(std::make_shared<const Body>(std::move(body))), m_lifetime(lifetime) {}
    ProviderFamilyOf(const ProviderFamilyOf&) = delete;
    ProviderFamilyOf& operator=(const ProviderFamilyOf&) = delete;

    // The member for `argument`, made at its first use and kept for the run (a handle, not a value).
    const Member& operator()(const Arg& argument) const {
        auto& member = m_members[argument];
        if (!member)
            member = std::make_unique<const Member>(
                m_name, [body = m_body, argument](Ref& ref) { return (*body)(ref, argument); }, m_lifetime);
        return *member;
    }

private:
    QString m_name;
    std::shared_ptr<const Body> m_body;
    ProviderLifetime m_lifetime;
    mutable std::map<Arg, std::unique_ptr<const Member>> m_members;
};

template <typename T, typename Arg>
using ProviderFamily = ProviderFamilyOf<Provider<T>, Arg>;

template <typename T, typename Arg>
using FutureProviderFamily = ProviderFamilyOf<FutureProvider<T>, Arg>;
