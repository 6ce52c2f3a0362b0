#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace plat {

// The shown, enabled button inside `scope` whose caption's mnemonic is the key (Alt and a letter
// or digit, "&Post" for Alt+P); nullptr when none is.
QAbstractButton *MnemonicButton(const QWidget *scope, const QKeyEvent &key);

// Clicks the button when the key press that follows reaches `receiver` (the widget with the
// focus), which then never sees it: a line edit would otherwise type the letter.
void ClickOnNextKeyPress(QWidget *receiver, QAbstractButton *button, int key);

} // namespace plat
