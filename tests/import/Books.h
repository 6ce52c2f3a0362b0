#pragma once

// What the company's books hold of the documents a test posted.

#include "DemoCompany.h"

#include <QStringList>

// "number line-count" of every document of the type whose number is like `numberLike`, in
// number order. A document posted with its number in DOCNOEX (numbered by the server) is listed
// under that number, so a document stored twice shows twice.
inline QStringList documentsInBooks(const DemoCompany &company, const QString &docType,
                                    const QString &numberLike)
{
    QString like = numberLike;
    like.replace('\'', "''");
    const QString number = QStringLiteral("COALESCE(NULLIF(H.DOCNOEX, ''), H.DOCNO)");
    const QString sql = QStringLiteral("SELECT %1 || ' ' || (SELECT COUNT(*) FROM %2DTL D WHERE "
                                       "D.DOCKEY = H.DOCKEY) AS L FROM %2 H WHERE %1 LIKE '%3' "
                                       "ORDER BY 1")
                            .arg(number, docType, like);
    return packetColumn(company.server()->DBManager()->Execute(sql), "L");
}
