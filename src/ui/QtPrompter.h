#pragma once

#include "core/Prompter.h"

class QWidget;

// The program's prompter: Qt message boxes, input dialogs and file dialogs.
class QtPrompter : public Prompter {
public:
    MsgResult message(const QString& title, const QString& text, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText, bool secret) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;

    // Dialogs are centred on this window when it is set (the main window).
    void setParentWindow(QWidget* parent) { m_parent = parent; }

private:
    QWidget* m_parent = nullptr;
};

// Turns a "Description (*.X)|*.X|Other|*.Y;*.Z" filter into Qt's "Description (*.X);;Other (*.Y
// *.Z)".
QString ConvertFileFilter(const QString& filter);
