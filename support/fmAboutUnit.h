#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <memory>

namespace Ui {
class fmAbout;
}

// The about box: title and icon of the application, its version, the history of changes, the
// machine's address, system description and physical memory. It has no title bar; "&Ok" closes
// it.
class TfmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);
    ~TfmAbout() override;

    // Fills the title, address and hint texts, then the captions.
    void FormCreate();
    // System description, memory and version texts, then the icon.
    void InitializeCaptions();
    void GetAppImage();
    // Shows the rich-text history file; FileOpenError when it cannot be read.
    void LoadHistory(const QString &fileName);

    // The client area, inside the one-pixel border.
    QWidget *clientArea() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyLook();
    void placeAutoSizedLabels();

    std::unique_ptr<Ui::fmAbout> ui;
    QSize m_designClient;
};

// Shows the about box modally with the history file found at the executable's folder followed by
// the relative path. When the file cannot be read the failure reaches the caller and the box is
// never shown. Centred on the parent (the active window when none is given).
void ShowAboutBox(const QString &relativePath, QWidget *parent = nullptr);

// The application's icon; the program's own when the application has none set.
QIcon ApplicationIcon();
