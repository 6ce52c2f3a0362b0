#pragma once

#include <QString>

namespace plat {
class ClientDataSet;
class IBizApp;
} // namespace plat

// Loads the logged-in company's profile: SY_PROFILE, or PROFILE when that query or the loading
// of its answer fails. A failure of the second query passes on.
void LoadCompanyProfile(plat::IBizApp &bizApp, plat::ClientDataSet &cdsProfile);

// "<title> - <CompanyName> [Remark: <Remark>]" from the profile's current row; Null or no row
// gives the empty text. A profile without either field fails.
QString CompanyCaption(const QString &title, const plat::ClientDataSet &cdsProfile);
