#pragma once
// A dictionary that content authors as two parallel lists (keys, values) and that runs as a hash
// map. Every operation acts on the live map. OnAfterLoad rebuilds the map from the lists and
// OnBeforeStore rewrites the lists from the map; in between the lists keep what was loaded.
//
// Stored form: {"keys": [...], "values": [...]}, the value at a position belonging to the key at
// the same position.

#include "engine/content/FieldCodec.h"

#include <algorithm>
#include <cstddef>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvelle::SerializedDataStructure {

namespace detail {
// Logs why the copy cannot happen and returns false; true when count pairs fit from index on.
bool CheckCopyTarget(size_t arraySize, std::ptrdiff_t arrayIndex, size_t count);
std::string RepeatedKeyMessage(size_t index);
std::string MissingValueMessage(size_t index, size_t valueCount);
} // namespace detail

template <class K, class V> class SerializedDictionary {
public:
    using Map = std::unordered_map<K, V>;
    using Pair = std::pair<K, V>;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    // Throws std::out_of_range for an absent key; Set adds the key or replaces its value.
    V& operator[](const K& key) { return serializedDictionary.at(key); }
    const V& operator[](const K& key) const { return serializedDictionary.at(key); }
    void Set(const K& key, V value) { serializedDictionary.insert_or_assign(key, std::move(value)); }

    size_t Count() const { return serializedDictionary.size(); }
    bool IsReadOnly() const { return false; }

    // Throws std::invalid_argument when the key is already present.
    void Add(const K& key, V value) {
        if (!serializedDictionary.try_emplace(key, std::move(value)).second)
            throw std::invalid_argument("An item with the same key has already been added");
    }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }
    void Clear() { serializedDictionary.clear(); }

    // True when the key is present and its value equals the pair's.
    bool Contains(const Pair& pair) const {
        auto it = serializedDictionary.find(pair.first);
        return it != serializedDictionary.end() && it->second == pair.second;
    }
    bool ContainsKey(const K& key) const { return serializedDictionary.contains(key); }

    // Copies the pairs, in enumeration order, into array from arrayIndex on. A negative index or
    // too little room copies nothing and is logged as an error; the caller gets no failure.
    void CopyTo(std::span<Pair> array, std::ptrdiff_t arrayIndex) const {
        if (!detail::CheckCopyTarget(array.size(), arrayIndex, serializedDictionary.size()))
            return;
        auto out = array.begin() + arrayIndex;
        for (const auto& [key, value] : serializedDictionary)
            *out++ = Pair(key, value);
    }

    iterator begin() { return serializedDictionary.begin(); }
    iterator end() { return serializedDictionary.end(); }
    const_iterator begin() const { return serializedDictionary.begin(); }
    const_iterator end() const { return serializedDictionary.end(); }

    bool Remove(const K& key) { return serializedDictionary.erase(key) > 0; }
    // Removes the entry with the pair's key whatever its value.
    bool Remove(const Pair& pair) { return Remove(pair.first); }
    bool TryGetValue(const K& key, V& value) const {
        auto it = serializedDictionary.find(key);
        if (it == serializedDictionary.end())
            return false;
        value = it->second;
        return true;
    }

    // For authoring tools.
    static std::type_index GetKeyType() { return typeid(K); }
    static std::type_index GetValueType() { return typeid(V); }

    // Rebuilds the map from the lists. Throws at the first key listed twice (std::invalid_argument)
    // or without a value (std::out_of_range); the pairs before it stay in the map.
    void OnAfterLoad() {
        serializedDictionary.clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i >= values.size())
                throw std::out_of_range(detail::MissingValueMessage(i, values.size()));
            if (!serializedDictionary.try_emplace(keys[i], values[i]).second)
                throw std::invalid_argument(detail::RepeatedKeyMessage(i));
        }
    }
    void OnBeforeStore() {
        keys.clear();
        values.clear();
        for (const auto& [key, value] : serializedDictionary) {
            keys.push_back(key);
            values.push_back(value);
        }
    }

    // The lists as last loaded or stored.
    const std::vector<K>& storedKeys() const { return keys; }
    const std::vector<V>& storedValues() const { return values; }

protected:
    std::vector<K> keys;
    std::vector<V> values;
    Map serializedDictionary;

private:
    friend struct engine::FieldCodec<SerializedDictionary>;
};

} // namespace Orvelle::SerializedDataStructure

namespace engine {

// Reads both lists and rebuilds the map. An entry whose key or value cannot be read is left out of
// both lists, so the pairs after it stay matched; a rebuild failure is reported like any field error.
template <class K, class V> struct FieldCodec<Orvelle::SerializedDataStructure::SerializedDictionary<K, V>> {
    using Dictionary = Orvelle::SerializedDataStructure::SerializedDictionary<K, V>;

    static bool Read(const Json& j, Dictionary& out, ReadContext& c) {
        if (!j.is_object()) {
            c.Error("expected an object with \"keys\" and \"values\", found " + detail::DescribeJson(j));
            return false;
        }
        bool allRead = true;
        for (const auto& [name, value] : j.items())
            if (name != "keys" && name != "values") {
                ReadContext::Scope scope(c, name);
                c.Error("unknown field '" + name + "' on SerializedDictionary");
                allRead = false;
            }
        const Json* keys = ListOf(j, "keys", c, allRead);
        const Json* values = ListOf(j, "values", c, allRead);
        out.keys.clear();
        out.values.clear();
        const size_t keyCount = keys ? keys->size() : 0;
        const size_t valueCount = values ? values->size() : 0;
        for (size_t i = 0; i < std::max(keyCount, valueCount); ++i) {
            K key{};
            V value{};
            bool keyRead = i >= keyCount || ReadItem(*keys, "keys", i, key, c);
            bool valueRead = i >= valueCount || ReadItem(*values, "values", i, value, c);
            if (!keyRead || !valueRead) {
                allRead = false;
                continue;
            }
            if (i < keyCount)
                out.keys.push_back(std::move(key));
            if (i < valueCount)
                out.values.push_back(std::move(value));
        }
        try {
            out.OnAfterLoad();
        } catch (const std::exception& failure) {
            c.Error(failure.what());
            return false;
        }
        return allRead;
    }

    static Json Write(const Dictionary& dictionary) {
        Dictionary synced = dictionary;
        synced.OnBeforeStore();
        return Json{{"keys", FieldCodec<std::vector<K>>::Write(synced.keys)},
                    {"values", FieldCodec<std::vector<V>>::Write(synced.values)}};
    }

private:
    static const Json* ListOf(const Json& j, const char* name, ReadContext& c, bool& allRead) {
        auto it = j.find(name);
        if (it == j.end())
            return nullptr;
        if (!it->is_array()) {
            ReadContext::Scope scope(c, name);
            c.Error("expected an array, found " + detail::DescribeJson(*it));
            allRead = false;
            return nullptr;
        }
        return &*it;
    }

    template <class T>
    static bool ReadItem(const Json& list, const char* name, size_t i, T& out, ReadContext& c) {
        ReadContext::Scope listScope(c, name);
        ReadContext::Scope itemScope(c, "[" + std::to_string(i) + "]");
        return FieldCodec<T>::Read(list[i], out, c);
    }
};

} // namespace engine
