/*
 * Fetches the company's profile through the automation server into a client data set and builds a
 * caption from it. LoadCompanyProfile has to fill the data set before CompanyCaption, which reads
 * the row it then stands on.
 */
#include "shell/CompanyProfile.h"

#include "platform/automation/BizApp.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

void loadProfile(plat::IBizApp &bizApp, plat::ClientDataSet &cdsProfile, const QString &sql)
{
    cdsProfile.SetDataVariant(bizApp.DBManager()->Execute(sql));
}

QString currentText(const plat::ClientDataSet &cdsProfile, const QString &fieldName)
{
    // Looked up before the empty check, so a missing field fails even when there is no row.
    const plat::Field *field = cdsProfile.FieldByName(fieldName);
    return cdsProfile.IsEmpty() ? QString() : field->AsString();
}

} // namespace

void LoadCompanyProfile(plat::IBizApp &bizApp, plat::ClientDataSet &cdsProfile)
{
    try {
        loadProfile(bizApp, cdsProfile, QStringLiteral("SELECT * FROM SY_PROFILE"));
    } catch (const std::exception &) {
        // Older databases keep the profile under its former name.
        loadProfile(bizApp, cdsProfile, QStringLiteral("SELECT * FROM PROFILE"));
    }
}

QString CompanyCaption(const QString &title, const plat::ClientDataSet &cdsProfile)
{
    const QString companyName = currentText(cdsProfile, QStringLiteral("CompanyName"));
    const QString remark = currentText(cdsProfile, QStringLiteral("Remark"));
    return title + QStringLiteral(" - ") + companyName + QStringLiteral(" [Remark: ") + remark +
           QStringLiteral("]");
}
