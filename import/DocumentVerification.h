#pragma once

#include <QStringList>
#include <functional>

class QPushButton;

namespace plat {
class ClientDataSet;
class Field;
} // namespace plat

// What a document window brings to the Verify run: its feedback window and its checks.
struct DocumentChecks
{
    // Shows the feedback for the marked document at `position` (1-based among all documents).
    std::function<void(int position)> showFeedback;
    // Frees the feedback window, if one was shown.
    std::function<void()> freeFeedback;
    // The checks of the current document's header and of its current line: each failing one adds
    // its message to the list; a failure does not stop the checks after it.
    std::function<void(QStringList &messages)> checkHeader;
    std::function<void(QStringList &messages)> checkLine;
    // Makes the first document current at the end of the run.
    std::function<void()> showFirstDocument;
};

// The Verify run: every document marked "T" is checked, and it and each of its lines get their
// messages or "Ok" in Status; a document whose header or any line failed is unmarked. `position`
// counts the documents from 1 as the run passes them. The clean-up (feedback freed, Post enabled,
// controls enabled, first document shown) also runs when a failure ends the run.
void VerifyDocuments(plat::ClientDataSet *master, plat::ClientDataSet *lines, QPushButton *btnPost,
                     const DocumentChecks &checks, int &position);

// True when Post would send the current line with its document, given the DocKey fields of the
// documents and of their lines: a line whose DocKey differs from its document's is left out
// there, so Verify fails it instead of letting the document go without the lines the window
// shows.
bool LineBelongsToDocument(const plat::Field &documentKey, const plat::Field &lineKey);

// Checks for the windows' lists. Each adds its message when it fails; a field without a value
// fails the code checks.
// Fails when `passed` is false.
void CheckThat(QStringList &messages, bool passed, const char *message);
// Fails when no row of `table` has the field's value as its Code.
void CheckCode(QStringList &messages, const QString &table, const plat::Field *field,
               const char *message);
// "Document Already Existed" when a document of `docTable` has the field's value as its DocNo.
// When the number is posted to DOCNOEX (the server numbers the document), `companyCode` is the
// document's Code field: a document of that company holding the number in DOCNOEX was posted
// before and fails the check too. nullptr when the number goes to DocNo.
void CheckDocNoFree(QStringList &messages, const QString &docTable, const plat::Field *docNo,
                    const plat::Field *companyCode = nullptr);
// True when the field holds text other than blanks; a field without a value holds none.
bool HasText(const plat::Field *field);
