#include "shell/ApplicationTitle.h"
#include "shell/VantoraApplication.h"
#include "shell/fmMainUnit.h"

int main(int argc, char *argv[])
{
    VantoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantoraQuarnImpV5"));
    QApplication::setApplicationDisplayName(ApplicationTitle());

    // Created before the loop runs: the whole start-up happens while the main window is made.
    fmMain = new TfmMain;
    fmMain->setAttribute(Qt::WA_DeleteOnClose);
    fmMain->showMaximized();
    return app.exec();
}
