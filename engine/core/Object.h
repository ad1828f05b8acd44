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

protected:
    // Makes every Ref to this object read as empty from now on; the object itself stays usable
    // until its owner deletes it.
    void Unlink() { m_anchor->target = nullptr; }

private:
    template <class T> friend class Ref;
    friend class Scene;
    detail::Anchor* m_anchor;
    std::string m_name;
    std::string m_contentId;
};

} // namespace engine
