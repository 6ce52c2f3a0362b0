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
template <typename Handler> auto guardedSlot(QWidget *parent, Handler handler)
{
    return [parent = QPointer<QWidget>(parent), handler = std::move(handler)](auto &&...args) {
        plat::runGuarded(
            [&] {
                // Handlers may ignore the signal's arguments.
                if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                    handler(std::forward<decltype(args)>(args)...);
                else
                    handler();
            },
            parent.data());
    };
}
