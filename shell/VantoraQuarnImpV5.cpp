#include "server/BizAppServer.h"
#include "shell/ApplicationTitle.h"
#include "shell/VantoraApplication.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"

int main(int argc, char *argv[])
{
    VantoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantoraQuarnImpV5"));
    QApplication::setApplicationDisplayName(ApplicationTitle());
    // The accounting application's automation server "Vantora.BizApp".
    vantora::RegisterBizAppServer();

    // The whole start-up happens while the main window is made, before the data module exists
    // and before the loop runs. Closing the main window ends the program.
    fmMain = new TfmMain;
    fmMain->setAttribute(Qt::WA_DeleteOnClose);
    dmVantora = new TdmVantora(&app);
    fmMain->showMaximized();
    return app.exec();
}
