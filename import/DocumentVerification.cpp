/*
 * Walks the marked documents of a master table and the lines of each, runs the window's own checks
 * on them and writes the outcome into Status and Checked. The checks append messages to string
 * lists through the small helpers at the end, and the run turns those lists into Status text after
 * each line and after each document. Failed lines are counted per document, so the header is
 * written last, when the count is known. Table controls stay off during the walk and come back on
 * both ways out.
 */
#include "import/DocumentVerification.h"

#include "import/DocumentActions.h"
#include "platform/dataset/ClientDataSet.h"
#include "shell/Verification.h"
#include "shell/fmMainUnit.h"

#include <QPushButton>

void VerifyDocuments(plat::ClientDataSet *master, plat::ClientDataSet *lines, QPushButton *btnPost,
                     const DocumentChecks &checks, int &position)
{
    master->DisableControls();
    lines->DisableControls();
    QStringList lSLM;
    QStringList lSLD;
    int DST = 0;
    position = 1;
    const auto cleanUp = [&] {
        checks.freeFeedback();
        btnPost->setEnabled(true);
        master->EnableControls();
        lines->EnableControls();
        checks.showFirstDocument();
    };
    const auto field = [](plat::ClientDataSet *table, const char *name) {
        return table->FieldByName(QString::fromLatin1(name));
    };
    try {
        // Looked up once: the tables keep their fields for the whole run.
        plat::Field *const checked = field(master, "Checked");
        plat::Field *const documentStatus = field(master, "Status");
        plat::Field *const documentKey = field(master, "DocKey");
        plat::Field *const lineStatus = field(lines, "Status");
        plat::Field *const lineKey = field(lines, "DocKey");
        master->First();
        while (!master->Eof()) {
            // Skipped documents still advance the position: with marks F, T, T the feedback shows
            // 2 and then 3. Their Status and their lines stay as they were.
            if (checked->AsString() != QStringLiteral("T")) {
                master->Next();
                ++position;
                continue;
            }
            const int recNo = master->RecNo();
            checks.showFeedback(position);
            // A click in the grid while the feedback window lets events through moves the
            // table; the document being examined is put back.
            if (master->RecNo() != recNo)
                master->SetRecNo(recNo);
            checks.checkHeader(lSLM);

            lines->First();
            while (!lines->Eof()) {
                checks.checkLine(lSLD);
                CheckThat(lSLD, LineBelongsToDocument(*documentKey, *lineKey),
                          "Line Of Another Document (DocKey)");
                lines->Edit();
                if (HoldsMessage(lSLD)) {
                    lineStatus->SetAsString(MessageListText(lSLD));
                    ++DST;
                    lSLD.clear();
                } else {
                    lineStatus->SetAsString(QStringLiteral("Ok"));
                }
                lines->Next();
            }

            master->Edit();
            if (HoldsMessage(lSLM)) {
                checked->SetAsString(QStringLiteral("F"));
                documentStatus->SetAsString(MessageListText(lSLM));
                lSLM.clear();
            } else {
                // A passing header with two failed lines out of five gives DST = 2: Checked
                // becomes "F" while Status still reads "Ok", and the reasons stand on the lines.
                if (DST > 0)
                    checked->SetAsString(QStringLiteral("F"));
                documentStatus->SetAsString(QStringLiteral("Ok"));
            }
            DST = 0;
            master->Next();
            ++position;
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

bool LineBelongsToDocument(const plat::Field &documentKey, const plat::Field &lineKey)
{
    // The same test as Post's line filter: the line's DocKey as text equals its document's.
    const plat::Variant key = lineKey.Value();
    // A missing key fails even when the document's key reads as empty text. The comparison is by
    // text, so "7" and "07" differ.
    return !key.isMissing() && key.toText() == documentKey.AsString();
}

void CheckThat(QStringList &messages, bool passed, const char *message)
{
    if (!passed)
        messages << QString::fromLatin1(message);
}

void CheckCode(QStringList &messages, const QString &table, const plat::Field *field,
               const char *message)
{
    CheckThat(messages,
              fmMain->VerifyRecord(table, QStringLiteral("Code"), QString(), field->Value()),
              message);
}

void CheckDocNoFree(QStringList &messages, const QString &docTable, const plat::Field *docNo,
                    const plat::Field *companyCode)
{
    const plat::Variant number = docNo->Value();
    QString condition;
    // For number INV7 and company C01 the condition asks for DocNo INV7, or DOCNOEX INV7 with Code
    // C01. Without a company code or a number it stays empty and only the DocNo column is named.
    if (companyCode && HasText(companyCode) && !number.isNull())
        condition = QStringLiteral("DocNo=%1 or (DOCNOEX=%1 and Code=%2)")
                        .arg(QuotedSql(number.toText()), QuotedSql(companyCode->AsString()));
    // Finding a row is the failure here, the reverse of CheckCode.
    CheckThat(messages, !fmMain->VerifyRecord(docTable, QStringLiteral("DocNo"), condition, number),
              "Document Already Existed");
}

bool HasText(const plat::Field *field)
{
    return !field->AsString().trimmed().isEmpty();
}
