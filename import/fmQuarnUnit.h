#pragma once

#include "import/DocumentWindow.h"

#include <memory>

class QCheckBox;

namespace Ui {
class TfmQuarn;
}

namespace plat {
class ClientDataSet;
} // namespace plat

// The sales and purchase document window: loads an import archive of one document type with
// stock lines, changes the company and tax codes, verifies the marked documents and posts them.
class TfmQuarn : public DocumentWindow
{
    Q_OBJECT
public:
    // Created from fmMain's window-opening strings and shown at once.
    TfmQuarn();
    ~TfmQuarn() override;

    // --- components ---
    QCheckBox *cbUseMainInfo;
    // Documents, and the lines of the current document (nested through sdsDocDetail). Both
    // objects live as long as the window; the master is open once the window was created.
    plat::ClientDataSet *const cdsMain;
    plat::ClientDataSet *const cdsDtl;

    // --- steps ---
    void Decorate();
    void LoadXMLDocuments();

    // --- handlers ---
    void edSelectPropertiesChange();
    void cbUseMainInfoClick();

    // --- action bodies ---
    void DoGetFile(const QString &lFileName) override;
    void DoChangeCodes() override;
    void DoVerify() override;
    // Posts every marked document as a new document of lDocTable (QuarnPost.cpp).
    void DoPost() override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfmQuarn> ui;
};
