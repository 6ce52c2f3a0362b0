/*
 * Builds a hidden form whose grid views describe the drop-down lists of lookup boxes. Helper
 * functions put each view definition together from columns and a dataset of the data module; the
 * constructor then places a grid for each view in one of the form's tab widgets.
 * GetVantoraComLookup creates the form on demand and hands out the same one while it lives. The
 * datasets are bound during construction, so the data module has to exist before the first call.
 */
#include "shell/VantoraComLookupUnit.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"
#include "ui_VantoraComLookup.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>

namespace {

plat::ClientDataSet *boundDataSource(const QString &name)
{
    // Without a data module the view gets no dataset, and nothing here binds it later.
    return dmVantora ? dmVantora->DataSource(name) : nullptr;
}

plat::GridColumn column(const QString &name, const QString &caption, const QString &field,
                        int width)
{
    plat::GridColumn c;
    c.name = name;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.readOnly = true;
    return c;
}

plat::GridViewDef lookupView(const QString &name, const QString &dataSource)
{
    plat::GridViewDef view;
    view.name = name;
    view.dataSet = boundDataSource(dataSource);
    view.options.autoWidth = true;
    view.options.footer = true;
    view.options.editing = false; // the data sources never start editing by themselves
    view.options.keyFieldNames = QStringLiteral("Code");
    return view;
}

plat::FooterSummary rowCount()
{
    // A row count needs no field, hence the empty name.
    return plat::FooterSummary{plat::FooterSummary::Count, QString()};
}

// Customers and suppliers: code, name, currency, and the agent and area that the fill does not
// deliver (hidden).
plat::GridViewDef companyView(const QString &name, const QString &dataSource, int codeWidth,
                              int nameWidth, int currencyWidth)
{
    plat::GridViewDef view = lookupView(name, dataSource);
    // Component names are the view name plus a suffix, "gvARCustomer" + "Code" for instance;
    // Column finds them by this full name.
    plat::GridColumn code = column(name + "Code", "Code", "CODE", codeWidth);
    code.footer = rowCount();
    plat::GridColumn currency =
        column(name + "CurrencyCode", "Currency", "CurrencyCode", currencyWidth);
    currency.alignment = Qt::AlignCenter;
    plat::GridColumn agent = column(name + "Agent", "Agent", "AGENT", 64);
    agent.visible = false;
    plat::GridColumn area = column(name + "Area", "Area", "AREA", 64);
    area.visible = false;
    view.columns = {code, column(name + "CompanyName", "Company Name", "CompanyName", nameWidth),
                    currency, agent, area};
    return view;
}

// Agents, areas, terms and accounts: code and description.
plat::GridViewDef codeDescriptionView(const QString &name, const QString &dataSource)
{
    plat::GridViewDef view = lookupView(name, dataSource);
    plat::GridColumn code = column(name + "Code", "Code", "CODE", 100);
    code.footer = rowCount();
    view.columns = {code, column(name + "Description", "Description", "DESCRIPTION", 250)};
    return view;
}

plat::GridViewDef taxView()
{
    plat::GridViewDef view = lookupView(QStringLiteral("gvTax"), QStringLiteral("dsTax"));
    view.columns = {column("gvTaxCode", "Tax", "CODE", 104),
                    column("gvTaxDescription", "Description", "DESCRIPTION", 190),
                    column("gvTaxTaxRate", "Rate", "TAXRATE", 86)};
    return view;
}

QPointer<TVantoraComLookup> &lookupForm()
{
    // The QPointer turns null by itself when the form is deleted, for example along with its
    // parent, so GetVantoraComLookup then builds a new form instead of returning a dangling
    // pointer.
    static QPointer<TVantoraComLookup> form;
    return form;
}

} // namespace

TVantoraComLookup::TVantoraComLookup(QWidget *parent)
    : QWidget(parent, Qt::Window), gvAgent(codeDescriptionView("gvAgent", "dsAgent")),
      gvArea(codeDescriptionView("gvArea", "dsArea")),
      gvTerms(codeDescriptionView("gvTerms", "dsTerms")), gvTax(taxView()),
      gvGLAccount(codeDescriptionView("gvGLAccount", "dsGL_Acc")),
      gvARCustomer(companyView("gvARCustomer", "dsAR_Customer", 102, 238, 54)),
      gvAPSupplier(companyView("gvAPSupplier", "dsAP_Supplier", 121, 221, 58)),
      ui(std::make_unique<Ui::TVantoraComLookup>())
{
    // Has to run first: it creates the tab widgets that addLevel puts the grids into.
    ui->setupUi(this);
    // Levels in their grids' order; the views nothing uses have no grid here.
    addLevel(ui->grGeneral, gvAgent, "gvAgentDescription");
    addLevel(ui->grGeneral, gvArea, "gvAreaDescription");
    addLevel(ui->grGeneral, gvTerms, "gvTermsDescription");
    // The empty name leaves the tax grid's footer to the grid's own drawing.
    addLevel(ui->grGeneral, gvTax, QString());
    addLevel(ui->grGL, gvGLAccount, "gvGLAccountDescription");
    addLevel(ui->grCustomer, gvARCustomer, "gvARCustomerCompanyName");
    addLevel(ui->grAP, gvAPSupplier, "gvAPSupplierCompanyName");
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TVantoraComLookup::~TVantoraComLookup() = default;

void TVantoraComLookup::addLevel(QTabWidget *grid, const plat::GridViewDef &view,
                                 const QString &painterColumn)
{
    auto *level = new plat::GridView(view, grid);
    // GridOf finds the grid by this object name.
    level->setObjectName(view.name);
    if (!painterColumn.isEmpty())
        level->setFooterPainter(view.columnIndexByName(painterColumn),
                                &TVantoraComLookup::gvGLAccountDescriptionCustomDrawFooterCell);
    grid->addTab(level, view.name);
    // The list does not own the grids; they belong to the tab widget and go with it.
    m_grids << level;
}

const plat::GridColumn &TVantoraComLookup::Column(const plat::GridViewDef &view,
                                                  const QString &name)
{
    // The name has to belong to the view, as there is no fallback here for an unknown one. The
    // reference points into the view's own column list.
    return view.columns.at(view.columnIndexByName(name));
}

plat::GridView *TVantoraComLookup::GridOf(const QString &viewName) const
{
    for (plat::GridView *grid : m_grids) {
        if (grid->objectName() == viewName)
            return grid;
    }
    return nullptr;
}

void TVantoraComLookup::gvGLAccountDescriptionCustomDrawFooterCell(QPainter &ACanvas,
                                                                   const QRect &cell,
                                                                   plat::GridView &Sender)
{
    // Fills with the brush already set on the painter, so the background is the caller's choice.
    ACanvas.fillRect(cell, ACanvas.brush());
    QFont font = ACanvas.font();
    font.setBold(true);
    ACanvas.setFont(font);
    ACanvas.setPen(QColor(0, 0, 255));
    // Two pixels off at each side and one at top and bottom: a cell of 100 x 20 leaves 96 x 18 for
    // the text.
    const QRect textArea = cell.adjusted(2, 1, -2, -1);
    ACanvas.drawText(textArea, Qt::AlignLeft | Qt::AlignTop, Sender.incrementalFilterText());
}

TVantoraComLookup *GetVantoraComLookup()
{
    if (!lookupForm()) {
        // Kept until the program ends and never shown: it goes with the main window, or, without
        // one, when the application quits.
        auto *form = new TVantoraComLookup(fmMain);
        if (!fmMain)
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, form,
                             &QObject::deleteLater);
        lookupForm() = form;
    }
    return lookupForm();
}
