#pragma once
// Base of everything the engine owns and other code may reference weakly: scene objects,
// components and data assets. Ownership is never shared; see Ref.h for the weak side.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Object;

namespace detail {
// Outlives its object for as long as a Ref points at it, so a Ref can tell "gone" from "here".
struct Anchor {
    Object* target;
    uint32_t refs;
    bool watched; // see Object::Watch
};
} // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return m_name; }
    void SetName(std::string_view name) { m_name = name; }

    // The id this object was given by content ("" for objects made in code).
    const std::string& contentId() const { return m_contentId; }
    void SetContentId(std::string_view id) { m_contentId = id; }

    // False from the moment the object is destroyed (or marked for destruction at the end of the frame).
    bool IsAlive() const { return m_anchor->target != nullptr; }

    // For code that keeps plain pointers to objects across frames instead of reading a Ref on
    // every use (the tween runs): once watched, this object's destruction (or unlinking) advances
    // WatchedDestructions(), so the holder checks its pointers again only when that number moved.
    void Watch() const { m_anchor->watched = true; }
    static uint64_t WatchedDestructions() { return s_watchedDestructions; }

protected:
    // Makes every Ref to this object read as empty from now on; the object itself stays usable
    // until its owner deletes it.
    void Unlink() {
        NoteDestruction();
        m_anchor->target = nullptr;
    }

private:
    template <class T> friend class Ref;
    friend class Scene;
    void NoteDestruction() const {
        if (m_anchor->watched && m_anchor->target)
            ++s_watchedDestructions;
    }
    static inline uint64_t s_watchedDestructions = 0;
    detail::Anchor* m_anchor;
    std::string m_name;
    std::string m_contentId;
};

} // namespace engine
