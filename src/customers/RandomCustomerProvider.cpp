/*
 * Keeps a queue of ready customers and refills it from templates when it runs dry. RequestCustomer
 * takes from the front and subscribes to the customer's return to its spawn point. From there a
 * customer either comes back through ReturnCustomer and joins the end of the queue, or reaches its
 * spawn point and is destroyed. Both ways drop the subscription.
 */
#include "customers/RandomCustomerProvider.h"

#include "core/GameReference.h"
#include "customers/Customer.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "util/RandomHelper.h"

#include <cmath>

using Orvelle::Helpers::RandomHelper;

// The batch is made even when the scene has customers of its own: 3 placed ones and a full batch
// of 15 leave 18 in the queue.
void RandomCustomerProvider::OnCreate() {
    for (const engine::Ref<Customer>& customer : m_InitialCustomer)
        if (customer)
            m_Customers.push_back(customer);
    GenerateRandomCustomer(GeneratePerTime);
}

// A missing reference, data object or variable counts as frequency 0, which makes no VIPs because
// the lowest roll in Generate is 1.
float RandomCustomerProvider::VipFrequency() const {
    GameReference* reference = GameReference::Instance();
    Orvelle::GameData::GameData* data = reference ? reference->gameData() : nullptr;
    return data && data->vipFrequency ? data->vipFrequency->Value() : 0.0f;
}

Customer* RandomCustomerProvider::Generate(int& lastPercentage, int& lastIndex) {
    const int percentage = RandomHelper::RandomRange(1, 101, [&](int p) { return p != lastPercentage; });
    // Halves go to the even neighbour.
    const bool vip = static_cast<int>(std::nearbyint(VipFrequency() * 100.0f)) >= percentage;
    // A vipFrequency of 0.25 gives the threshold 25, so rolls 1 to 25 take the VIP list and 26 to
    // 100 the normal one. A frequency of 0.125 gives 12.5, which rounds to 12.
    const std::vector<engine::Ref<engine::Template>>* list =
        vip ? &m_VipCustomerTemplates : &m_CustomerTemplates;
    if (vip && list->empty()) {
        if (!m_reportedNoVip)
            engine::Log::Error(
                "RandomCustomerProvider '" + gameObject().name() +
                "': a VIP is due but m_VipCustomerTemplates is empty; normal customers come instead");
        m_reportedNoVip = true;
        list = &m_CustomerTemplates;
    }
    if (list->empty()) {
        if (!m_reportedNoTemplate)
            engine::Log::Error("RandomCustomerProvider '" + gameObject().name() +
                               "': m_CustomerTemplates is empty; no customer can be made");
        m_reportedNoTemplate = true;
        return nullptr;
    }
    const int count = static_cast<int>(list->size());
    const int index = RandomHelper::RandomRange(0, count, [&](int i) { return i != lastIndex; });
    // Both picks are remembered before the template is copied, so an entry that fails below still
    // counts as the last one. The index is shared by the two lists: after VIP entry 2, the next
    // pick avoids entry 2 of the normal list as well.
    lastPercentage = percentage;
    lastIndex = index;
    const engine::Template* original = (*list)[size_t(index)].Get();
    engine::Transform* parent = transform().parent();
    engine::GameObject* copy = original ? engine::Instantiate(*original, parent) : nullptr;
    Customer* customer = copy ? copy->GetComponent<Customer>() : nullptr;
    if (!customer) {
        // A copy without a Customer component would otherwise stay in the scene with nothing
        // holding it.
        if (copy)
            scene().Destroy(*copy);
        engine::Log::Error("RandomCustomerProvider '" + gameObject().name() + "': entry " +
                           std::to_string(index) + " of its " + (vip ? "VIP" : "normal") +
                           " templates makes no Customer");
        return nullptr;
    }
    copy->SetActive(false);
    return customer;
}

// Makes up to pregenerate customers; a failed one is skipped, not retried. The memory of the last
// picks starts at -1, which no roll or index equals, and lasts for one batch, so the first pick of
// a batch can repeat the last of the batch before.
void RandomCustomerProvider::GenerateRandomCustomer(int pregenerate) {
    int lastPercentage = -1;
    int lastIndex = -1;
    for (int i = 0; i < pregenerate; ++i)
        if (Customer* customer = Generate(lastPercentage, lastIndex))
            m_Customers.emplace_back(customer);
}

ICustomer* RandomCustomerProvider::RequestCustomer() {
    // If the first pass finds nothing, it makes a batch and the second pass looks again. A batch
    // that yields no customer gets one more try before null is returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only destroyed customers at the front are dropped; those further back stay, and count in
        // queuedCount, until they reach the front.
        while (!m_Customers.empty() && !m_Customers.front())
            m_Customers.pop_front();
        if (!m_Customers.empty())
            break;
        GenerateRandomCustomer(GeneratePerTime);
    }
    if (m_Customers.empty())
        return nullptr;
    Customer* customer = m_Customers.front().Get();
    m_Customers.pop_front();
    customer->gameObject().SetActive(true);
    // Subscribed at each hand-out, so ReturnCustomer has to unsubscribe; otherwise a customer
    // handed out again would be subscribed a second time.
    customer->onBackToSpawnPoint().Subscribe<&RandomCustomerProvider::OnBackToSpawnPoint>(this);
    return customer;
}

void RandomCustomerProvider::ReturnCustomer(ICustomer& customer) {
    customer.onBackToSpawnPoint().Unsubscribe<&RandomCustomerProvider::OnBackToSpawnPoint>(this);
    auto* own = dynamic_cast<Customer*>(&customer);
    if (!own)
        return;
    // Deactivated again, as RequestCustomer activates whatever it takes from the queue.
    own->gameObject().SetActive(false);
    m_Customers.emplace_back(own);
}

void RandomCustomerProvider::OnBackToSpawnPoint(ICustomer& customer) {
    customer.onBackToSpawnPoint().Unsubscribe<&RandomCustomerProvider::OnBackToSpawnPoint>(this);
    // The event passes the interface, so the cast to Component is what gives access to the game
    // object to destroy.
    if (auto* component = dynamic_cast<engine::Component*>(&customer))
        scene().Destroy(component->gameObject());
}

// Rebuilds the list from the customers found under the children of this object's parent, or leaves
// it empty without a parent. It does not touch the queue, which OnCreate fills from this list, so
// a call after OnCreate queues nobody.
void RandomCustomerProvider::RefreshInitialCustomers() {
    m_InitialCustomer.clear();
    engine::Transform* parent = transform().parent();
    if (!parent)
        return;
    std::vector<Customer*> found;
    for (engine::Transform* sibling : parent->children()) {
        // The buffer is reused and starts empty for each sibling, so customers found under one are
        // not added again with the next.
        found.clear();
        sibling->gameObject().GetComponentsInChildren(found);
        for (Customer* customer : found)
            m_InitialCustomer.emplace_back(customer);
    }
}

void RandomCustomerProvider::Reflect(engine::TypeBuilder<RandomCustomerProvider>& t) {
    t.Field("m_CustomerTemplates", &RandomCustomerProvider::m_CustomerTemplates)
        .Field("m_VipCustomerTemplates", &RandomCustomerProvider::m_VipCustomerTemplates)
        .Field("m_InitialCustomer", &RandomCustomerProvider::m_InitialCustomer)
        .template Method<&RandomCustomerProvider::RefreshInitialCustomers>("RefreshInitialCustomers");
}
