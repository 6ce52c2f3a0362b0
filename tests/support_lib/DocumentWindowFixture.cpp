/*
 * Builds the main window and data module in the order their globals need, then points the window
 * at a private options file and temporary folder. The members set up before the constructor body
 * (program folder, prompts, company) must exist first, because the window's start-up uses them.
 * Tests then drive the window through its menu and reach the children through its MDI area. The
 * globals fmMain and dmVantora are shared by the process, so use one fixture at a time.
 */
#include "DocumentWindowFixture.h"

#include "import/ImportWindows.h"
#include "import/MdiChildForm.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "shell/dmVantoraUnit.h"
#include "shell/fmMainUnit.h"
#include "support/OptionsFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

DocumentWindowFixture::DocumentWindowFixture()
{
    RegisterImportWindows();
    main = new TfmMain();
    fmMain = main;
    m_dm = std::make_unique<TdmVantora>();
    dmVantora = m_dm.get();
    // The options file the start-up chose (the copy in the program folder).
    QFile::copy(main->sOptionPath, optionsPath());
    // QFile::copy carries the source's permissions over, so a read-only source would leave a copy
    // that storeTaxMap() could not rewrite.
    QFile(optionsPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(dir.path()).mkpath(QStringLiteral("Temp"));
    main->sOptionPath = optionsPath();
    main->sOthersPath = dir.filePath(QStringLiteral("Temp"));
    m_archives = company.writeArchives();
}

DocumentWindowFixture::~DocumentWindowFixture()
{
    // The main window takes its children and the lookup form with it; the lists go after.
    delete main;
    fmMain = nullptr;
    // Runs while dmVantora is still set, so windows waiting for deletion go before the data module
    // does.
    flushDeletes();
    m_dm.reset();
    dmVantora = nullptr;
}

QString DocumentWindowFixture::optionsPath() const
{
    return dir.filePath(QStringLiteral("ProjectOptions"));
}

// Splits each pair at '>': "SR>TX" gives SLTax "SR" and PHTax "TX", and a pair without '>' gets an
// empty PHTax. Seq is never assigned here because it is an auto-increment, read-only field.
void DocumentWindowFixture::storeTaxMap(const QStringList &pairs) const
{
    plat::ClientDataSet map;
    plat::FieldDef seq = plat::FieldDef::make("Seq", plat::FieldType::AutoInc);
    seq.readOnly = true;
    map.FieldDefsList() = {seq, plat::FieldDef::make("SLTax", plat::FieldType::String, 10),
                           plat::FieldDef::make("PHTax", plat::FieldType::String, 10)};
    map.CreateDataSet();
    for (const QString &pair : pairs) {
        map.Append();
        map.FieldByName("SLTax")->SetAsString(pair.section('>', 0, 0));
        map.FieldByName("PHTax")->SetAsString(pair.section('>', 1, 1));
        map.Post();
    }
    WriteOptionValue(optionsPath(), "TaxList", map.XMLData(), "Memo");
}

// The dash after the type keeps a type from matching a longer one that begins with it. The result
// is empty when no archive fits.
QString DocumentWindowFixture::archive(const QString &docType) const
{
    for (const QString &path : m_archives) {
        if (QFileInfo(path).fileName().startsWith(docType + QLatin1Char('-')))
            return path;
    }
    return {};
}

// Null means that no window was added, or that the newest one does not hold an MdiChildForm.
// Creation order matters: it puts the new window last whatever the stacking.
MdiChildForm *DocumentWindowFixture::trigger(const QString &item)
{
    const int before = int(main->MDIClient()->subWindowList().size());
    main->MenuAction(item)->trigger();
    const QList<QMdiSubWindow *> after = main->MDIClient()->subWindowList(QMdiArea::CreationOrder);
    if (after.size() <= before)
        return nullptr;
    return qobject_cast<MdiChildForm *>(after.last()->widget());
}

QList<MdiChildForm *> DocumentWindowFixture::children() const
{
    QList<MdiChildForm *> result;
    for (QMdiSubWindow *sub : main->MDIClient()->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *form = qobject_cast<MdiChildForm *>(sub->widget()))
            result << form;
    }
    return result;
}

// Qt holds deferred deletions back until control returns to an event loop, so a test that runs
// none must send them itself.
void DocumentWindowFixture::flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
