/*
 * Keeps the running actions in the order they were listed: List appends an entry under a fresh id,
 * and the returned Listing removes it when destroyed.
 */
#include "shell/RunningActions.h"

RunningActions::Listing RunningActions::List(const QString &windowName, const QString &activity)
{
    const int id = m_nextId++;
    m_actions.append({id, windowName, activity});
    return Listing(*this, id);
}

const RunningActions::Action *RunningActions::First() const
{
    return m_actions.isEmpty() ? nullptr : &m_actions.constFirst();
}

void RunningActions::remove(int id)
{
    m_actions.removeIf([id](const Action &action) { return action.id == id; });
}
