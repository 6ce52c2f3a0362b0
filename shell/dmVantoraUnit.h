#pragma once

#include <QObject>
#include <QString>

namespace plat {
class ClientDataSet;
}

// The lookup lists, filled from the accounting server whenever a window that needs them opens.
// Each list is a dataset reached by its data-source name ("dsAR_Customer" -> cdsAR_Customer);
// grids bound to them never edit (the sources do not start editing by themselves).
class TdmVantora : public QObject
{
    Q_OBJECT
public:
    explicit TdmVantora(QObject *parent = nullptr);
    ~TdmVantora() override;

    plat::ClientDataSet *const cdsAgent;
    plat::ClientDataSet *const cdsArea;
    plat::ClientDataSet *const cdsTerms;
    plat::ClientDataSet *const cdsAR_Customer;
    plat::ClientDataSet *const cdsGL_Acc;
    plat::ClientDataSet *const cdsAP_Supplier;
    plat::ClientDataSet *const cdsTax;
    plat::ClientDataSet *const cdsProject;

    // The dataset behind a data source ("dsAgent", "dsArea", "dsTerms", "dsAR_Customer",
    // "dsGL_Acc", "dsAP_Supplier", "dsTax", "dsProject"); nullptr for any other name.
    plat::ClientDataSet *DataSource(const QString &name) const;

    // Refills the lists of one kind from a new server object: "Tools" agents and tax codes,
    // "AR" customers, "AP" suppliers, "GL" accounts; any other kind fills nothing. Failures
    // pass on; a list whose query failed keeps its rows.
    void GetData(const QString &lType);
};

// The one data module of the run, created right after the main window.
extern TdmVantora *dmVantora;
