// HostFunctionRef.h - a callable passed down a call without being copied.
//
// The visitors of the host's walks over stored data are called millions of
// times in a survey drawing: a std::function would be built, and perhaps
// allocated, for every walk. A FunctionRef only refers to the caller's
// callable, which must outlive the call that takes it (a lambda written in
// the call's arguments does).
#ifndef HOST_FUNCTIONREF_H
#define HOST_FUNCTIONREF_H

#include <memory>
#include <type_traits>
#include <utility>

namespace host {

template <class Signature> class FunctionRef;

template <class R, class... Args> class FunctionRef<R(Args...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, F&, Args...>) FunctionRef(F&& f)
    noexcept
        : mObject(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          mCall([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(
                  std::forward<Args>(args)...);
          })
    {
    }

    R operator()(Args... args) const { return mCall(mObject, std::forward<Args>(args)...); }

private:
    void* mObject;
    R (*mCall)(void*, Args...);
};

} // namespace host

#endif // HOST_FUNCTIONREF_H
