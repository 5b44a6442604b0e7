#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every message box, input box and file dialog of the program goes through a Prompter:
// Qt dialogs in the program, a scripted prompter in tests, terminal lines in a console
// front end.
enum class MsgIcon { None, Information, Warning, Critical, Question };
// YesNoDefaultNo: a Yes/No question whose Enter answers No, for what cannot be undone.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoDefaultNo };
enum class MsgResult { Ok, Cancel, Yes, No, Retry };

struct FileDialogRequest {
    QString title;
    QString filter; // in the original "Description (*.X)|*.X" form
    QString initialDir;
    QString initialName;
    bool mustExist = false;
};

// The name a save dialog returned, with the extension of the filter's first pattern added
// when the operator typed none ("results" under "CSV Files (*.CSV)|*.CSV" is "results.CSV");
// a name with an extension of its own, or a filter of "*.*", leaves it as it is.
QString WithFilterSuffix(const QString& chosen, const QString& filter);

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgResult message(const QString& title, const QString& text, MsgButtons buttons,
                              MsgIcon icon) = 0;
    // Returns nullopt when the operator cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText, bool secret) = 0;
    // Return an empty text when the operator cancels.
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QString saveFileName(const FileDialogRequest& request) = 0;
};
