#pragma once

#include "core/Prompter.h"

// The prompter of a program that is ending under a running command: nothing more is shown
// or asked, every question takes its safe answer (Cancel, or No where there is no Cancel;
// OK where OK is all there is), input boxes and file dialogs are cancelled.
class ClosingPrompter : public Prompter {
public:
    MsgResult message(const QString& /*title*/, const QString& /*text*/, MsgButtons buttons,
                      MsgIcon /*icon*/) override {
        ++m_suppressed;
        switch (buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoDefaultNo:
            return MsgResult::No;
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel:
        case MsgButtons::RetryCancel:
            break;
        }
        return MsgResult::Cancel;
    }
    std::optional<QString> inputBox(const QString& /*prompt*/, const QString& /*title*/,
                                    const QString& /*defaultText*/, bool /*secret*/) override {
        ++m_suppressed;
        return std::nullopt;
    }
    QString openFileName(const FileDialogRequest& /*request*/) override {
        ++m_suppressed;
        return {};
    }
    QString saveFileName(const FileDialogRequest& /*request*/) override {
        ++m_suppressed;
        return {};
    }
    // How many prompts were answered without being shown.
    int suppressed() const { return m_suppressed; }

private:
    int m_suppressed = 0;
};
