#pragma once

namespace plat {
class ClientDataSet;
}

// The in-memory tables of the document windows. Each Prepare call declares the master's fields
// (with the nested line table), its "DocNo" order and the line table's "Seq" order and
// aggregate, and returns the line table. The master stays closed; CreateDocumentDataSet opens it.
plat::ClientDataSet *PrepareQuarnDataSets(plat::ClientDataSet *cdsMain);
plat::ClientDataSet *PrepareACInvoiceDataSets(plat::ClientDataSet *cdsMainDataSet);
// Creates the master empty from its definitions (the line table opens with it) and gives the
// fields their display labels.
void CreateDocumentDataSet(plat::ClientDataSet *master);
