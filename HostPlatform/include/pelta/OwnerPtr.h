// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace pelta {

// Move-only owner used to hand objects over to the platform. Moving it into an
// owner of a base class hands the ownership on; the object is deleted through
// the base, so that base needs a virtual destructor.
template <typename T>
class OwnerPtr
{
public:
    OwnerPtr() = default;
    OwnerPtr(std::nullptr_t) {}
    explicit OwnerPtr(T *p) : m_p(p) {}
    ~OwnerPtr() { delete m_p; }

    OwnerPtr(const OwnerPtr &) = delete;
    OwnerPtr &operator=(const OwnerPtr &) = delete;

    OwnerPtr(OwnerPtr &&other) noexcept : m_p(other.release()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    OwnerPtr(OwnerPtr<U> &&other) noexcept : m_p(other.release())
    {
        static_assert(std::is_same_v<T, U> || std::has_virtual_destructor_v<T>,
                      "an owner of a base deletes through it: the base needs a virtual destructor");
    }

    OwnerPtr &operator=(OwnerPtr &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    OwnerPtr &operator=(OwnerPtr<U> &&other) noexcept
    {
        static_assert(std::is_same_v<T, U> || std::has_virtual_destructor_v<T>,
                      "an owner of a base deletes through it: the base needs a virtual destructor");
        reset(other.release());
        return *this;
    }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T &operator*() const { return *m_p; }
    bool IsNull() const { return m_p == nullptr; }
    explicit operator bool() const { return m_p != nullptr; }

    // Gives the object up without deleting it, for owners such as Qt parents.
    T *release()
    {
        T *p = m_p;
        m_p = nullptr;
        return p;
    }
    void reset(T *p = nullptr)
    {
        T *old = m_p;
        m_p = p;
        delete old;
    }

private:
    T *m_p = nullptr;
};

template <typename T, typename... Args>
OwnerPtr<T> MakeOwner(Args &&...args)
{
    return OwnerPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace pelta
