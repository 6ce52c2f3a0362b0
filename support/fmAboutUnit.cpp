#include "support/fmAboutUnit.h"

#include "platform/system/ApplicationPaths.h"
#include "platform/widgets/RtfReader.h"
#include "support/SystemInfo.h"
#include "support/TextRoutines.h"
#include "support/VersionInfo.h"
#include "ui_fmAbout.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QTextCursor>
#include <algorithm>

namespace {

const QColor BoxColor(0, 7, 147);
const QColor PanelColor(242, 253, 242);
// The system's colour of hot-tracked items.
const QColor HotTrackColor(0, 102, 204);
const QColor BorderColor(Qt::black);
// The box shows the icon at the system's icon size.
constexpr int IconSize = 32;
// The memory text keeps its right edge where its design left it, so longer texts grow to the left.
constexpr int PhysMemRight = 304;
// Top of the memory line as designed; the space kept between the system text and the Ok button,
// and below the system text.
constexpr int MemoryLineTop = 259;
constexpr int ButtonGap = 6;
constexpr int LineGap = 4;

// A font by family with look-alikes for systems that lack it; size in pixels.
QFont pixelFont(const QStringList &families, int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont tahoma()
{
    return pixelFont({QStringLiteral("Tahoma"), QStringLiteral("Verdana"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")},
                     11);
}

QFont msSansSerif()
{
    return pixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")},
                     11);
}

QFont comicSans()
{
    return pixelFont({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"),
                      QStringLiteral("DejaVu Sans")},
                     13, true);
}

void setColors(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
        widget->setAutoFillBackground(true);
    }
    if (text.isValid()) {
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
    }
    widget->setPalette(palette);
}

} // namespace

QIcon ApplicationIcon()
{
    const QIcon own = QApplication::windowIcon();
    if (!own.isNull())
        return own;
    return QIcon(QStringLiteral(":/support/AppIcon.png"));
}

TfmAbout::TfmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::fmAbout>())
{
    ui->setupUi(this);
    m_designClient = ui->ClientArea->size();
    setFixedSize(size());
    applyLook();
    connect(ui->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

TfmAbout::~TfmAbout() = default;

QWidget *TfmAbout::clientArea() const
{
    return ui->ClientArea;
}

void TfmAbout::applyLook()
{
    // The box's own background shows only as the thin border around the client area.
    setColors(this, BorderColor, {});
    setColors(ui->ClientArea, BoxColor, Qt::white);
    setFont(tahoma());
    ui->ClientArea->setFont(tahoma());

    setColors(ui->Panel1, PanelColor, Qt::black);
    ui->lbAppName->setFont(comicSans());
    setColors(ui->lbAppName, {}, HotTrackColor);
    ui->lbAppName->setAutoFillBackground(false);

    // The history sits on the panel's colour, without a frame of its own colour.
    ui->edHistory->setFont(tahoma());
    setColors(ui->edHistory, PanelColor, Qt::black);
    ui->edHistory->viewport()->setAutoFillBackground(true);
    ui->edHistory->document()->setDefaultFont(tahoma());

    for (QLabel *label : {ui->lbAbout, ui->Label1}) {
        label->setFont(msSansSerif());
        setColors(label, {}, Qt::black);
        label->setAutoFillBackground(false);
    }
    ui->edIPAdd->setFont(tahoma());
    setColors(ui->edIPAdd, PanelColor, Qt::black);

    for (QLabel *label : {ui->OS, ui->lbMemAvailable, ui->PhysMem}) {
        label->setFont(msSansSerif());
        setColors(label, {}, Qt::white);
        label->setAutoFillBackground(false);
    }
}

// Labels without a fixed size follow their text, as their captions change at run time. The
// system text wraps before the Ok button; the lines it needs beyond its first move the memory
// line down and make the box taller, so that every text shows whole.
void TfmAbout::placeAutoSizedLabels()
{
    for (QLabel *label : {ui->lbAppName, ui->lbMemAvailable})
        label->resize(label->sizeHint());

    QLabel *os = ui->OS;
    const int room = ui->BtnOk->x() - ButtonGap - os->x();
    const bool wrap = os->fontMetrics().horizontalAdvance(os->text()) > room;
    os->setWordWrap(wrap);
    if (wrap)
        os->resize(room, os->heightForWidth(room));
    else
        os->resize(os->sizeHint());

    const int extra = std::max(0, os->geometry().bottom() + 1 + LineGap - MemoryLineTop);
    const QSize mem = ui->PhysMem->sizeHint();
    ui->lbMemAvailable->move(ui->lbMemAvailable->x(), MemoryLineTop + extra);
    ui->PhysMem->setGeometry(PhysMemRight - mem.width(), MemoryLineTop + extra, mem.width(),
                             mem.height());
    ui->ClientArea->resize(m_designClient.width(), m_designClient.height() + extra);
    setFixedSize(m_designClient.grownBy(QMargins(1, 1, 1, 1)) + QSize(0, extra));
}

void TfmAbout::showEvent(QShowEvent *event)
{
    // The texts may have changed since the box was filled.
    placeAutoSizedLabels();
    QDialog::showEvent(event);
}

void TfmAbout::FormCreate()
{
    const QString title = QApplication::applicationName();
    ui->lbAppName->setText(ShortenText(title, 38));
    ui->lbAppName->setToolTip(title);
    ui->edIPAdd->setText(GetLocalIPAddress());
    ui->edHistory->setToolTip(title + QStringLiteral(" History"));
    InitializeCaptions();
}

void TfmAbout::InitializeCaptions()
{
    ShowWindowsVersion(ui->OS);
    ShowPhysicalMemory(ui->PhysMem);
    ui->lbAbout->setText(GetVersionText(plat::ApplicationFilePath()));
    placeAutoSizedLabels();
    GetAppImage();
}

void TfmAbout::GetAppImage()
{
    ui->AppImg->setPixmap(ApplicationIcon().pixmap(IconSize, IconSize));
}

void TfmAbout::LoadHistory(const QString &fileName)
{
    plat::LoadRtfFile(*ui->edHistory->document(), fileName);
    // the history is read from its beginning
    ui->edHistory->moveCursor(QTextCursor::Start);
}

void ShowAboutBox(const QString &relativePath, QWidget *parent)
{
    auto box = std::make_unique<TfmAbout>(parent ? parent : QApplication::activeWindow());
    // Always beside the program: the per-user folder of the options does not apply here.
    box->LoadHistory(QDir(plat::ApplicationDirPath()).filePath(relativePath));
    box->exec();
}
