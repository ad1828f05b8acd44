#pragma once
// Hands out customers: first the ones placed in the scene, then copies of authored templates made
// in batches of GeneratePerTime, normal or VIP by the tuning value vipFrequency. Customers wait in
// the queue inactive; one handed out is destroyed when it is back at its spawn point.
//
// An empty VIP list while VIPs are due falls back to the normal list (said once). Queued customers
// are held weakly: one destroyed while it waits is passed over.

#include "core/ICustomer.h"
#include "engine/content/Reflect.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <deque>
#include <vector>

class Customer;

class RandomCustomerProvider : public engine::Component, public ICustomerProvider {
public:
    static constexpr int GeneratePerTime = 15;

    ICustomer* RequestCustomer() override;
    void ReturnCustomer(ICustomer& customer) override;
    void GenerateRandomCustomer(int pregenerate);
    void OnBackToSpawnPoint(ICustomer& customer);
    void RefreshInitialCustomers();

    size_t queuedCount() const { return m_Customers.size(); }
    const std::vector<engine::Ref<engine::Template>>& vipCustomerTemplates() const {
        return m_VipCustomerTemplates;
    }
    const std::vector<engine::Ref<engine::Template>>& customerTemplates() const {
        return m_CustomerTemplates;
    }
    void SetVipCustomerTemplates(std::vector<engine::Ref<engine::Template>> templates) {
        m_VipCustomerTemplates = std::move(templates);
    }

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<RandomCustomerProvider>& t);

private:
    float VipFrequency() const;
    Customer* Generate(int& lastPercentage, int& lastIndex);

    std::vector<engine::Ref<engine::Template>> m_CustomerTemplates;
    std::vector<engine::Ref<engine::Template>> m_VipCustomerTemplates;
    std::vector<engine::Ref<Customer>> m_InitialCustomer;
    std::deque<engine::Ref<Customer>> m_Customers;
    bool m_reportedNoVip = false;
    bool m_reportedNoTemplate = false;
};
