#pragma once

#include "platform/widgets/UserPrompts.h"

#include <QPointer>
#include <QWidget>
#include <type_traits>
#include <utility>

// Wraps an event handler so that an exception leaving it is shown in the application's default
// error box (plat::runGuarded) instead of crossing Qt's event loop. Use it for every connection
// whose handler can fail:
//   connect(button, &QPushButton::clicked, this, guardedSlot(this, [this] { Post(); }));
namespace guarded_slot_detail {

// Handlers may ignore the signal's arguments.
template <typename Handler, typename... Args> void invoke(const Handler &handler, Args &&...args)
{
    if constexpr (std::is_invocable_v<const Handler &, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

} // namespace guarded_slot_detail

template <typename Handler> auto guardedSlot(QWidget *parent, Handler handler)
{
    // Callable with the signal's arguments, or with none when the handler ignores them; Qt
    // probes which argument counts fit.
    return [ parent = QPointer<QWidget>(parent), handler = std::move(handler) ](
        auto &&...args) requires(std::is_invocable_v<const Handler &, decltype(args)...> ||
                                 std::is_invocable_v<const Handler &>)
    {
        plat::runGuarded(
            [&] { guarded_slot_detail::invoke(handler, std::forward<decltype(args)>(args)...); },
            parent.data());
    };
}
