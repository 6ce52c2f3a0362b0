#pragma once

#include "import/MdiChildForm.h"

#include <memory>

namespace Ui {
class TfmTax;
}

namespace plat {
class ClientDataSet;
class GridView;
} // namespace plat

// The tax map window: rows pairing a sales tax code with a purchase tax code, both chosen from
// the company's tax codes. The map is read from option "TaxList" when the window opens and
// stored there when it closes holding at least one row.
class TfmTax : public MdiChildForm
{
    Q_OBJECT
public:
    // Captioned from fmMain->lCaption, listed in the window list and shown at once.
    TfmTax();
    ~TfmTax() override;

    // --- components ---
    plat::GridView *gvBrowse; // the grid BrowseControl and its view
    // The map: Seq (auto-increment), SLTax, PHTax; rows in stored order.
    plat::ClientDataSet *const cdsMainDataSet;

    // Loads the stored map, fills the tax-code list and sets the drop-downs of both columns.
    void Decorate();

    // The client area the window opens with.
    QSize sizeHint() const override;

protected:
    // Stores the map when it holds a row; a failed store keeps the window open.
    void FormClose(CloseAction &Action) override;

private:
    void FormCreate();
    void declareGrid();
    // The empty map of a first start, when "TaxList" is missing or empty.
    void CreateEmptyMap();

    std::unique_ptr<Ui::TfmTax> ui;
};
