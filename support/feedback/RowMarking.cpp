#include "support/feedback/RowMarking.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/GridView.h"

#include <QCursor>
#include <exception>

namespace {

const QString CheckedField = QStringLiteral("CHECKED");

void markCurrent(plat::ClientDataSet *dataSet, plat::Field *checked, const QString &value)
{
    dataSet->Edit();
    checked->SetAsString(value);
    dataSet->Post();
}

void markCurrent(plat::ClientDataSet *dataSet, const QString &value)
{
    markCurrent(dataSet, dataSet->FieldByName(CheckedField), value);
}

// After a failed write the record may still be in edit mode; moving would try to post it again.
void dropPendingEdit(plat::ClientDataSet *dataSet)
{
    const plat::DataSetState state = dataSet->State();
    if (state == plat::DataSetState::Edit || state == plat::DataSetState::Insert)
        dataSet->Cancel();
}

} // namespace

void MarkSelectedRows(const QString &value, plat::ClientDataSet *dataSet, plat::GridView *view)
{
    view->beginUpdate();
    const int recNo = dataSet->RecNo();
    plat::SetScreenCursor(QCursor(Qt::WaitCursor));

    std::exception_ptr failure;
    try {
        const QList<int> rows = view->selectedRows();
        const int count = int(rows.size());
        for (int i = 0; i < count; ++i) {
            view->setFocusedRowIndex(rows.at(i)); // the dataset follows the focused row
            markCurrent(dataSet, value);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // Clean-up runs to its end whatever failed, so the grid repaints and the cursor returns.
    try {
        if (failure)
            dropPendingEdit(dataSet);
        if (recNo > 0)
            dataSet->SetRecNo(recNo);
        // the focused row's record, not its place: a sorted view shows records elsewhere
        if (recNo > 0 && view->recordIndex(view->focusedRowIndex()) == recNo - 1)
            markCurrent(dataSet, value);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
        try {
            dropPendingEdit(dataSet);
        } catch (...) {
            // the first failure is the one reported
        }
    }
    view->endUpdate();
    plat::SetScreenCursorDefault();
    if (failure)
        std::rethrow_exception(failure);
}

void MarkAllRecords(const QString &value, plat::ClientDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    dataSet->DisableControls();
    const int recNo = dataSet->RecNo();
    plat::SetScreenCursor(QCursor(Qt::WaitCursor));

    std::exception_ptr failure;
    try {
        dataSet->First();
        // the field is found once, not for each of thousands of records
        plat::Field *checked = nullptr;
        while (!dataSet->Eof()) {
            if (!checked)
                checked = dataSet->FieldByName(CheckedField);
            markCurrent(dataSet, checked, value);
            dataSet->Next();
        }
    } catch (...) {
        failure = std::current_exception();
    }

    try {
        if (failure)
            dropPendingEdit(dataSet);
        if (recNo > 0)
            dataSet->SetRecNo(recNo);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    dataSet->EnableControls();
    plat::SetScreenCursorDefault();
    if (failure)
        std::rethrow_exception(failure);
}
