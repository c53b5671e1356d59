/*
 * Searches the directly owned components in adoption order; the first match wins.
 */
#include "platform/Component.h"

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (const auto& component : components_)
        if (component->Name == name) return component.get();
    return nullptr;
}
