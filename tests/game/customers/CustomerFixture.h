#pragma once
// The real level with its customers: rooms opened and kept ready by the test, customers watched
// through their own events, frames stepped one by one.

#include "core/Const.h"
#include "core/GameReference.h"
#include "customers/Customer.h"
#include "customers/CustomerLook.h"
#include "customers/CustomerManager.h"
#include "customers/CustomerUI.h"
#include "customers/RandomCustomerProvider.h"
#include "game/LevelFixture.h"
#include "rooms/RoomParts.h"
#include "rooms/ToiletRoom.h"
#include "util/ReflectionHelper.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Stands in for a room's fee manager: remembers where each paying customer stood.
class FeeSpy : public engine::Component, public IRoomFees {
public:
    int CollectToiletFee(IStaff&) override { return 0; }
    void PayToiletFee(ICustomer& customer) override {
        payments.push_back({customer.customerTransform()->position(), customer.paidMoney()});
    }
    struct Payment {
        glm::vec3 at;
        int money;
    };
    std::vector<Payment> payments;
};

// Stands in for a room's paper manager with a capacity.
class PaperSpy : public engine::Component, public IRoomPaperSupply {
public:
    void FillToiletPaper(IStaff&) override {}
    void ConsumeToiletPaper(ICustomer&) override {}
    int32_t paperCapacity() const override { return capacity; }
    int32_t capacity = 5;
};

class CustomerFixture : public LevelFixture {
protected:
    // The authored reveal at 64 frames a second (see the room tests), with a frame to spare.
    static constexpr int kRevealFrames = 81;

    void SetUp() override {
        LevelFixture::SetUp();
        Frames(1);
        manager = All<CustomerManager>().front();
        provider = All<RandomCustomerProvider>().front();
        rooms = All<ToiletRoom>();
        std::sort(rooms.begin(), rooms.end(), [](ToiletRoom* a, ToiletRoom* b) {
            return a->gameObject().name() < b->gameObject().name();
        });
    }

    // A fresh launch with nothing watched or kept ready.
    void Relaunch() {
        SetUp();
        journals.clear();
        hooks.clear();
        ready.clear();
        onFrame = nullptr;
        frame = 0;
    }

    void SetVipFrequency(float frequency) {
        GameReference::Instance()->gameData()->vipFrequency->SetValue(frequency);
    }

    // Rooms stay clean and stocked: what the player would do between visits.
    void KeepReady(ToiletRoom* room) { ready.push_back(room); }

    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            for (ToiletRoom* room : ready) {
                room->SetIsMessed(false);
                room->SetToiletPaper(10);
            }
            Frames(1);
            ++frame;
            if (onFrame)
                onFrame();
        }
    }

    // Steps until the predicate holds; false when it did not within maxFrames.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (predicate())
                return true;
            Step();
        }
        return predicate();
    }

    void Reveal(std::initializer_list<ToiletRoom*> opened) {
        for (ToiletRoom* room : opened)
            room->UnlockRoom();
    }

    std::vector<Customer*> Customers() { return All<Customer>(); }
    std::vector<Customer*> ActiveCustomers() {
        std::vector<Customer*> active;
        for (Customer* customer : Customers())
            if (customer->gameObject().activeInHierarchy())
                active.push_back(customer);
        return active;
    }

    // Every customer the provider holds gets this behaviour for its visit.
    void ChooseBehaviour(CustomerBehaviour behaviour) {
        for (Customer* customer : Customers())
            customer->SetNextBehaviour(behaviour);
    }

    template <class Spy> Spy& InstallSpy(ToiletRoom* room, const char* field) {
        Spy& spy = room->gameObject().AddComponent<Spy>();
        Orvelle::Helpers::ReflectionHelper::SetFieldValue(room, field, engine::Ref<engine::Component>(&spy));
        return spy;
    }

    // A journal of one customer's events, with the frame of each.
    struct Journal {
        struct Entry {
            std::string event;
            int frame;
        };
        std::vector<Entry> entries;
        int FrameOf(const std::string& event) const {
            for (const Entry& e : entries)
                if (e.event == event)
                    return e.frame;
            return -1;
        }
        bool Has(const std::string& event) const { return FrameOf(event) >= 0; }
    };

    // Journals for every customer that exists now (the provider's batch included).
    void WatchAll() {
        for (Customer* customer : Customers())
            Watch(*customer);
    }
    void Watch(Customer& customer) {
        if (journals.count(&customer))
            return;
        Journal* journal = &journals[&customer];
        auto note = [this, journal](const char* event) {
            return [this, journal, event](ICustomer&) { journal->entries.push_back({event, frame}); };
        };
        Hook(customer.onGoToQueue(), note("GoToQueue"));
        Hook(customer.onGoToQueueCompleted(), note("GoToQueueCompleted"));
        Hook(customer.onGoIntoToilet(), note("GoIntoToilet"));
        Hook(customer.onGoIntoToiletCompleted(), note("GoIntoToiletCompleted"));
        Hook(customer.onGoOutToilet(), note("GoOutToilet"));
        Hook(customer.onBackToSpawnPoint(), note("BackToSpawnPoint"));
    }
    template <class F> void Hook(ICustomer::CustomerEvent& event, F handler) {
        hooks.push_back(std::make_unique<std::function<void(ICustomer&)>>(std::move(handler)));
        auto* stored = hooks.back().get();
        event.Subscribe(
            ICustomer::CustomerEvent::Handler::Lambda(stored, [stored](ICustomer& c) { (*stored)(c); }));
    }

    // The first customer whose journal holds the event.
    Customer* FirstWith(const std::string& event) {
        Customer* found = nullptr;
        int at = 1 << 30;
        for (auto& [customer, journal] : journals) {
            const int f = journal.FrameOf(event);
            if (f >= 0 && f < at) {
                at = f;
                found = customer;
            }
        }
        return found;
    }

    static float Horizontal(const glm::vec3& a, const glm::vec3& b) {
        return std::hypot(a.x - b.x, a.z - b.z);
    }
    static float LerpFactorOf(Customer& customer) {
        engine::Renderer* body = customer.bodyRenderer();
        return body
                   ? body->material()->properties().GetFloat(Orvelle::Const::ShaderProperty::Lerp_Factor_ID())
                   : 0.0f;
    }
    static std::string_view ArmsState(Customer& customer) {
        return customer.animator()->GetCurrentAnimatorStateInfo(1).name;
    }
    static std::string_view BodyState(Customer& customer) {
        return customer.animator()->GetCurrentAnimatorStateInfo(0).name;
    }
    static engine::GameObject* Child(Customer& customer, std::string_view name) {
        std::vector<engine::Transform*> all;
        customer.gameObject().GetComponentsInChildren(all, true);
        for (engine::Transform* t : all)
            if (t->gameObject().name() == name)
                return &t->gameObject();
        return nullptr;
    }

    CustomerManager* manager = nullptr;
    RandomCustomerProvider* provider = nullptr;
    std::vector<ToiletRoom*> rooms;
    std::vector<ToiletRoom*> ready;
    std::map<Customer*, Journal> journals;
    std::vector<std::unique_ptr<std::function<void(ICustomer&)>>> hooks;
    std::function<void()> onFrame;
    int frame = 0;
};
