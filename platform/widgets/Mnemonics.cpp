/*
 * Connects Alt+letter and Alt+digit presses to buttons by the mnemonic in their captions.
 * MnemonicButton finds the button for a key; ClickOnNextKeyPress plants a one-shot event filter on
 * the receiving widget, which swallows the matching press and queues the click.
 */
#include "platform/widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

namespace plat {
namespace {

// Takes one key press from the widget it watches, then goes.
class KeyPressTaker : public QObject
{
public:
    KeyPressTaker(QWidget *receiver, QAbstractButton *button, int key)
        : QObject(receiver), m_button(button), m_key(key)
    {
        receiver->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const bool ours = static_cast<QKeyEvent *>(event)->key() == m_key;
        // Removed at once because deleteLater() acts only later, and a second key press before
        // then must not be taken. A press of another key also uses up the taker, but passes
        // through.
        watched->removeEventFilter(this);
        deleteLater();
        // clicked once the key is over: the button's action may run for long and open windows
        if (ours && m_button)
            QMetaObject::invokeMethod(
                m_button,
                [button = m_button] {
                    if (button && button->isEnabled())
                        button->click();
                },
                Qt::QueuedConnection);
        return ours;
    }

private:
    QPointer<QAbstractButton> m_button;
    int m_key;
};

} // namespace

QAbstractButton *MnemonicButton(const QWidget *scope, const QKeyEvent &key)
{
    // The keypad flag is dropped so that Alt with a keypad digit counts as well.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const int code = key.key();
    if (modifiers != Qt::AltModifier ||
        !((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9)))
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(code)));
    for (QAbstractButton *button : scope->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->isEnabled() &&
            QKeySequence::mnemonic(button->text()) == pressed)
            return button;
    }
    return nullptr;
}

void ClickOnNextKeyPress(QWidget *receiver, QAbstractButton *button, int key)
{
    // Owned by the receiver, so it goes with it if no key press ever comes.
    new KeyPressTaker(receiver, button, key);
}

} // namespace plat
