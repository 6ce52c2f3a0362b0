#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace plat {

class ClientDataSet;

// Navigator buttons acting on a dataset: first, prior, next, last, append, delete (after the
// question "Delete record?"), edit, post and cancel. Each can be hidden and has a hint.
class NavigatorBar : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Append, Delete, Edit, Post, Cancel };
    static constexpr int ButtonCount = 9;

    explicit NavigatorBar(QWidget *parent = nullptr);
    NavigatorBar(ClientDataSet *dataSet, QWidget *parent = nullptr);

    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const { return m_dataSet; }

    void setButtonVisible(Button button, bool visible);
    bool isButtonVisible(Button button) const;
    // Tool tip and status tip of a button.
    void setHint(Button button, const QString &hint);
    QString hint(Button button) const;
    void setHintsShown(bool on);
    QToolButton *button(Button button) const { return m_buttons.at(button); }

    // What a click does; failures go to the application's error box.
    void click(Button button);

signals:
    // Before a button acts: an open cell editor hands its value over (or drops it, for Cancel).
    void aboutToAct(plat::NavigatorBar::Button button);

private:
    void act(Button button);
    void updateStates();

    QPointer<ClientDataSet> m_dataSet;
    QList<QToolButton *> m_buttons;
    QStringList m_hints;
    bool m_hintsShown = true;
};

} // namespace plat
