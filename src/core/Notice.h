#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QString>
#include <cstdint>

// Something the operator is to be told by a class that shows nothing itself: a message box
// with the OK button, or a trapped fault for the error report. The class keeps its notices
// until its caller takes them and shows them, straight after the call that produced them, so
// the boxes come in the order they always did.
struct Notice {
    enum class Kind { Message, Error };

    Kind kind = Kind::Message;
    // A message box.
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    // An error report, as ReportError takes it.
    int32_t number = 0;
    QString description;
    QString source;

    static Notice message(const QString& title, const QString& text, MsgIcon icon);
    static Notice error(int32_t number, const QString& description, const QString& source);

    bool operator==(const Notice&) const = default;
};

// The notices a class has recorded and not yet handed over.
class Notices {
public:
    void message(const QString& title, const QString& text, MsgIcon icon);
    void error(int32_t number, const QString& description, const QString& source);
    // Hands the notices over, oldest first, and forgets them.
    QList<Notice> take();
    bool isEmpty() const { return m_notices.isEmpty(); }

private:
    QList<Notice> m_notices;
};

// Shows each notice in order: a message through the installed prompter (none installed,
// nothing shown), an error through ReportError.
void ShowNotices(const QList<Notice>& notices);
