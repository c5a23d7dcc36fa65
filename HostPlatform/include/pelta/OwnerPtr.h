#pragma once

#include <type_traits>
#include <utility>

namespace pelta {

// Move-only owner used to hand objects over to the platform. Moving it into an
// owner of a base class hands the ownership on.
template <typename T>
class OwnerPtr
{
public:
    OwnerPtr() = default;
    explicit OwnerPtr(T *p) : m_p(p) {}
    OwnerPtr(std::nullptr_t) {}
    ~OwnerPtr() { delete m_p; }

    OwnerPtr(const OwnerPtr &) = delete;
    OwnerPtr &operator=(const OwnerPtr &) = delete;

    OwnerPtr(OwnerPtr &&other) noexcept : m_p(other.release()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    OwnerPtr(OwnerPtr<U> &&other) noexcept : m_p(other.release())
    {
    }

    OwnerPtr &operator=(OwnerPtr &&other) noexcept
    {
        if (this != &other)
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
