#include "support/fmOptionsUnit.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NavigatorBar.h"
#include "platform/widgets/UserPrompts.h"
#include "support/OptionsEditors.h"
#include "support/OptionsFile.h"
#include "ui_fmOptions.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTableView>

namespace {

// The number computed before an insert, taken by the new row.
int NextOptionSeq = 0;

QFont tahoma()
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Verdana"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    return font;
}

} // namespace

QStringList TfmOptions::OptionTypes()
{
    return {QStringLiteral("String"), QStringLiteral("Integer"), QStringLiteral("Date"),
            QStringLiteral("Memo"),   QStringLiteral("Icon"),    QStringLiteral("Bitmap"),
            QStringLiteral("JPG"),    QStringLiteral("GIF"),     QStringLiteral("Blob")};
}

TfmOptions::TfmOptions(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      cdsOptions(new plat::ClientDataSet(this)), ui(std::make_unique<Ui::fmOptions>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setFont(tahoma());
    defineTable();
    defineGrid();
    connect(ui->BtnCommit, &QPushButton::clicked, this, &QDialog::accept);
    // key preview: the dialog sees every key before the control that has the focus
    qApp->installEventFilter(this);
}

TfmOptions::~TfmOptions()
{
    qApp->removeEventFilter(this);
    // The grid and the table go after this part of the dialog; what they still do to the rows
    // must not reach it.
    cdsOptions->BeforeInsert = nullptr;
    cdsOptions->OnNewRecord = nullptr;
    cdsOptions->AfterPost = nullptr;
}

plat::GridView *TfmOptions::cxTVOptions() const
{
    return ui->cxGrid1;
}

void TfmOptions::defineTable()
{
    plat::FieldDefs &defs = cdsOptions->FieldDefsList();
    defs.clear();
    defs << plat::FieldDef::make(QStringLiteral("SEQ"), plat::FieldType::Integer)
         << plat::FieldDef::make(QStringLiteral("TYPE"), plat::FieldType::String, 10)
         << plat::FieldDef::make(QStringLiteral("DESCRIPTION"), plat::FieldType::String, 200)
         << plat::FieldDef::make(QStringLiteral("CONTENT"), plat::FieldType::Blob);
    cdsOptions->BeforeInsert = [this](plat::ClientDataSet &) {
        cdsOptionsBeforeInsert();
    };
    cdsOptions->OnNewRecord = [this](plat::ClientDataSet &) {
        cdsOptionsNewRecord();
    };
    cdsOptions->AfterPost = [this](plat::ClientDataSet &) {
        cdsOptionsAfterPost();
    };
}

// Labels, the default type and the order live on the open table's fields.
void TfmOptions::applyFieldSettings()
{
    if (plat::Field *type = cdsOptions->FindField(QStringLiteral("TYPE"))) {
        type->SetDefaultExpression(plat::Variant(QStringLiteral("String")));
        type->SetDisplayLabel(QStringLiteral("Type"));
    }
    if (plat::Field *name = cdsOptions->FindField(QStringLiteral("DESCRIPTION")))
        name->SetDisplayLabel(QStringLiteral("Description"));
    if (plat::Field *content = cdsOptions->FindField(QStringLiteral("CONTENT")))
        content->SetDisplayLabel(QStringLiteral("Content"));
    if (cdsOptions->FindField(QStringLiteral("SEQ")))
        cdsOptions->SetIndexFieldNames(QStringLiteral("SEQ"));
}

void TfmOptions::defineGrid()
{
    plat::GridViewDef view;
    view.name = QStringLiteral("cxTVOptions");
    view.dataSet = cdsOptions;
    view.columns = {
        {.name = QStringLiteral("cxTVOptionsSEQ"), .field = QStringLiteral("SEQ"), .width = 30},
        {.name = QStringLiteral("cxTVOptionsTYPE"), .field = QStringLiteral("TYPE"), .width = 50},
        {.name = QStringLiteral("cxTVOptionsDESCRIPTION"),
         .field = QStringLiteral("DESCRIPTION"),
         .width = 125},
        {.name = QStringLiteral("cxTVOptionsCONTENT"),
         .field = QStringLiteral("CONTENT"),
         .width = 273},
    };
    plat::GridViewOptions &o = view.options;
    o.keyFieldNames = QStringLiteral("SEQ");
    o.navigator = true;
    o.focusFirstCellOnNewRow = true;
    o.enterMovesToNextCell = true;
    o.incSearch = true;
    o.editorOnFirstClick = false;
    o.columnHiding = true;
    o.headerMenus = true;
    o.appending = true;
    o.autoWidth = true;
    o.indicator = true;
    ui->cxGrid1->setDefinition(view);

    auto *delegate = new OptionsGridDelegate(ui->cxGrid1, OptionTypes(), [this] {
        plat::runGuarded([this] { cxEditRepositoryBlobPropertiesButtonClick(); }, this);
    });
    QTableView *table = ui->cxGrid1->tableView();
    table->setItemDelegateForColumn(ui->cxGrid1->columnIndexByField(QStringLiteral("TYPE")),
                                    delegate);
    table->setItemDelegateForColumn(ui->cxGrid1->columnIndexByField(QStringLiteral("CONTENT")),
                                    delegate);
}

void TfmOptions::FormPaint()
{
    if (cdsOptions->Active())
        return;
    if (!QFile::exists(lDBXMLFile)) {
        // the only place where an options file comes into being: empty, at once
        defineTable();
        cdsOptions->CreateDataSet();
        applyFieldSettings();
        SaveDataSetAsXML(*cdsOptions, lDBXMLFile);
        return;
    }
    cdsOptions->LoadFromFile(lDBXMLFile);
    applyFieldSettings();
}

void TfmOptions::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Opened after the paint, so that a failure is shown outside it. A file that cannot be read
    // is reported once; the table then stays closed.
    if (!cdsOptions->Active() && !m_openTried) {
        m_openTried = true;
        QMetaObject::invokeMethod(
            this, [this] { plat::runGuarded([this] { FormPaint(); }, this); },
            Qt::QueuedConnection);
    }
}

void TfmOptions::cdsOptionsBeforeInsert()
{
    plat::GridView *view = ui->cxGrid1;
    view->beginUpdate();
    try {
        plat::Variant next;
        GetNextFreeNumber(*cdsOptions, QStringLiteral("SEQ"), next);
        NextOptionSeq = next.isMissing() ? 0 : int(next.toInt64());
    } catch (...) {
        view->endUpdate();
        throw;
    }
    view->endUpdate();
}

void TfmOptions::cdsOptionsNewRecord()
{
    cdsOptions->FieldByName(QStringLiteral("SEQ"))->SetValue(plat::Variant(NextOptionSeq));
}

void TfmOptions::cdsOptionsAfterPost()
{
    SaveDataSetAsXML(*cdsOptions, lDBXMLFile);
}

bool TfmOptions::FormClose()
{
    // Nothing was read, so nothing is written: the file stays as it is.
    if (!cdsOptions->Active())
        return true;
    // a cell still being edited hands its text over first; when it cannot, the dialog stays
    // open with it (the grid has shown why)
    if (!ui->cxGrid1->postEditValue())
        return false;
    cdsOptions->CheckBrowseMode();
    SaveDataSetAsXML(*cdsOptions, lDBXMLFile);
    return true;
}

void TfmOptions::done(int result)
{
    bool closed = false;
    plat::runGuarded([this, &closed] { closed = FormClose(); }, this);
    // a failed save keeps the dialog open, with the rows as they are
    if (closed)
        QDialog::done(result);
}

void TfmOptions::keyPressEvent(QKeyEvent *event)
{
    // No Cancel button: Escape cancels a row's edit in the grid but never closes the dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmOptions::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F2:
        cdsOptions->Edit();
        break;
    case Qt::Key_F3:
        cdsOptions->Post();
        break;
    case Qt::Key_F5:
        // A table read from a file has no source to refresh from: the key only stores a pending
        // change.
        if (cdsOptions->Active())
            cdsOptions->CheckBrowseMode();
        break;
    default:
        break;
    }
}

bool TfmOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // once per key: where it is delivered first, inside this dialog
        QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (widget == first && widget->window() == this) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F5)
                plat::runGuarded([this, key] { FormKeyDown(key); }, this);
        }
    }
    // the key goes on to the control as well
    return QDialog::eventFilter(watched, event);
}

void TfmOptions::cxEditRepositoryBlobPropertiesButtonClick()
{
    const QString fileName = plat::userPrompts().openFileName(
        this, QStringLiteral("Save As..."), QStringLiteral("All File|*.*"), QStringLiteral("*.*"),
        QStringLiteral("."));
    if (fileName.isEmpty())
        return;
    cdsOptions->Edit();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileOpenError(fileName, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw plat::FileOpenError(fileName, file.errorString());
    cdsOptions->FieldByName(QStringLiteral("CONTENT"))->SetAsBytes(bytes);
    ui->cxGrid1->tableView()->viewport()->update();
}

void ShowOptionsDialog(const QString &path, QWidget *parent)
{
    auto dialog = std::make_unique<TfmOptions>(parent ? parent : QApplication::activeWindow());
    dialog->lDBXMLFile = path;
    dialog->exec();
}
