#pragma once

#include <QList>
#include <QString>

// The actions running in the program's windows, each with the name of its window and what it is
// doing ("posting documents"). The windows list their actions here; the main window reads the
// list before it lets the program end.
class RunningActions
{
public:
    struct Action
    {
        int id = 0;
        QString windowName;
        QString activity;
    };

    // Keeps an action listed for as long as it lives.
    class Listing
    {
    public:
        Listing(RunningActions &actions, int id) : m_actions(actions), m_id(id) {}
        ~Listing() { m_actions.remove(m_id); }
        Listing(const Listing &) = delete;
        Listing &operator=(const Listing &) = delete;

    private:
        RunningActions &m_actions;
        int m_id;
    };

    [[nodiscard]] Listing List(const QString &windowName, const QString &activity);
    // The action listed first of those running; nullptr when none runs.
    const Action *First() const;

private:
    void remove(int id);

    QList<Action> m_actions;
    int m_nextId = 1;
};
