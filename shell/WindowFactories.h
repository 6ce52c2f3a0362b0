#pragma once

#include <functional>

// The windows that the main window's menu commands open live in the layer above the shell, which
// registers how each kind is made; the shell only asks for one by its kind.
enum class WindowKind { Quarn, ACInvoice, Tax };

using WindowFactory = std::function<void()>;

void RegisterWindowFactory(WindowKind kind, WindowFactory create);
// Makes a window of the kind; fails when nothing was registered for it.
void CreateWindowOfKind(WindowKind kind);
