#include "shell/ApplicationTitle.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(ApplicationTitle());
    QMainWindow fmMain;
    fmMain.setWindowTitle(QStringLiteral("fmMain"));
    fmMain.showMaximized();
    return app.exec();
}
