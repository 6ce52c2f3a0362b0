#include "import/ImportWindows.h"
#include "server/BizAppServer.h"
#include "shell/ApplicationTitle.h"
#include "shell/VantoraApplication.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"
#include "support/fmAboutUnit.h"

#include <QScreen>

int main(int argc, char *argv[])
{
    VantoraApplication app(argc, argv);
    // The application title names message boxes. Set as the application's name, not its display
    // name, so that window captions stay exactly as the program writes them.
    QApplication::setApplicationName(ApplicationTitle());
    QApplication::setWindowIcon(ApplicationIcon());
    // The accounting application's automation server "Vantora.BizApp".
    vantora::RegisterBizAppServer();
    RegisterImportWindows();

    // The whole start-up happens while the main window is made, before the data module exists
    // and before the loop runs. Closing the main window ends the program.
    fmMain = new TfmMain;
    fmMain->setAttribute(Qt::WA_DeleteOnClose);
    dmVantora = new TdmVantora(&app);
    // Fills the screen also where no window manager maximises it.
    fmMain->setGeometry(fmMain->screen()->availableGeometry());
    fmMain->showMaximized();
    return app.exec();
}
