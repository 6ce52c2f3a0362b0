#pragma once

#include "DemoCompany.h"
#include "ProgramFolder.h"
#include "ScriptedPrompts.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class MdiChildForm;
class TdmVantora;
class TfmMain;

// The program as the document windows see it: the main window (fmMain) and the data module
// (dmVantora) over a logged-in demo company, with prompts answered by a script, an options file
// copied from the shipped one and a temporary folder of their own in a temporary directory.
//
//   DocumentWindowFixture app;
//   auto *w = app.open<TfmQuarn>("dxbb_PH_PI");
//   app.prompts.nextFileName = app.archive("PH_PI");
//   w->btnGetFile->click();
class DocumentWindowFixture
{
public:
    DocumentWindowFixture();
    ~DocumentWindowFixture();
    DocumentWindowFixture(const DocumentWindowFixture &) = delete;
    DocumentWindowFixture &operator=(const DocumentWindowFixture &) = delete;

    ProgramFolder folder;    // first: the main window's start-up reads and writes it
    ScriptedPrompts prompts; // the main window's start-up may ask
    DemoCompany company;
    QTemporaryDir dir;
    TfmMain *main = nullptr;

    QString optionsPath() const;
    // Stores the tax code map in the options file, as rows "SLTax>PHTax".
    void storeTaxMap(const QStringList &pairs) const;
    // The demo company's sample archive whose name starts with the document type ("PH_PI").
    QString archive(const QString &docType) const;
    // Triggers a menu item of the main window and returns the child window it opened.
    MdiChildForm *trigger(const QString &item);
    template <typename Window> Window *open(const QString &item)
    {
        return qobject_cast<Window *>(trigger(item));
    }
    // The child windows in creation order.
    QList<MdiChildForm *> children() const;
    // Runs pending deferred deletions (closed windows free themselves later).
    static void flushDeletes();

private:
    std::unique_ptr<TdmVantora> m_dm;
    QStringList m_archives;
};
