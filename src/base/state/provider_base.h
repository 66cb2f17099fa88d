#pragma once

#include <QString>

#include <memory>

class ProviderContainer;
class ProviderElementBase;

// How long a provider's value lives in its container.
enum class ProviderLifetime {
    longLived,   // kept for the whole run once read
    autoDispose, // discarded when its last listener or watcher goes away; computed anew at the next read
};

// A named global handle of a value that a ProviderContainer computes on its first read. Handles are
// told apart by address, so they are never copied.
class ProviderBase {
public:
    ProviderBase(QString name, ProviderLifetime lifetime) : m_name(std::move(name)), m_lifetime(lifetime) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }
    ProviderLifetime lifetime() const { return m_lifetime; }

    // The element that computes this provider's body for `handle`: this provider, or the one it overrides.
    virtual std::shared_ptr<ProviderElementBase> createElement(ProviderContainer& container,
                                                               const ProviderBase& handle) const = 0;

private:
    QString m_name;
    ProviderLifetime m_lifetime;
};
