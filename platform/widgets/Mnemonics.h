#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace plat {

// The shown, enabled button inside `scope` whose caption's mnemonic is the key (Alt and a letter
// or digit, "&Post" for Alt+P); nullptr when none is.
QAbstractButton *MnemonicButton(const QWidget *scope, const QKeyEvent &key);

// Gives the buttons of `scope` the first claim on their letters while a widget inside it has the
// focus: before the main window's menu bar with the same letter, and before the focused widget
// itself (a text box would otherwise take Alt+P as the letter "p"). Lives as long as the scope.
class MnemonicPrecedence : public QObject
{
public:
    explicit MnemonicPrecedence(QWidget *scope);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_scope;
};

} // namespace plat
