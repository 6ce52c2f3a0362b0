#pragma once

#include "platform/widgets/GridViewDef.h"

#include <QWidget>
#include <memory>

class QPainter;

namespace Ui {
class TVantoraComLookup;
}

namespace plat {
class GridView;
}

// The views that serve as drop-down lists of lookup boxes: gvARCustomer and gvAPSupplier for
// the company boxes, gvTax for the tax map's columns. The form holds them; it is never shown.
// Each view is bound to the data module's dataset of the data source it names.
//
// Column components (for LookupComboBox::setListColumn and column look-ups):
//   gvARCustomerCode, gvARCustomerCompanyName, gvARCustomerCurrencyCode, gvARCustomerAgent,
//   gvARCustomerArea; the same with gvAPSupplier; gvTaxCode, gvTaxDescription, gvTaxTaxRate;
//   gvAgentCode, gvAgentDescription, ... for gvAgent, gvArea, gvTerms and gvGLAccount.
class TVantoraComLookup : public QWidget
{
    Q_OBJECT
public:
    explicit TVantoraComLookup(QWidget *parent = nullptr);
    ~TVantoraComLookup() override;

    plat::GridViewDef gvAgent;
    plat::GridViewDef gvArea;
    plat::GridViewDef gvTerms;
    plat::GridViewDef gvTax;
    plat::GridViewDef gvGLAccount;
    plat::GridViewDef gvARCustomer;
    plat::GridViewDef gvAPSupplier;

    // The declared column of a view by its component name (e.g. "gvARCustomerCompanyName").
    static const plat::GridColumn &Column(const plat::GridViewDef &view, const QString &name);

    // The grid of the form that shows a view, by the view's name; nullptr for none.
    plat::GridView *GridOf(const QString &viewName) const;

    // Footer cells of the Description and Company Name columns: the view's incremental filter
    // text in bold blue at the top left of the filled cell, in place of the grid's drawing.
    static void gvGLAccountDescriptionCustomDrawFooterCell(QPainter &ACanvas, const QRect &cell,
                                                           plat::GridView &Sender);

private:
    void addLevel(class QTabWidget *grid, const plat::GridViewDef &view,
                  const QString &painterColumn);

    std::unique_ptr<Ui::TVantoraComLookup> ui;
    QList<plat::GridView *> m_grids;
};

// The one lookup form, created on the first call; never shown.
TVantoraComLookup *GetVantoraComLookup();
