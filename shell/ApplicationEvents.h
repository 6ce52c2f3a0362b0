#pragma once

#include <QObject>
#include <QString>

// The application's hint and idle notifications: a status tip anywhere in the program becomes
// hintChanged (the empty text when the pointer left the item), and every time the event loop is
// about to wait for the next event, idle is emitted.
class ApplicationEvents : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationEvents(QObject *parent = nullptr);
    ~ApplicationEvents() override;

signals:
    void hintChanged(const QString &hint);
    void idle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
