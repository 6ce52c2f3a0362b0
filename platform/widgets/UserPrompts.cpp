/*
 * Shows message boxes and the file-open prompt through one replaceable object and turns exceptions
 * from event handlers into error boxes. Callers go through userPrompts(), which picks the
 * installed prompts or, when none are set, the Qt dialogs held here as a static object.
 * runGuarded() reports through the same lookup, so installed prompts receive its errors too.
 */
#include "platform/widgets/UserPrompts.h"

#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace plat {
namespace {

// "Zip files (*.zip)|*.ZIP" -> "Zip files (*.zip *.ZIP)": the pattern after the bar is the
// one that matches, the text before it is what the user reads.
QString toQtFilter(const QString &filter)
{
    // Labels and patterns alternate, so the loop takes them in pairs; a last label without a
    // pattern is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList qtFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QStringList all = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Splits a second time because the loop appends to the other list. Lower-case forms are
        // added after the given patterns, without duplicates: "Text|*.TXT;*.csv" becomes "Text
        // (*.TXT *.csv *.txt)".
        for (const QString &p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!all.contains(p.toLower()))
                all << p.toLower();
        }
        QString label = parts.at(i);
        const int bracket = label.indexOf(QLatin1Char('('));
        // The label's own bracket is cut off, since the patterns are put in brackets again below.
        // A label that starts with a bracket is kept whole, as cutting would leave it empty.
        if (bracket > 0)
            label = label.left(bracket).trimmed();
        qtFilters << QStringLiteral("%1 (%2)").arg(label, all.join(QLatin1Char(' ')));
    }
    return qtFilters.isEmpty() ? filter : qtFilters.join(QStringLiteral(";;"));
}

class DialogPrompts final : public UserPrompts
{
public:
    void information(QWidget *parent, const QString &text) override
    {
        QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
    }
    void error(QWidget *parent, const QString &text) override
    {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
    }
    bool confirm(QWidget *parent, const QString &text) override
    {
        return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    QString openFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &defaultExtension, const QString &initialFolder) override
    {
        QFileDialog dialog(parent, title.isEmpty() ? QObject::tr("Open") : title, initialFolder,
                           toQtFilter(filter));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // "*.*" counts as no default extension, because it is a pattern and not a suffix that
        // could be added to a name.
        if (!defaultExtension.isEmpty() && defaultExtension != QLatin1String("*.*"))
            dialog.setDefaultSuffix(defaultExtension);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

DialogPrompts g_dialogPrompts;
UserPrompts *g_prompts = nullptr;

} // namespace

UserPrompts &userPrompts()
{
    return g_prompts ? *g_prompts : g_dialogPrompts;
}

void setUserPrompts(UserPrompts *prompts)
{
    // Only the pointer is kept, so the installed object must live until another one or nullptr is
    // set.
    g_prompts = prompts;
}

void runGuarded(const std::function<void()> &work, QWidget *parent)
{
    try {
        work();
    } catch (const Exception &e) {
        userPrompts().error(parent, e.Message());
    } catch (const std::exception &e) {
        userPrompts().error(parent, QString::fromUtf8(e.what()));
    }
}

} // namespace plat
