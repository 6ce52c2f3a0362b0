#pragma once

#include <QApplication>

// The program's application object: an exception that escapes any event handler is shown in
// the default error box, and the program runs on.
class VantoraApplication : public QApplication
{
    Q_OBJECT
public:
    VantoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
