/*
 * A process-wide map holding one shared instance per type: put replaces any earlier entry of the
 * same type, and find returns null when there is none.
 */
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

// One instance per type, registered and looked up by type.
class DependencyContainer {
public:
    static DependencyContainer& instance() {
        static DependencyContainer container;
        return container;
    }

    template <typename T> void put(std::shared_ptr<T> value) {
        m_entries[std::type_index(typeid(T))] = std::move(value);
    }
    template <typename T> std::shared_ptr<T> find() const {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            return nullptr;
        // Entries are keyed by the exact T given to put, so find with a base class of that type
        // finds nothing.
        return std::static_pointer_cast<T>(it->second);
    }
    template <typename T> void remove() { m_entries.erase(std::type_index(typeid(T))); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_entries;
};
