#pragma once
// Pools of idle objects handed out again instead of being made and destroyed many times a minute
// (paper rolls, bills, money icons). A pool tracks only its idle items; taken items belong to the
// taker until released.
//
// - ObjectPoolSO<T>: a data asset that several components share; SceneObjectPoolSO, the one the
//   game uses, copies a template under the parent given to InitializedPool.
// - DictionaryObjectPoolSO<K, V>: the same with one stack per key.
// - Tessmark::Utils::ObjectPooling<T>: a plain pool object with reset hooks.
//
// Items are made in batches of prewarmCount (at least one, whatever the asset says). Releasing an
// item that is already idle is a caller's mistake: it asserts, and is ignored, so one object is
// never handed to two takers. Idle items that died (with their scene) are dropped, never handed
// out. A pool used before InitializedPool works on an empty stack and no parent.

#include "engine/content/Asset.h"
#include "engine/content/Template.h"
#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/events/Delegate.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
template <class T> class TypeBuilder;
}

namespace Orvelle::Optimizations {

template <class T> class IPool {
public:
    virtual ~IPool() = default;
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual T Get() = 0;
    virtual void Release(T item) = 0;
};

template <class K, class V> class IDictionaryPool {
public:
    virtual ~IDictionaryPool() = default;
    virtual int DictionaryCount() const = 0;
    virtual int CountAll() const = 0;
    virtual int Count(const K& key) const = 0;
    virtual void Clear(const K& key) = 0;
    virtual void Clear() = 0;
    virtual V Get(const K& key) = 0;
    virtual void Release(const K& key, V item) = 0;
};

class BaseObjectPoolSO : public engine::Asset {};

namespace detail {

// What the single and the keyed pool assets share: the parent and callbacks they are bound to, and
// the work on one stack of idle items (kept once by the single pool, once per key by the keyed one).
template <class T> class PoolCore {
public:
    using Callback = engine::Delegate<void(const T&)>;

protected:
    void Bind(engine::Transform* anchored, Callback onCreate, Callback onTake, Callback onReturn,
              Callback onDestroy) {
        anchoredTransform = engine::Ref<engine::Transform>(anchored);
        onCreatePoolingItem = onCreate;
        onTakeFromPool = onTake;
        onReturnToPool = onReturn;
        onDestroyPoolingItem = onDestroy;
    }

    template <class Usable> static int CountUsable(const std::vector<T>& stack, Usable usable) {
        return static_cast<int>(std::count_if(stack.begin(), stack.end(), usable));
    }

    // The top usable item, refilling once when none is left; T{} when no item could be made.
    template <class Usable, class Refill> T Take(std::vector<T>& stack, Usable usable, Refill refill) {
        DropUnusableTop(stack, usable);
        if (stack.empty()) {
            refill();
            DropUnusableTop(stack, usable);
        }
        if (stack.empty())
            return T{};
        T item = stack.back();
        stack.pop_back();
        if (onTakeFromPool)
            onTakeFromPool(item);
        return item;
    }

    // Whether the item may join the stack: usable and not idle already (releasing twice is the
    // caller's mistake, asserted and ignored).
    template <class Usable>
    static bool MayRelease(const std::vector<T>& stack, const T& item, Usable usable) {
        if (!usable(item))
            return false;
        const bool alreadyIdle = std::find(stack.begin(), stack.end(), item) != stack.end();
        PLUMBROOK_ASSERT(!alreadyIdle, "an item was released to its pool twice");
        return !alreadyIdle;
    }

    // Makes a batch of prewarmCount (at least one) and releases each usable one.
    template <class Make, class Usable, class Release>
    void Refill(int prewarmCount, Make make, Usable usable, Release release) {
        const int batch = prewarmCount < 1 ? 1 : prewarmCount;
        for (int i = 0; i < batch; ++i) {
            T item = make();
            if (!usable(item))
                continue;
            if (onCreatePoolingItem)
                onCreatePoolingItem(item);
            release(item);
        }
    }

    // Destroys the idle items, top first, skipping dead ones.
    template <class Usable, class Destroy>
    void DestroyIdle(std::vector<T>& idle, Usable usable, Destroy destroy) {
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (!usable(*it))
                continue;
            if (onDestroyPoolingItem)
                onDestroyPoolingItem(*it);
            destroy(*it);
        }
    }

    engine::Ref<engine::Transform> anchoredTransform;
    Callback onCreatePoolingItem;
    Callback onTakeFromPool;
    Callback onReturnToPool;
    Callback onDestroyPoolingItem;

private:
    template <class Usable> static void DropUnusableTop(std::vector<T>& stack, Usable usable) {
        while (!stack.empty() && !usable(stack.back()))
            stack.pop_back();
    }
};

} // namespace detail

template <class T>
class ObjectPoolSO : public BaseObjectPoolSO, public IPool<T>, protected detail::PoolCore<T> {
    using Core = detail::PoolCore<T>;

public:
    using Callback = typename Core::Callback;

    // Items each refill makes; a value below 1 counts as 1.
    int prewarmCount = 10;

    // Binds the pool to a parent for new items and to four callbacks (each may be empty), then
    // fills it. Idle items of an earlier initialisation are dropped, not destroyed.
    virtual void InitializedPool(engine::Transform* anchored, Callback onCreate, Callback onTake,
                                 Callback onReturn, Callback onDestroy) {
        m_PoolingStack.clear();
        Core::Bind(anchored, onCreate, onTake, onReturn, onDestroy);
        m_initialized = true;
        RefillPool();
    }

    // Whether InitializedPool ran: takers that rely on its callbacks assert it before use.
    bool isInitialized() const { return m_initialized; }

    // Idle items that can still be handed out.
    int Count() const override { return Core::CountUsable(m_PoolingStack, Usable()); }

    // Takes the last released item; an empty pool refills first. Empty (T{}) only when no item
    // could be made.
    T Get() override {
        return Core::Take(m_PoolingStack, Usable(), [this] { RefillPool(); });
    }

    void Release(T item) override {
        if (!Core::MayRelease(m_PoolingStack, item, Usable()))
            return;
        m_PoolingStack.push_back(item);
        if (this->onReturnToPool)
            this->onReturnToPool(item);
    }

    // Destroys every idle item, top first; taken items are untouched.
    void Clear() override {
        std::vector<T> idle;
        idle.swap(m_PoolingStack);
        Core::DestroyIdle(idle, Usable(), [this](const T& item) { DestroyMethod(item); });
    }

    virtual void RefillPool() {
        Core::Refill(
            prewarmCount,
            [this] {
                ++m_created;
                return InstantiateMethod();
            },
            Usable(), [this](const T& item) { Release(item); });
    }

    // Items this pool has made since it was loaded; those not idle are taken (or were destroyed).
    int createdCount() const { return m_created; }

protected:
    virtual T InstantiateMethod() = 0;
    virtual void DestroyMethod(const T& item) = 0;
    // Whether an idle item may still be handed out.
    virtual bool IsUsable(const T&) const { return true; }

    std::vector<T> m_PoolingStack;
    using Core::anchoredTransform;

private:
    auto Usable() const {
        return [this](const T& item) { return IsUsable(item); };
    }

    int m_created = 0;
    bool m_initialized = false;
};

// Copies of templateObject, made as children of the pool's parent (or at the root of the current
// scene without one). New items pass through the return callback, so callers deactivate them there.
// Releasing an item kills every tween on it and its children before the return callback runs: an
// idle item stays where it was put, and its next taker starts from a still object.
class SceneObjectPoolSO : public ObjectPoolSO<engine::Ref<engine::GameObject>> {
public:
    engine::Ref<engine::Template> templateObject;

    void Release(engine::Ref<engine::GameObject> item) override;

    static void Reflect(engine::TypeBuilder<SceneObjectPoolSO>& t);

protected:
    engine::Ref<engine::GameObject> InstantiateMethod() override;
    void DestroyMethod(const engine::Ref<engine::GameObject>& item) override;
    bool IsUsable(const engine::Ref<engine::GameObject>& item) const override {
        return static_cast<bool>(item);
    }

private:
    bool m_reportedMissingTemplate = false;
};

template <class K, class V>
class DictionaryObjectPoolSO : public BaseObjectPoolSO,
                               public IDictionaryPool<K, V>,
                               protected detail::PoolCore<V> {
    using Core = detail::PoolCore<V>;

public:
    using Callback = typename Core::Callback;

    int prewarmCount = 10;

    virtual void InitializedPool(engine::Transform* anchored, Callback onCreate, Callback onTake,
                                 Callback onReturn, Callback onDestroy) {
        m_PoolDictionary.clear();
        Core::Bind(anchored, onCreate, onTake, onReturn, onDestroy);
        RefillAllPool();
    }

    int DictionaryCount() const override { return static_cast<int>(m_PoolDictionary.size()); }
    int CountAll() const override {
        int total = 0;
        for (const auto& [key, stack] : m_PoolDictionary)
            total += Core::CountUsable(stack, Usable());
        return total;
    }
    int Count(const K& key) const override {
        auto found = m_PoolDictionary.find(key);
        return found == m_PoolDictionary.end() ? 0 : Core::CountUsable(found->second, Usable());
    }

    // Empty (V{}) for a key that was never refilled or released.
    V Get(const K& key) override {
        auto found = m_PoolDictionary.find(key);
        if (found == m_PoolDictionary.end())
            return V{};
        // A refill only adds to this key's stack; map nodes stay where they are.
        return Core::Take(found->second, Usable(), [this, &key] { RefillPool(key); });
    }

    // The return callback runs before the push here.
    void Release(const K& key, V item) override {
        if (!IsUsable(item))
            return; // makes no key
        std::vector<V>& stack = m_PoolDictionary[key];
        if (!Core::MayRelease(stack, item, Usable()))
            return;
        if (this->onReturnToPool)
            this->onReturnToPool(item);
        stack.push_back(item);
    }

    void Clear(const K& key) override {
        auto found = m_PoolDictionary.find(key);
        if (found == m_PoolDictionary.end())
            return;
        std::vector<V> idle;
        idle.swap(found->second);
        m_PoolDictionary.erase(found);
        DestroyAll(key, idle);
    }

    // Every key goes; the pool keeps working and makes keys again as they are refilled.
    void Clear() override {
        std::map<K, std::vector<V>> all;
        all.swap(m_PoolDictionary);
        for (auto& [key, idle] : all)
            DestroyAll(key, idle);
    }

    virtual void RefillPool(const K& key) {
        Core::Refill(
            prewarmCount, [this, &key] { return InstantiateMethod(key); }, Usable(),
            [this, &key](const V& item) { Release(key, item); });
    }

protected:
    virtual void RefillAllPool() = 0;
    virtual V InstantiateMethod(const K& key) = 0;
    virtual void DestroyMethod(const K& key, const V& item) = 0;
    virtual bool IsUsable(const V&) const { return true; }

    std::map<K, std::vector<V>> m_PoolDictionary;
    using Core::anchoredTransform;

private:
    auto Usable() const {
        return [this](const V& item) { return IsUsable(item); };
    }
    void DestroyAll(const K& key, std::vector<V>& idle) {
        Core::DestroyIdle(idle, Usable(), [this, &key](const V& item) { DestroyMethod(key, item); });
    }
};

} // namespace Orvelle::Optimizations

namespace Tessmark::Utils {

// A plain pool with hooks: Get resets an item and lets it leave, Add prepares and resets it.
template <class T> class ObjectPooling {
public:
    using InstantiateMethod = std::function<T()>;
    using DestroyMethod = std::function<void(T)>;
    using ResetState = std::function<void(T)>;
    using PreAddToPool = std::function<void(T)>;
    using PreLeavePool = std::function<void(T)>;

    ObjectPooling(InstantiateMethod instantiate, DestroyMethod destroy, ResetState reset, PreAddToPool preAdd,
                  PreLeavePool preLeave)
        : instantiateMethod(std::move(instantiate)), destroyMethod(std::move(destroy)),
          resetMethod(std::move(reset)), preLeavePool(std::move(preLeave)), preAddToPool(std::move(preAdd)) {}

    int PregenerateOffset() const { return pregenerateOffset; }
    // A value of 0 or less is ignored.
    void SetPregenerateOffset(int offset) {
        if (offset > 0)
            pregenerateOffset = offset;
    }

    T Get() {
        if (pool.empty())
            RefillPool();
        if (pool.empty())
            return T{};
        T item = pool.back();
        pool.pop_back();
        if (resetMethod)
            resetMethod(item);
        if (preLeavePool)
            preLeavePool(item);
        return item;
    }

    void Add(T obj) {
        const bool alreadyIdle = std::find(pool.begin(), pool.end(), obj) != pool.end();
        PLUMBROOK_ASSERT(!alreadyIdle, "an item was added to its pool twice");
        if (alreadyIdle)
            return;
        if (preAddToPool)
            preAddToPool(obj);
        if (resetMethod)
            resetMethod(obj);
        pool.push_back(obj);
    }

    // Destroys every pooled item; the pool is empty afterwards.
    void DestroyPool() {
        std::vector<T> idle;
        idle.swap(pool);
        if (destroyMethod)
            for (T& item : idle)
                destroyMethod(item);
    }

private:
    void RefillPool() {
        if (!instantiateMethod)
            return;
        for (int i = 0; i < pregenerateOffset; ++i)
            Add(instantiateMethod());
    }

    InstantiateMethod instantiateMethod;
    DestroyMethod destroyMethod;
    ResetState resetMethod;
    PreLeavePool preLeavePool;
    PreAddToPool preAddToPool;
    int pregenerateOffset = 10;
    std::vector<T> pool;
};

} // namespace Tessmark::Utils
