#pragma once

namespace plat {
class ClientDataSet;
class GridView;
} // namespace plat

// Columns, footers and behaviour of the document windows' master and line grids.
void DeclareQuarnGrids(plat::GridView *gvMain, plat::ClientDataSet *cdsMain, plat::GridView *gvDtl,
                       plat::ClientDataSet *cdsDtl);
void DeclareACInvoiceGrids(plat::GridView *gvMain, plat::ClientDataSet *cdsMainDataSet,
                           plat::GridView *gvDtl, plat::ClientDataSet *cdsDocDetail);
