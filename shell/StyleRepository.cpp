/*
 * Builds the grid style sheets once, in the constructor, and keeps them in a list that the
 * header's accessors read by index. Two sheets are filled in by the functions below; the third is
 * left default-constructed. Each part is put together from a background, a text colour and a font,
 * and what a sheet does not give stays unset.
 */
#include "shell/StyleRepository.h"

namespace {

QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    // Pixels rather than points, so the text height does not change with the screen's logical DPI.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

plat::CellStyle style(std::optional<QColor> background, std::optional<QColor> text = std::nullopt,
                      std::optional<QFont> font = std::nullopt)
{
    return plat::CellStyle{background, text, font};
}

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);

plat::GridStyleSheet devExpressSheet()
{
    const QFont sans11 = pixelFont(QStringLiteral("MS Sans Serif"), 11);
    const QFont sans11Bold = pixelFont(QStringLiteral("MS Sans Serif"), 11, true);
    plat::GridStyleSheet s;
    s.caption = QStringLiteral("DevExpress");
    // A hex value reads as 0xRRGGBB, and QColor makes it opaque: here red A4, green C4, blue EB.
    s.background = style(QColor(0xA4C4EB));
    s.content = style(QColor(0xD9EAF7), Qt::black, sans11);
    // Even and odd rows get the same look as the content, so this sheet has no stripes.
    s.contentEven = style(QColor(0xD9EAF7), Qt::black, sans11);
    s.contentOdd = style(QColor(0xD9EAF7), Qt::black, sans11);
    s.filterBox = style(QColor(0xFFFFE1), Qt::black);
    s.incSearch = style(QColor(0xFED547), Qt::black);
    s.footer = style(QColor(0xFFFFE1), kNavy, sans11Bold);
    s.group = style(QColor(0xF1EFE2));
    s.groupByBox = style(QColor(0xFED547), Qt::black);
    s.header = style(QColor(0x316AC5), Qt::white, sans11Bold);
    s.inactive = style(QColor(0xA4C4EB));
    s.indicator = style(QColor(0xA4C4EB));
    s.preview = style(QColor(0xFFFFE1), kNavy, sans11Bold);
    s.selection = style(QColor(0x316AC5), Qt::white);
    return s;
}

plat::GridStyleSheet mapleSheet()
{
    const QFont sans11 = pixelFont(QStringLiteral("MS Sans Serif"), 11);
    const QFont sans11Bold = pixelFont(QStringLiteral("MS Sans Serif"), 11, true);
    const QFont microsoft11Bold = pixelFont(QStringLiteral("Microsoft Sans Serif"), 11, true);
    const QFont microsoft13 = pixelFont(QStringLiteral("Microsoft Sans Serif"), 13);
    const QFont microsoft13Bold = pixelFont(QStringLiteral("Microsoft Sans Serif"), 13, true);
    // Background, filter box and incremental search are not set in this sheet; those parts keep
    // their defaults.
    plat::GridStyleSheet s;
    s.caption = QStringLiteral("Maple");
    s.content = style(Qt::white, Qt::black);
    s.contentEven = style(QColor(0xE6D8AE), Qt::black);
    s.contentOdd = style(QColor(0xF2ECD7), Qt::black);
    s.footer = style(QColor(0xE6D8AE), Qt::black, sans11Bold);
    s.group = style(QColor(0xC6A646), QColor(0xF2ECD7), microsoft13);
    s.groupByBox = style(Qt::black, Qt::white);
    s.header = style(QColor(0xE6D8AE), Qt::black, microsoft11Bold);
    s.inactive = style(QColor(0xC6A646), Qt::black, sans11);
    s.indicator = style(QColor(0xE6D8AE), Qt::black, microsoft13Bold);
    s.preview = style(Qt::white, kMaroon, microsoft13);
    s.selection = style(QColor(0xC6A646), Qt::black);
    return s;
}

} // namespace

StyleRepository::StyleRepository()
{
    // The order must match the Index enum, since the accessors use its values as list positions: 0
    // DevExpress, 1 Maple, 2 the empty sheet.
    m_sheets << devExpressSheet() << mapleSheet() << plat::GridStyleSheet{};
}
