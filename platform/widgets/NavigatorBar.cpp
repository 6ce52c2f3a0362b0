/*
 * Builds a row of tool buttons that move through a dataset and edit it, and keeps each one enabled
 * only while its action fits the dataset's state. A click announces itself with aboutToAct, runs
 * the action under runGuarded and then refreshes the buttons. The dataset's own signals trigger
 * the same refresh, so changes made elsewhere show up too. The Button enum is the index into the
 * buttons and the hints, so their order must agree.
 */
#include "platform/widgets/NavigatorBar.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/UserPrompts.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace plat {

NavigatorBar::NavigatorBar(QWidget *parent) : NavigatorBar(nullptr, parent) {}

NavigatorBar::NavigatorBar(ClientDataSet *dataSet, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    // glyphs drawn from text so the bar needs no image files
    const QStringList glyphs = {
        QStringLiteral("|\u25C0"), QStringLiteral("\u25C0"), QStringLiteral("\u25B6"),
        QStringLiteral("\u25B6|"), QStringLiteral("+"),      QStringLiteral("\u2212"),
        QStringLiteral("\u25B2"),  QStringLiteral("\u2714"), QStringLiteral("\u2716")};
    m_hints = {tr("First"),  tr("Prior"), tr("Next"), tr("Last"),  tr("Append"),
               tr("Delete"), tr("Edit"),  tr("Post"), tr("Cancel")};
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setText(glyphs.at(i));
        b->setAutoRaise(true);
        // Without focus, a click leaves the keyboard focus where it was, for example in a cell
        // editor.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(m_hints.at(i));
        b->setStatusTip(m_hints.at(i));
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        layout->addWidget(b);
        m_buttons << b;
    }
    layout->addStretch(1);
    // Comes last because it ends in updateStates(), which indexes all nine buttons.
    setDataSet(dataSet);
}

void NavigatorBar::setDataSet(ClientDataSet *dataSet)
{
    // Dropping the old connections first also keeps the same dataset, set twice, from being
    // connected twice.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &ClientDataSet::currentChanged, this, &NavigatorBar::updateStates);
        connect(m_dataSet, &ClientDataSet::stateChanged, this, &NavigatorBar::updateStates);
        connect(m_dataSet, &ClientDataSet::dataReset, this, &NavigatorBar::updateStates);
        connect(m_dataSet, &ClientDataSet::rowInserted, this, &NavigatorBar::updateStates);
        connect(m_dataSet, &ClientDataSet::rowRemoved, this, &NavigatorBar::updateStates);
    }
    updateStates();
}

void NavigatorBar::setButtonVisible(Button button, bool visible)
{
    m_buttons.at(button)->setVisible(visible);
}

bool NavigatorBar::isButtonVisible(Button button) const
{
    // isHidden() tells only whether the button itself was hidden; isVisible() would also be false
    // while the bar's window is not shown yet.
    return !m_buttons.at(button)->isHidden();
}

void NavigatorBar::setHint(Button button, const QString &hint)
{
    m_hints[button] = hint;
    // With hints switched off only the tool tip stays empty; the stored text comes back with
    // setHintsShown(true).
    m_buttons.at(button)->setToolTip(m_hintsShown ? hint : QString());
    m_buttons.at(button)->setStatusTip(hint);
}

QString NavigatorBar::hint(Button button) const
{
    return m_hints.at(button);
}

void NavigatorBar::setHintsShown(bool on)
{
    m_hintsShown = on;
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons.at(i)->setToolTip(on ? m_hints.at(i) : QString());
}

void NavigatorBar::click(Button button)
{
    emit aboutToAct(button);
    runGuarded([&] { act(button); }, this);
    updateStates();
}

void NavigatorBar::act(Button button)
{
    // click() can be called from code whatever the buttons' enabled state, so a missing or closed
    // dataset is checked here again.
    if (!m_dataSet || !m_dataSet->Active())
        return;
    ClientDataSet &ds = *m_dataSet;
    switch (button) {
    case First:
        ds.First();
        break;
    case Prior:
        ds.Prior();
        break;
    case Next:
        ds.Next();
        break;
    case Last:
        ds.Last();
        break;
    case Append:
        ds.Append();
        break;
    case Delete:
        if (!ds.IsEmpty() && userPrompts().confirm(this, tr("Delete record?")))
            ds.Delete();
        break;
    case Edit:
        ds.Edit();
        break;
    case Post:
        ds.Post();
        break;
    case Cancel:
        ds.Cancel();
        break;
    }
}

void NavigatorBar::updateStates()
{
    const bool active = m_dataSet && m_dataSet->Active();
    const DataSetState state = active ? m_dataSet->State() : DataSetState::Inactive;
    const bool browsing = state == DataSetState::Browse;
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    const bool empty = !active || m_dataSet->IsEmpty();
    // Record numbers count from 1. On record 3 of 3, eof holds and bof does not, so Next and Last
    // go off while First and Prior stay on; with a single record all four are off.
    const int recNo = active ? m_dataSet->RecNo() : 0;
    const bool bof = recNo <= 1;
    const bool eof = !active || recNo >= m_dataSet->RecordCount();
    m_buttons[First]->setEnabled(active && !empty && !bof);
    m_buttons[Prior]->setEnabled(active && !empty && !bof);
    m_buttons[Next]->setEnabled(active && !empty && !eof);
    m_buttons[Last]->setEnabled(active && !empty && !eof);
    m_buttons[Append]->setEnabled(active && browsing);
    // Unlike Append and Edit, Delete does not need the browse state, so it stays available during
    // an edit.
    m_buttons[Delete]->setEnabled(active && !empty);
    m_buttons[Edit]->setEnabled(active && browsing && !empty);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
}

} // namespace plat
