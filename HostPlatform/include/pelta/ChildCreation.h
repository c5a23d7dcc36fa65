// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "DebugMessageMgr.h"
#include <pelta/pelta_export.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <type_traits>
#include <utility>

namespace pelta {

// Bookkeeping behind NewChild(): lets tests make a chosen creation fail.
class PELTA_EXPORT ChildCreation
{
public:
    // From now on, the nth creation (counting from 1) of an object whose
    // meta-object class name is className yields no parent. With a parentName,
    // only creations under a parent of that object name count.
    static void FailCreation(const QByteArray &className, int nth = 1,
                             const QString &parentName = QString());
    // Forgets every armed failure.
    static void Reset();
    // True, and the failure is used up, when this creation is one that must fail.
    static bool ConsumeFailure(const char *className, const QObject *pParent);
};

namespace detail {

inline const QObject *FirstObjectAmong()
{
    return nullptr;
}

// The first argument that is an object pointer: the parent a constructor gets.
template <typename First, typename... Rest>
const QObject *FirstObjectAmong(const First &first, const Rest &...rest)
{
    if constexpr (std::is_convertible_v<First, const QObject *>) {
        ((void)rest, ...);
        return first;
    } else {
        (void)first;
        return FirstObjectAmong(rest...);
    }
}

} // namespace detail

// Creates a Qt child (widget, layout, model, validator) with its parent among
// args. An object that ends up without a Qt parent is deleted: the routine
// posts "parent cannot be null" and yields null.
template <typename T, typename... Args>
T *NewChild(const char *file, int line, const char *function, Args &&...args)
{
    T *object = nullptr;
    if (!ChildCreation::ConsumeFailure(T::staticMetaObject.className(),
                                       detail::FirstObjectAmong(args...)))
        object = new T(std::forward<Args>(args)...);
    if (object && object->parent())
        return object;
    delete object;
    DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(file, line, function,
                                                         L"parent cannot be null");
    return nullptr;
}

} // namespace pelta

// Creates a Qt child through pelta::NewChild, recording the caller's place.
#define PELTA_NEW_CHILD(Type, ...)                                                                 \
    pelta::NewChild<Type>(__FILE__, __LINE__, Q_FUNC_INFO, __VA_ARGS__)
