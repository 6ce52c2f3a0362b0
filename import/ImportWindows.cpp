#include "import/ImportWindows.h"

#include "import/fmACInvoiceUnit.h"
#include "import/fmQuarnUnit.h"
#include "import/fmTaxUnit.h"
#include "shell/WindowFactories.h"

void RegisterImportWindows()
{
    // Each window owns itself once made: it is freed when closed or with the main window.
    RegisterWindowFactory(WindowKind::Quarn, [] { new TfmQuarn(); });
    RegisterWindowFactory(WindowKind::ACInvoice, [] { new TfmACInvoice(); });
    RegisterWindowFactory(WindowKind::Tax, [] { new TfmTax(); });
}
