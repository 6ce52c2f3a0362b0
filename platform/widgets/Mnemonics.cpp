#include "platform/widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>

namespace plat {

QAbstractButton *MnemonicButton(const QWidget *scope, const QKeyEvent &key)
{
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

} // namespace plat
