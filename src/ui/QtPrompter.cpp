/*
 * Puts the program's prompter requests on screen as Qt dialogs. The enums for icons, buttons and
 * results are mapped to and from QMessageBox values by local helpers. Every dialog is parented to
 * the window set with setParentWindow, or to the active window when none is set. File filters
 * written as "Description|patterns" pairs are rewritten into Qt's ";;"-separated form before a
 * file dialog opens.
 */
#include "ui/QtPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    // MsgIcon::None, and any value the switch does not list, give a box with no icon.
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

ButtonSet ToQtButtons(MsgButtons buttons) {
    // Each set names its default button (taken by Enter) and its escape button (taken by Esc or
    // closing the box). YesNoDefaultNo differs from YesNo only in making No the default.
    // MsgButtons::Ok and unlisted values give a single Ok that is both.
    switch (buttons) {
    case MsgButtons::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::YesNoDefaultNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No};
    case MsgButtons::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                QMessageBox::Cancel};
    case MsgButtons::RetryCancel:
        return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Cancel};
    case MsgButtons::Ok:
        break;
    }
    return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

MsgResult FromQtButton(int button) {
    // Ok and every button this switch does not list come back as MsgResult::Ok.
    switch (button) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    default:
        return MsgResult::Ok;
    }
}

QWidget* DialogParent(QWidget* parent) {
    // With no parent set, the dialog centres on whichever window is active when it opens.
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

QString ConvertFileFilter(const QString& filter) {
    // Even-indexed parts are descriptions and odd-indexed parts their patterns. Example: "Text
    // (*.txt)|*.txt|Data|*.a;*.b" gives "Text (*.txt)" unchanged, then "Data (*.a *.b)", joined as
    // "Text (*.txt);;Data (*.a *.b)". A trailing description with no patterns is kept as it is,
    // and an empty filter gives an empty string.
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        // Qt separates patterns with spaces; simplified() then removes doubled or edge spaces left
        // by "; ".
        patterns.replace(';', ' ');
        patterns = patterns.simplified();
        if (patterns.isEmpty()) {
            if (!description.isEmpty())
                out << description;
            continue;
        }
        // Qt reads the patterns from the last parentheses of the entry, so the description
        // keeps its own "(*.X)" only when it already names exactly these patterns.
        const QString suffix = "(" + patterns + ")";
        if (description.endsWith(suffix))
            out << description;
        else if (description.isEmpty())
            out << suffix;
        else
            out << description + " " + suffix;
    }
    return out.join(";;");
}

MsgResult QtPrompter::message(const QString& title, const QString& text, MsgButtons buttons,
                              MsgIcon icon) {
    const ButtonSet set = ToQtButtons(buttons);
    // The box is modal and exec() returns the standard button that was pressed, which FromQtButton
    // maps back.
    QMessageBox box(ToQtIcon(icon), title, text, set.buttons, DialogParent(m_parent));
    box.setDefaultButton(set.defaultButton);
    box.setEscapeButton(set.escapeButton);
    return FromQtButton(box.exec());
}

std::optional<QString> QtPrompter::inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText, bool secret) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(DialogParent(m_parent), title, prompt,
                              secret ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    // Cancel or closing the dialog gives nullopt, so an empty entry that was accepted can still be
    // told apart from a cancel.
    if (!ok)
        return std::nullopt;
    return text;
}

namespace {
QString StartPath(const FileDialogRequest& request) {
    // The name is joined to the directory only when both are given; otherwise whichever one is
    // present is used.
    if (request.initialName.isEmpty())
        return request.initialDir;
    if (request.initialDir.isEmpty())
        return request.initialName;
    return QDir(request.initialDir).filePath(request.initialName);
}
} // namespace

QString QtPrompter::openFileName(const FileDialogRequest& request) {
    // An open dialog only ever returns a file that exists, so mustExist needs nothing more.
    return QFileDialog::getOpenFileName(DialogParent(m_parent), request.title, StartPath(request),
                                        ConvertFileFilter(request.filter));
}

QString QtPrompter::saveFileName(const FileDialogRequest& request) {
    // The dialog adds no extension of its own on every platform: the filter's is added here.
    return WithFilterSuffix(QFileDialog::getSaveFileName(DialogParent(m_parent), request.title,
                                                         StartPath(request),
                                                         ConvertFileFilter(request.filter)),
                            request.filter);
}
