#pragma once

#include "platform/core/WatchedFileStamp.h"

#include <QHash>
#include <QString>
#include <memory>

namespace plat {
class ClientDataSet;
}

// Translates tax codes of the other company through the tax map kept under option "TaxList" of
// the options file. aType names the map's column that holds oCode ("SLTax" or "PHTax"); the answer
// is the first matching row's other column. A code the map does not hold is kept as it is. Fails
// when the options file cannot be read, "TaxList" is missing or empty, or aType names no column
// of the map.
//
// The answers are always those of the map as the file holds it at the moment of the call; the
// map is read and parsed again only when the file may have changed since it was last read. The
// file's folder is watched, so that most calls need not even look at the file.
class TaxCodeMap
{
public:
    TaxCodeMap();
    ~TaxCodeMap();

    QString GetTaxCode(const QString &optionsFile, const QString &oCode, const QString &aType);

private:
    void load(const QString &optionsFile);

    QString m_file;
    plat::WatchedFileStamp m_stamp;
    std::unique_ptr<plat::ClientDataSet> m_map;
    // Answers of the map as it was read, by column and code: a Change asks the same few codes on
    // every line.
    QHash<QString, QString> m_answers;
};

// One translation with nothing kept: the options file is read for this call alone.
QString GetTaxCode(const QString &optionsFile, const QString &oCode, const QString &aType);
