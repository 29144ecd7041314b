#pragma once

#include <cstdint>

// The role and storage of an element on the controller, named by its assign type number
// (0 local, 1 parameter, 17 system datum, 24 process datum ...).
class Assign {
public:
    explicit Assign(int16_t type) : type_(type) {}
    virtual ~Assign() = default;
    Assign(const Assign&) = delete;
    Assign& operator=(const Assign&) = delete;

    int16_t getType() const { return type_; }

    // Whether the value belongs to the image exchanged with the controller: every kind is, except
    // flags whose assign string does not say 1.
    bool isCommunicated() const { return communicated_; }
    void setCommunicated(bool communicated) { communicated_ = communicated; }

private:
    int16_t type_;
    bool communicated_ = true;
};
