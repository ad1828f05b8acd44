// The physics world's contact hand-out: touching pairs gathered after each step, diffed against
// the previous step and handed to the components outside Bullet's own call.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

#include <algorithm>

namespace engine {

namespace {

// Solid contacts within this distance count as touching, so a body resting on the floor does not
// flicker between stay and exit when the solver leaves it a hair above the surface.
constexpr float kContactSkin = 0.01f;

} // namespace

// Turns Bullet's contact manifolds into enter, stay and exit events for pairs of collider slots.
// GatherContacts fills `current` with sorted pairs and `contacts` with their points, DiffContacts
// compares them with `pairs` from the previous step and queues `events`, and Dispatch sends each
// event to both sides unless it was voided. They must run in that order, as events refer to
// `contacts` by index. ForgetPairsOf handles a collider that is removed, even from within a
// callback, and relies on the shared `dispatchCursor` to know what is still to be handed out.
void PhysicsWorld::Impl::GatherContacts() {
    current.clear();
    contacts.clear();
    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject& o0 = *manifold.getBody0();
        const btCollisionObject& o1 = *manifold.getBody1();
        if (o0.getUserIndex2() == 0 || o1.getUserIndex2() == 0)
            continue;
        // One side without contact response makes the whole manifold a trigger contact.
        const bool trigger = !o0.hasContactResponse() || !o1.hasContactResponse();
        const size_t manifoldStart = current.size();
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            // Triggers count overlaps only; solid contacts also count a resting touch.
            if (trigger ? point.getDistance() >= 0.0f : point.getDistance() > kContactSkin)
                continue;
            // A manifold joins two Bullet objects, but a compound may hold several colliders, so
            // each point is sorted to its own pair of slots.
            const uint32_t c0 = ColliderSlotOf(o0, point.m_index0);
            const uint32_t c1 = ColliderSlotOf(o1, point.m_index1);
            if (c0 == kNone || c1 == kNone || c0 == c1)
                continue;
            const bool swapped = c0 > c1;
            const uint32_t a = swapped ? c1 : c0, b = swapped ? c0 : c1;
            // The smaller slot goes in the high half, so a pair has the same key whichever way
            // round Bullet reports it. Slots 7 and 3 give a = 3, b = 7 and the key 3 * 2^32 + 7.
            const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
            // Only pairs from this manifold are searched; repeats from other manifolds are merged
            // after the sort.
            auto pair = std::find_if(current.begin() + static_cast<std::ptrdiff_t>(manifoldStart),
                                     current.end(), [key](const Pair& q) { return q.key == key; });
            if (pair == current.end()) {
                // Contact -1 marks a pair without contact data, which is how triggers stay.
                Pair made{key, a, b, trigger, -1};
                if (!trigger) {
                    made.contact = static_cast<int32_t>(contacts.size());
                    ContactData& data = contacts.emplace_back();
                    auto velocityOf = [](const btCollisionObject& o) {
                        const btRigidBody* body = btRigidBody::upcast(&o);
                        // An object that is no rigid body counts as being at rest.
                        return body ? ToGlm(body->getLinearVelocity()) : glm::vec3(0.0f);
                    };
                    data.velocityA = velocityOf(swapped ? o1 : o0);
                    data.velocityB = velocityOf(swapped ? o0 : o1);
                }
                current.push_back(made);
                pair = current.end() - 1;
            }
            if (pair->contact < 0)
                continue;
            ContactData& data = contacts[static_cast<size_t>(pair->contact)];
            // Points beyond the limit are dropped, but the pair itself still counts as touching.
            if (data.count == Collision::kMaxContacts)
                continue;
            // Bullet's normal points from body1 toward body0; ours points toward collider a.
            const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
            // The stored position is midway between the two surface points.
            data.points[static_cast<size_t>(data.count++)] = {
                (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f,
                swapped ? -normal : normal, point.getDistance()};
        }
    }
    // Both the merge below and the walk in DiffContacts need ascending keys.
    std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // One collider pair may have come from several manifolds: merge their points.
    size_t kept = 0;
    for (size_t i = 0; i < current.size(); ++i) {
        if (kept > 0 && current[kept - 1].key == current[i].key) {
            // Pairs are packed in place, so keys 5, 5, 9 end as 5, 9. The entries of `contacts` do
            // not move, so the indices in the kept pairs stay valid. The first pair's velocities
            // are kept.
            Pair& into = current[kept - 1];
            if (into.contact >= 0 && current[i].contact >= 0) {
                ContactData& to = contacts[static_cast<size_t>(into.contact)];
                const ContactData& from = contacts[static_cast<size_t>(current[i].contact)];
                for (int k = 0; k < from.count && to.count < Collision::kMaxContacts; ++k)
                    to.points[static_cast<size_t>(to.count++)] = from.points[static_cast<size_t>(k)];
            }
            continue;
        }
        current[kept++] = current[i];
    }
    current.resize(kept);
}

void PhysicsWorld::Impl::DiffContacts() {
    events.clear();
    size_t i = 0, j = 0;
    auto push = [this](ContactPhase phase, const Pair& pair, int32_t contact) {
        events.push_back({phase, colliders[pair.a].owner, colliders[pair.b].owner, pair.a, pair.b, contact,
                          pair.trigger, false});
    };
    // Walks both sorted lists side by side. Old keys 1, 4 against new keys 4, 6 give exit 1, stay
    // 4, enter 6.
    while (i < pairs.size() || j < current.size()) {
        if (j == current.size() || (i < pairs.size() && pairs[i].key < current[j].key)) {
            // An exit has no contact data, since the previous step's points were cleared by
            // GatherContacts.
            push(ContactPhase::Exit, pairs[i++], -1);
        } else if (i == pairs.size() || current[j].key < pairs[i].key) {
            push(ContactPhase::Enter, current[j], current[j].contact);
            ++j;
        } else {
            push(ContactPhase::Stay, current[j], current[j].contact);
            ++i;
            ++j;
        }
    }
    // Swapped before the hand-out, so a collider removed in a callback is taken out of the new
    // pairs.
    pairs.swap(current);
}

void PhysicsWorld::Impl::Dispatch() {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        // The destructor lowers the depth even when a callback throws.
        ~Depth() { --depth; }
    } depth(dispatchDepth);
    // The size is read again each turn, so exits that ForgetPairsOf appends during a callback are
    // handed out by this same loop.
    for (dispatchCursor = 0; dispatchCursor < events.size(); ++dispatchCursor) {
        // A copy is needed, because a callback may make `events` grow and move its elements.
        const Event event = events[dispatchCursor];
        if (event.voided)
            continue;
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *event.a : *event.b;
            Collider& other = side == 0 ? *event.b : *event.a;
            if (event.trigger) {
                ContactDispatch::SendTrigger(self.gameObject(), event.phase, other);
                continue;
            }
            Collision collision;
            collision.collider = &other;
            collision.gameObject = &other.gameObject();
            if (event.contact >= 0) {
                const ContactData& data = contacts[static_cast<size_t>(event.contact)];
                // The data is stored as seen from a, so side b gets the velocity and normals
                // reversed. If a moves at 2 along x and b rests, a is told -2 and b is told 2.
                const float sign = side == 0 ? 1.0f : -1.0f;
                collision.relativeVelocity = (data.velocityB - data.velocityA) * sign;
                collision.contactCount = data.count;
                for (int k = 0; k < data.count; ++k) {
                    // The point is copied so that flipping its normal leaves the stored one right
                    // for the other side.
                    ContactPoint point = data.points[static_cast<size_t>(k)];
                    point.normal *= sign;
                    collision.contacts[static_cast<size_t>(k)] = point;
                }
            }
            ContactDispatch::SendCollision(self.gameObject(), event.phase, collision);
        }
    }
    events.clear();
    dispatchCursor = 0;
}

void PhysicsWorld::Impl::ForgetPairsOf(uint32_t index) {
    const bool dispatching = dispatchDepth > 0;
    // During a hand-out the pending events start after the current one. Otherwise the range is
    // empty and the loops over it do nothing.
    const size_t pendingFrom = dispatching ? dispatchCursor + 1 : events.size();
    // Fixed before exits are appended, so the scans below do not look at the new ones.
    const size_t exitsFrom = events.size();
    for (size_t e = pendingFrom; e < exitsFrom; ++e) {
        Event& event = events[e];
        // Queued exits are kept, so the other side still hears of the end of a touch it knows
        // about.
        if (!event.voided && event.phase != ContactPhase::Exit &&
            (event.slotA == index || event.slotB == index))
            event.voided = true;
    }
    for (size_t p = 0; p < pairs.size();) {
        const Pair& pair = pairs[p];
        if (pair.a != index && pair.b != index) {
            ++p;
            continue;
        }
        // A pair whose enter has not been handed out yet was never seen: it needs no exit.
        bool enterPending = false;
        // Voided events are matched too, because the loop above has just voided this very enter.
        for (size_t e = pendingFrom; e < exitsFrom; ++e)
            enterPending = enterPending || (events[e].phase == ContactPhase::Enter &&
                                            events[e].slotA == pair.a && events[e].slotB == pair.b);
        if (!enterPending)
            events.push_back({ContactPhase::Exit, colliders[pair.a].owner, colliders[pair.b].owner, pair.a,
                              pair.b, -1, pair.trigger, false});
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(p));
    }
    // The running Dispatch reaches the appended exits itself; starting another would reset its
    // cursor.
    if (dispatching)
        return;
    // When the scene is not playing the exits are discarded without any callback.
    if (scene.isPlaying())
        Dispatch();
    events.clear();
}

} // namespace engine
