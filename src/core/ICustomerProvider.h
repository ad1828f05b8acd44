#pragma once
class ICustomer;

class ICustomerProvider {
public:
    virtual ~ICustomerProvider() = default;
    // A customer whose object is active, ready to be placed and sent; never runs dry.
    virtual ICustomer& RequestCustomer() = 0;
};
