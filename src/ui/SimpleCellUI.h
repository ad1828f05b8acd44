#pragma once
// A list cell: a value bundle for its data and a cache of the components it looks up by type (and
// object name), so that filling a recycled cell searches its children once per kind. Misses are
// cached too.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "events/HashtableBundle.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Orvelle::GUI {

class ICellUI {
public:
    virtual ~ICellUI() = default;
    virtual Orvelle::Events::IBundle& GetBundle() = 0;
};

class SimpleCellUI : public engine::Component, public ICellUI {
public:
    Orvelle::Events::IBundle& GetBundle() override;

    // The first T on the cell or its children, inactive ones included.
    template <class T> T* GetComponent() const { return gameObject().GetComponentInChildren<T>(true); }
    template <class T> T* GetCachedComponent();
    template <class T> T* GetCachedComponent(const std::string& name);
    // Lookups that searched the hierarchy rather than the cache.
    int searches() const { return m_searches; }

private:
    struct Entry {
        std::string typeName;
        std::string objectName;
        bool named = false;
        engine::Ref<engine::Component> component;
    };

    std::unique_ptr<Orvelle::Events::HashtableBundle> m_Bundle;
    std::vector<Entry> m_CachedComponents; // insertion order
    int m_searches = 0;
};

template <class T> T* SimpleCellUI::GetCachedComponent() {
    const char* type = typeid(T).name();
    for (const Entry& e : m_CachedComponents)
        if (e.typeName == type)
            return dynamic_cast<T*>(e.component.Get());
    ++m_searches;
    T* found = GetComponent<T>();
    m_CachedComponents.push_back({type, found ? found->gameObject().name() : std::string(), false, found});
    return found;
}

template <class T> T* SimpleCellUI::GetCachedComponent(const std::string& name) {
    const char* type = typeid(T).name();
    for (const Entry& e : m_CachedComponents)
        if (e.named && e.typeName == type && e.objectName == name)
            return dynamic_cast<T*>(e.component.Get());
    ++m_searches;
    std::vector<T*> all;
    gameObject().GetComponentsInChildren(all, true);
    T* found = nullptr;
    for (T* c : all)
        if (c->gameObject().name() == name) {
            found = c;
            break;
        }
    m_CachedComponents.push_back({type, name, true, found});
    return found;
}

} // namespace Orvelle::GUI
