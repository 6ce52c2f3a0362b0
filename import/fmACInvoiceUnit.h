#pragma once

#include "import/DocumentWindow.h"

#include <memory>

namespace Ui {
class TfmACInvoice;
}

namespace plat {
class ClientDataSet;
class IServerDataSet;
} // namespace plat

// The customer and supplier document window: loads an import archive of invoices or notes with
// account lines, changes the company and tax codes, verifies the marked documents and posts them.
class TfmACInvoice : public DocumentWindow
{
    Q_OBJECT
public:
    // Created from fmMain's window-opening strings and shown at once.
    TfmACInvoice();
    ~TfmACInvoice() override;

    // --- components ---
    // Documents, and the lines of the current document (nested through sdsDocDetail). Both
    // objects live as long as the window; the master is open once the window was created.
    plat::ClientDataSet *const cdsMainDataSet;
    plat::ClientDataSet *const cdsDocDetail;

    // --- fields ---
    // The business object's header and line datasets while posting.
    std::shared_ptr<plat::IServerDataSet> lMainDataSet;
    std::shared_ptr<plat::IServerDataSet> lDetailDataSet;
    // Position of the current row among all master rows during Verify.
    int i = 0;

    // --- steps ---
    void Decorate();
    void LoadXMLDocuments();

    // --- action bodies ---
    void DoGetFile(const QString &lFileName) override;
    void DoChangeCodes() override;
    void DoVerify() override;
    // Posts every marked document as a new document of lDocTable (ACInvoicePost.cpp).
    void DoPost() override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfmACInvoice> ui;
};
