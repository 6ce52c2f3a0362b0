#include "import/fmACInvoiceUnit.h"
#include "platform/core/Exceptions.h"

void TfmACInvoice::DoPost()
{
    throw plat::Exception(QStringLiteral("Posting is not available yet"));
}
