#include "platform/widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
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

MnemonicPrecedence::MnemonicPrecedence(QWidget *scope) : QObject(scope), m_scope(scope)
{
    // Key events go to the focused widget first; only an application filter sees them before it.
    qApp->installEventFilter(this);
}

bool MnemonicPrecedence::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target != m_scope && !m_scope->isAncestorOf(target))
        return false;
    QAbstractButton *button = MnemonicButton(m_scope, *static_cast<QKeyEvent *>(event));
    if (!button)
        return false;
    // An accepted override holds the menu's shortcut back; the key press itself clicks.
    if (type == QEvent::KeyPress)
        button->click();
    event->accept();
    return true;
}

} // namespace plat
