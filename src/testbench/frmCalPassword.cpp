/*
 * Modal password prompt for selector calibration. OK hands the typed text to
 * CalSelectorsSequence::OfferPassword and closes accepted, and Cancel closes rejected. Both empty
 * the field before closing.
 */
#include "testbench/frmCalPassword.h"

#include "testbench/CalSelectorsSequence.h"
#include "widgets/WidgetKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmCalPassword::frmCalPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCalPassword"));
    setWindowTitle(QString::fromLatin1(CalText::PasswordCaption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WidgetKit::Label(this, QStringLiteral("lblPassword"), "Enter Password:"));
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // Typed characters are masked.
    m_txtPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_txtPassword);
    QPushButton* ok = WidgetKit::Button(this, "cmdPassword", "&OK", "Back to Main menu");
    // Default button, so Enter presses OK.
    ok->setDefault(true);
    QPushButton* cancel = WidgetKit::Button(this, "cmdCancel", "&Cancel", "Back to Main menu");
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { cmdPassword(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel(); });
}

void frmCalPassword::cmdPassword() {
    // The sequence judges the text; the dialog closes accepted whatever the outcome.
    CalSelectorsSequence::OfferPassword(m_txtPassword->text());
    m_txtPassword->clear();
    accept();
}

void frmCalPassword::cmdCancel() {
    m_txtPassword->clear();
    reject();
}
