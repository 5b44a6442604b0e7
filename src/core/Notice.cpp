/*
 * Implements the notice records. The two factories fill only the fields of their kind, Notices
 * queues the records in call order, and ShowNotices replays a taken list through ReportError or
 * the installed prompter.
 */
#include "core/Notice.h"

#include "core/ErrorHandler.h"
#include "core/Services.h"

Notice Notice::message(const QString& title, const QString& text, MsgIcon icon) {
    Notice n;
    n.kind = Kind::Message;
    n.title = title;
    n.text = text;
    n.icon = icon;
    return n;
}

Notice Notice::error(int32_t number, const QString& description, const QString& source) {
    Notice n;
    n.kind = Kind::Error;
    n.number = number;
    n.description = description;
    n.source = source;
    return n;
}

void Notices::message(const QString& title, const QString& text, MsgIcon icon) {
    m_notices.append(Notice::message(title, text, icon));
}

void Notices::error(int32_t number, const QString& description, const QString& source) {
    m_notices.append(Notice::error(number, description, source));
}

QList<Notice> Notices::take() {
    QList<Notice> taken;
    // Swapping hands the list over and empties the member in one step, so a second take returns
    // nothing and later notices start a fresh list.
    taken.swap(m_notices);
    return taken;
}

void ShowNotices(const QList<Notice>& notices) {
    for (const Notice& n : notices) {
        if (n.kind == Notice::Kind::Error) {
            ReportError(n.number, n.description, n.source);
        } else if (Prompter* prompter = services().prompter) {
            prompter->message(n.title, n.text, MsgButtons::Ok, n.icon);
        }
    }
}
