/*
 * Checks the three style sheets of StyleRepository and how a GridView uses two of them. The
 * elements test looks up a named part of a sheet through element, turns its optional colours and
 * font into short texts and compares those with a table of expected values. The selection test
 * gives a sheet to a real grid and measures the contrast between text and background, both in the
 * style the grid works out for a row and in the palette of its inner table view.
 */
#include "platform/widgets/GridView.h"
#include "shell/StyleRepository.h"

#include <QTableView>
#include <QtTest>

#include <cmath>

namespace {

// Finds the member by name in a table of member pointers and returns a reference into the sheet,
// valid as long as the sheet lives. The name must be one of the keys below: for another one
// value() yields a null member pointer, which must not be dereferenced. A new element in the test
// data therefore needs its entry here first.
const plat::CellStyle &element(const plat::GridStyleSheet &sheet, const QString &name)
{
    static const QHash<QString, plat::CellStyle plat::GridStyleSheet::*> members{
        {"Background", &plat::GridStyleSheet::background},
        {"Content", &plat::GridStyleSheet::content},
        {"ContentEven", &plat::GridStyleSheet::contentEven},
        {"ContentOdd", &plat::GridStyleSheet::contentOdd},
        {"FilterBox", &plat::GridStyleSheet::filterBox},
        {"IncSearch", &plat::GridStyleSheet::incSearch},
        {"Footer", &plat::GridStyleSheet::footer},
        {"Group", &plat::GridStyleSheet::group},
        {"GroupByBox", &plat::GridStyleSheet::groupByBox},
        {"Header", &plat::GridStyleSheet::header},
        {"Inactive", &plat::GridStyleSheet::inactive},
        {"Indicator", &plat::GridStyleSheet::indicator},
        {"Preview", &plat::GridStyleSheet::preview},
        {"Selection", &plat::GridStyleSheet::selection},
    };
    return sheet.*members.value(name);
}

// An unset colour becomes "-", which keeps it apart from any real colour such as "#000000". name()
// leaves out the alpha part, so transparency is not compared.
QString colourText(const std::optional<QColor> &colour)
{
    return colour ? colour->name().toUpper() : QStringLiteral("-");
}

// Gives texts such as "MS Sans Serif 11px bold", or "-" for no font. A font sized in points has a
// pixelSize of -1 and would show as "-1px", so the sheets must set pixel sizes to match. family()
// is the requested name, which makes the result independent of the fonts installed.
QString fontText(const std::optional<QFont> &font)
{
    if (!font)
        return QStringLiteral("-");
    return QStringLiteral("%1 %2px%3")
        .arg(font->family())
        .arg(font->pixelSize())
        .arg(font->bold() ? QStringLiteral(" bold") : QString());
}

// Relative luminance and contrast ratio as the common accessibility rules define them.
double luminance(const QColor &c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, and black with white gives 1.05 / 0.05 = 21, the largest value; the added 0.05 also
// prevents a division by zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestStyleRepository : public QObject
{
    Q_OBJECT
private slots:
    void sheetsInIndexOrder()
    {
        const StyleRepository cxStyle;
        QCOMPARE(cxStyle.Count(), 3);
        QCOMPARE(cxStyle.StyleSheets(0).caption, QStringLiteral("DevExpress"));
        QCOMPARE(cxStyle.StyleSheets(1).caption, QStringLiteral("Maple"));
        // Addresses are compared, so the index and the named accessor must lead to the same
        // object, not to an equal copy.
        QCOMPARE(&cxStyle.StyleSheets(StyleRepository::DevExpress), &cxStyle.gvStyleDevExpress());
        QCOMPARE(&cxStyle.StyleSheets(StyleRepository::Maple), &cxStyle.gvStyleMaple());
        QCOMPARE(&cxStyle.StyleSheets(StyleRepository::GLCB), &cxStyle.gvGLCB());
    }

    void elements_data()
    {
        // The "-" entries are expectations too: they demand that the sheet leaves that property
        // unset, not that the test ignores it.
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::newRow("0 Background") << 0 << "Background"
                                      << "#A4C4EB"
                                      << "-"
                                      << "-";
        QTest::newRow("0 ContentOdd") << 0 << "ContentOdd"
                                      << "#D9EAF7"
                                      << "#000000"
                                      << "MS Sans Serif 11px";
        QTest::newRow("0 Footer") << 0 << "Footer"
                                  << "#FFFFE1"
                                  << "#000080"
                                  << "MS Sans Serif 11px bold";
        QTest::newRow("0 Header") << 0 << "Header"
                                  << "#316AC5"
                                  << "#FFFFFF"
                                  << "MS Sans Serif 11px bold";
        QTest::newRow("0 Preview") << 0 << "Preview"
                                   << "#FFFFE1"
                                   << "#000080"
                                   << "MS Sans Serif 11px bold";
        QTest::newRow("0 Selection") << 0 << "Selection"
                                     << "#316AC5"
                                     << "#FFFFFF"
                                     << "-";
        QTest::newRow("0 IncSearch") << 0 << "IncSearch"
                                     << "#FED547"
                                     << "#000000"
                                     << "-";
        // Unlike sheet 0, this sheet sets nothing at all for its background element.
        QTest::newRow("1 Background") << 1 << "Background"
                                      << "-"
                                      << "-"
                                      << "-";
        QTest::newRow("1 FilterBox") << 1 << "FilterBox"
                                     << "-"
                                     << "-"
                                     << "-";
        QTest::newRow("1 Content") << 1 << "Content"
                                   << "#FFFFFF"
                                   << "#000000"
                                   << "-";
        QTest::newRow("1 ContentEven") << 1 << "ContentEven"
                                       << "#E6D8AE"
                                       << "#000000"
                                       << "-";
        QTest::newRow("1 ContentOdd") << 1 << "ContentOdd"
                                      << "#F2ECD7"
                                      << "#000000"
                                      << "-";
        QTest::newRow("1 Group") << 1 << "Group"
                                 << "#C6A646"
                                 << "#F2ECD7"
                                 << "Microsoft Sans Serif 13px";
        QTest::newRow("1 GroupByBox") << 1 << "GroupByBox"
                                      << "#000000"
                                      << "#FFFFFF"
                                      << "-";
        QTest::newRow("1 Header") << 1 << "Header"
                                  << "#E6D8AE"
                                  << "#000000"
                                  << "Microsoft Sans Serif 11px bold";
        // "MS Sans Serif" and "Microsoft Sans Serif" both occur in this sheet. They are compared
        // as plain text, so one cannot stand in for the other.
        QTest::newRow("1 Inactive") << 1 << "Inactive"
                                    << "#C6A646"
                                    << "#000000"
                                    << "MS Sans Serif 11px";
        QTest::newRow("1 Indicator") << 1 << "Indicator"
                                     << "#E6D8AE"
                                     << "#000000"
                                     << "Microsoft Sans Serif 13px bold";
        QTest::newRow("1 Preview") << 1 << "Preview"
                                   << "#FFFFFF"
                                   << "#800000"
                                   << "Microsoft Sans Serif 13px";
        QTest::newRow("1 Selection") << 1 << "Selection"
                                     << "#C6A646"
                                     << "#000000"
                                     << "-";
        QTest::newRow("2 Header") << 2 << "Header"
                                  << "-"
                                  << "-"
                                  << "-";
    }
    void elements()
    {
        QFETCH(int, sheet);
        QFETCH(QString, element);
        QFETCH(QString, background);
        QFETCH(QString, text);
        QFETCH(QString, font);
        const StyleRepository cxStyle;
        // The leading :: is needed because QFETCH has declared a local variable called element
        // that hides the function.
        const plat::CellStyle &style = ::element(cxStyle.StyleSheets(sheet), element);
        QCOMPARE(colourText(style.background), background);
        QCOMPARE(colourText(style.text), text);
        QCOMPARE(fontText(style.font), font);
    }

    // The current row reads on both sides, whether its grid has the focus or not.
    void selectedRowsRead_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<bool>("focused");
        // Two sheets and two focus states give four data rows, each with its own name in the test
        // output.
        for (const int sheet : {0, 1}) {
            for (const bool focused : {true, false}) {
                QTest::addRow("%s %s", sheet == 0 ? "customer" : "supplier",
                              focused ? "focused" : "not focused")
                    << sheet << focused;
            }
        }
    }

    void selectedRowsRead()
    {
        QFETCH(int, sheet);
        QFETCH(bool, focused);
        // Declared before the grid, which receives a pointer into it: locals are destroyed in
        // reverse order, so the sheet outlives the grid.
        const StyleRepository cxStyle;
        plat::GridView grid;
        grid.setGridStyleSheet(&cxStyle.StyleSheets(sheet));
        // One even and one odd row, because a sheet can style the two differently through
        // contentEven and contentOdd.
        for (const int row : {0, 1}) {
            const plat::CellStyle style = grid.contentStyle(row, true, focused);
            // Leaves the test when no background is set, so the dereference below has a value.
            QVERIFY(style.background);
            // A style without a text colour is measured with the grid's own palette colour
            // instead.
            const QColor text = style.text.value_or(grid.palette().color(QPalette::Text));
            // The limit is met by sheet 0's selection colours, for example: white on #316AC5 gives
            // 1.05 / 0.20, about 5.25. Sheet 1's black on #C6A646 gives about 8.9.
            QVERIFY2(contrast(text, *style.background) >= 4.5,
                     qPrintable(text.name() + " on " + style.background->name()));
        }
        // Qt keeps separate highlight colours for active and inactive widgets, so the group has to
        // follow the focus state under test.
        const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
        // Relies on the grid holding a QTableView as a child; findChild returns null otherwise.
        const QPalette palette = grid.findChild<QTableView *>()->palette();
        QVERIFY(contrast(palette.color(group, QPalette::HighlightedText),
                         palette.color(group, QPalette::Highlight)) >= 4.5);
    }
};

// Widgets need a full QApplication, which the guiless main does not create.
QTEST_MAIN(TestStyleRepository)
#include "tst_stylerepository.moc"
