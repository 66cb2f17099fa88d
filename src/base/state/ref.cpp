/*
 * Ties a provider's body to its element for one computation; afterwards m_element is null and
 * access throws.
 */
#include "base/state/ref.h"

#include "base/state/provider_element.h"

#include <stdexcept>

ProviderElementBase& Ref::element() const {
    if (!m_element)
        throw std::logic_error("Ref used after its provider was computed anew or disposed");
    return *m_element;
}

// Calling at once releases what a late continuation has just acquired, as no later disposal would.
void Ref::onDispose(std::function<void()> callback) {
    if (m_element)
        m_element->addDisposer(std::move(callback));
    else
        callback();
}

ProviderContainer& Ref::container() const {
    return element().container();
}
