#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QList>
#include <QString>
#include <memory>

// Document tables as the document grids show them: a master with Checked, Status, DOCKEY,
// DOCNO (required), DOCAMT and the nested lines sdsDocDetail (DTLKEY, SEQ, ITEMCODE, AMOUNT,
// TAXINCLUSIVE, Status).
std::unique_ptr<plat::ClientDataSet> makeDocumentDataSet();
// Appends and posts one document with its lines (one line per amount).
void appendDocument(plat::ClientDataSet &master, int docKey, const QString &docNo, double amount,
                    const QList<double> &lineAmounts = {},
                    const QString &checked = QStringLiteral("T"));
// The nested line table of a document table.
plat::ClientDataSet *detailOf(plat::ClientDataSet &master);
// Values of one field over all rows the dataset shows, read without moving.
QStringList columnTexts(const plat::ClientDataSet &dataSet, const QString &fieldName);

// A lookup list: Code, CompanyName, CurrencyCode, one row per code ("C1", "Company 1", "MYR").
std::unique_ptr<plat::ClientDataSet> makeCompanyList(const QStringList &codes,
                                                     const QStringList &names);
