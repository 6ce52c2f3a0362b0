#include "import/fmQuarnUnit.h"
#include "platform/core/Exceptions.h"

void TfmQuarn::DoPost()
{
    throw plat::Exception(QStringLiteral("Posting is not available yet"));
}
