/*
 * Measures the real geometry of child windows in the main window at fixed sizes: whether they lie
 * inside the client area, whether their controls stay apart and unclipped, and whether loaded
 * grids show captions and numbers whole. Each test sizes and shows the main window first, since
 * layouts only settle then, and opens child windows through menu items. The checking itself sits
 * in free helper functions whose QVERIFY leaves only the helper, so tests that loop over windows
 * ask currentTestFailed() after each call.
 */
#include "DocumentWindowFixture.h"
#include "import/DocumentWindow.h"
#include "import/MdiChildForm.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridView.h"
#include "shell/fmMainUnit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace {

// The controls a user works with, without the parts inside a combo box or a grid.
QList<QWidget *> controls(QWidget *form)
{
    QList<QWidget *> result;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Visibility is judged relative to the form, so hidden controls are left out whether or
        // not the form itself is on screen.
        if (!w->isVisibleTo(form))
            continue;
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                             qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w);
        if (!control)
            continue;
        bool inner = false;
        // Climbs the parents up to the form. The line edit of an editable combo box and the header
        // of a table, which is an item view itself, are dropped this way; otherwise they would
        // count as covering the control they belong to.
        for (QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
            inner = inner || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractItemView *>(p);
        if (!inner)
            result << w;
    }
    return result;
}

QRect inForm(QWidget *w, QWidget *form)
{
    // Controls may sit in different nested panels, so their positions are compared only after
    // mapping them to the form's coordinates. The form must be an ancestor of the widget.
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

QString describe(QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// Every control lies whole inside the form, at no less than the size it needs, and covers no
// other control.
void verifyControlsApart(MdiChildForm *form)
{
    const QList<QWidget *> list = controls(form);
    // Without this check a form on which no control was found would pass, because the loops below
    // would never run.
    QVERIFY(!list.isEmpty());
    for (QWidget *w : list) {
        const QRect r = inForm(w, form);
        QVERIFY2(form->rect().contains(r), qPrintable(describe(w) + " reaches outside the window"));
        // Item views are exempt from the width rule because they can scroll their content, while a
        // button or an edit that is too narrow cuts its text.
        if (!qobject_cast<QAbstractItemView *>(w)) {
            QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                     qPrintable(describe(w) + " is narrower than its text"));
        }
        for (QWidget *other : list) {
            if (other != w) {
                QVERIFY2(!r.intersects(inForm(other, form)),
                         qPrintable(describe(w) + " covers " + describe(other)));
            }
        }
    }
}

// Every shown column of the grid is wide enough for its whole caption, and every number in it
// shows whole (no trailing "...").
void verifyGridReadsWhole(plat::GridView *grid)
{
    auto *table = grid->findChild<QTableView *>();
    QHeaderView *header = table->horizontalHeader();
    QAbstractItemModel *model = table->model();
    // An empty grid would pass the number check without testing anything, so a file has to be
    // loaded before this is called.
    QVERIFY(model->rowCount() > 0);
    const QFontMetrics metrics(table->font());
    // The room an item delegate leaves beside its text: the focus frame margin plus one pixel, on
    // both sides. With a style margin of 2 this gives 2 * (2 + 1) = 6 pixels.
    const int margin =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (table->isColumnHidden(c))
            continue;
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                 qPrintable(QStringLiteral("caption \"%1\" is cut").arg(caption)));
        // A count or text under the column shows whole in its cell.
        const QString footer = grid->footerText(c);
        if (grid->column(c).footer.kind == plat::FooterSummary::Count && !footer.isEmpty()) {
            // The footer may have a font of its own for its cells; without one it draws in its
            // widget font. Measuring with the wrong one would make the width check meaningless.
            const QFontMetrics footerMetrics(
                grid->footer()->cellStyle().font.value_or(grid->footer()->font()));
            QVERIFY2(footerMetrics.horizontalAdvance(footer) + 8 <=
                         grid->footer()->cellRect(c).width(),
                     qPrintable(QStringLiteral("footer \"%1\" is cut").arg(footer)));
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            const QVariant value = model->index(r, c).data();
            const QString text = value.toString();
            bool number = false;
            QString(text).remove(QLatin1Char(',')).toDouble(&number);
            if (!number)
                continue;
            QVERIFY2(metrics.horizontalAdvance(text) + margin <= header->sectionSize(c),
                     qPrintable(QStringLiteral("\"%1\" in \"%2\" does not fit %3 pixels")
                                    .arg(text, caption)
                                    .arg(header->sectionSize(c))));
        }
    }
}

} // namespace

// Child windows open inside the main window's client area and keep their controls whole and
// apart, also on a small screen and when tiled.
class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_app = std::make_unique<DocumentWindowFixture>(); }
    void cleanup() { m_app.reset(); }

    void opensInsideTheClientArea_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("item");
        // Two screen sizes times four menu items give eight rows, named like "1400 dxbb_PH_PI".
        for (const QSize screen : {QSize(1400, 900), QSize(1024, 768)}) {
            const QByteArray size = QByteArray::number(screen.width());
            for (const char *item : {"dxbb_PH_PI", "dxbb_SL_IV", "dxbb_ARIV", "dxbb_Tax"})
                QTest::newRow(size + " " + item) << screen << QString::fromLatin1(item);
        }
    }

    void opensInsideTheClientArea()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, item);
        showMain(screen);
        // Child windows are placed in the viewport of the MDI area, so their geometry can be
        // compared with its rect without any mapping.
        const QRect client = m_app->main->MDIClient()->viewport()->rect();
        // The second window is placed beside or below the first, yet still inside.
        for (int i = 0; i < 2; ++i) {
            MdiChildForm *w = m_app->trigger(item);
            QVERIFY(w);
            QVERIFY2(client.contains(w->subWindow()->geometry()),
                     qPrintable(QStringLiteral("window %1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(i)
                                    .arg(w->subWindow()->x())
                                    .arg(w->subWindow()->y())
                                    .arg(w->subWindow()->width())
                                    .arg(w->subWindow()->height())
                                    .arg(client.width())
                                    .arg(client.height())));
            verifyControlsApart(w);
            // A failed check inside verifyControlsApart returns only from that function. Without
            // this the loop would go on and open the next window after a failure.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void gridsReadWholeAtTheDefaultSize_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("docType");
        QTest::newRow("purchase invoice") << "dxbb_PH_PI"
                                          << "PH_PI";
        QTest::newRow("sales order") << "dxbb_SL_SO"
                                     << "SL_SO";
        QTest::newRow("customer invoice") << "dxbb_ARIV"
                                          << "AR_IV";
        QTest::newRow("supplier invoice") << "dxbb_APPI"
                                          << "AP_PI";
    }

    void gridsReadWholeAtTheDefaultSize()
    {
        QFETCH(QString, item);
        QFETCH(QString, docType);
        showMain(QSize(1400, 900));
        auto *w = qobject_cast<DocumentWindow *>(m_app->trigger(item));
        QVERIFY(w);
        // The file name has to be in place before the click, because the prompt opened by the
        // button takes its answer from here.
        m_app->prompts.nextFileName = m_app->archive(docType);
        QVERIFY(!m_app->prompts.nextFileName.isEmpty());
        w->btnGetFile->click();
        // Lets pending layout and resize events run, so that the column widths are measured in
        // their final state.
        QCoreApplication::processEvents();
        verifyGridReadsWhole(w->gvMain);
        verifyGridReadsWhole(w->gvDtl);
    }

    void tilingKeepsControlsApart_data()
    {
        QTest::addColumn<QString>("command");
        // The values are the names under which the main window keeps its menu actions; MenuAction
        // looks them up.
        QTest::newRow("vertically") << "WindowTileVertical1";
        QTest::newRow("horizontally") << "WindowTileHorizontal1";
    }

    void tilingKeepsControlsApart()
    {
        QFETCH(QString, command);
        showMain(QSize(1024, 768));
        QList<MdiChildForm *> windows;
        for (const char *item : {"dxbb_PH_PI", "dxbb_ARIV", "dxbb_SL_IV"})
            windows << m_app->trigger(QString::fromLatin1(item));
        m_app->main->MenuAction(command)->trigger();
        for (int i = 0; i < windows.size(); ++i) {
            verifyControlsApart(windows.at(i));
            if (QTest::currentTestFailed())
                return;
            // Windows lie side by side or one below the other, never over each other.
            for (int j = i + 1; j < windows.size(); ++j)
                QVERIFY(!windows.at(i)->subWindow()->geometry().intersects(
                    windows.at(j)->subWindow()->geometry()));
        }
        // What does not fit is reached by scrolling the client area, which scrolls one way
        // only: the windows leave room for its scroll bar.
        QMdiArea *area = m_app->main->MDIClient();
        // The scroll bar ranges are brought up to date by events, so they are read only after
        // these have run. A maximum of 0 means that there is nothing to scroll in that direction.
        QCoreApplication::processEvents();
        QVERIFY(area->horizontalScrollBar()->maximum() == 0 ||
                area->verticalScrollBar()->maximum() == 0);
        const bool scrolls =
            area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0;
        const QRect client = area->viewport()->rect();
        const QRect last = windows.last()->subWindow()->geometry();
        // Works in both directions: a scroll bar without need fails just like a window that cannot
        // be reached. The last opened window stands for all of them, as the one expected to lie
        // farthest along the tiling.
        QCOMPARE(scrolls, !client.contains(last));
    }

private:
    void showMain(QSize screen)
    {
        m_app->main->resize(screen);
        m_app->main->show();
        // Waits until the window is really on screen; before that the size of the client area is
        // not settled and the comparisons would use stale geometry.
        QVERIFY(QTest::qWaitForWindowExposed(m_app->main));
    }

    std::unique_ptr<DocumentWindowFixture> m_app;
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
