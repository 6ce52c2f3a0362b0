#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace plat {

// The shown, enabled button inside `scope` whose caption's mnemonic is the key (Alt and a letter
// or digit, "&Post" for Alt+P); nullptr when none is.
QAbstractButton *MnemonicButton(const QWidget *scope, const QKeyEvent &key);

} // namespace plat
