/*
 * Builds the multi-TAT dialog: one editable combo box per turn-around-time position, taken from
 * the field table, with every operator action passed on to a MultiTATSequence. The sequence keeps
 * the values and decides what is accepted. It reports back through the MultiTATView methods:
 * ShowValues repaints each box's text, colour and enabling, SetBusy swaps Exit for a progress
 * Cancel while an exchange runs, and ShowStatus and ShowProgress report on that exchange. The
 * constructor calls Open only after every widget and connection exists, so any callback it makes
 * finds the boxes in place. Run shows the dialog modally and destroys it on return.
 */
#include "ui/frmMultiTAT.h"

#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "params/MultiTATFields.h"
#include "tasks/ProgramObjects.h"
#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Label;

frmMultiTAT::frmMultiTAT(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_objects(objects), m_seq(*this, objects) {
    setObjectName(QStringLiteral("frmMultiTAT"));
    setWindowTitle(QString::fromLatin1(TATText::Caption));
    auto* grid = new QGridLayout;
    // Each row's param serves as the box's grid row and as its index into m_tat, so it must stay
    // below MultiTATSequence::Positions.
    for (const FieldInfo<clsMultiTAT>& row : MultiTATFields().rows) {
        const int16_t p = row.param;
        grid->addWidget(Label(this, QStringLiteral("lblTAT%1").arg(p), row.label), p, 0);
        QComboBox* box = WidgetKit::Combo(this, row.control);
        // The operator may type a value that is not in the list, and NoInsert keeps typed text
        // from growing the list.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(MultiTATEntries());
        box->setToolTip(QStringLiteral("%1 Turn-Around-Time (%2 - %3 mSec)")
                            .arg(QLatin1String(row.label))
                            .arg(SingleToText(float(row.syntax.minimum.value_or(0))))
                            .arg(SingleToText(float(row.syntax.maximum.value_or(0)))));
        grid->addWidget(box, p, 1);
        grid->addWidget(new QLabel(QLatin1String(row.unit), this), p, 2);
        m_tat[p] = box;
        // The activated signal fires only when the operator picks an entry, not when ShowValues
        // sets the text, so Enter sees only operator choices.
        connect(box, &QComboBox::activated, this, [this, p] { Enter(p, m_tat[p]->currentText()); });
    }
    auto* buttons = new QHBoxLayout;
    QPushButton* read = m_read = Button(this, "cmdTATRead", "&Get", "Read the turn-around times");
    QPushButton* write = m_write =
        Button(this, "cmdTATWrite", "&Set", "Write the turn-around times");
    QPushButton* reset = m_reset =
        Button(this, "cmdTATCancel", "&Cancel", "Back to the values read");
    QPushButton* exit = m_exit = Button(this, "cmdExit", "E&xit", "Close this window");
    // The progress Cancel shares Exit's slot in the row and stays hidden until SetBusy shows it in
    // Exit's place.
    m_progressCancel = Button(this, "cmdProgressCancel", "&Cancel", "Cancel operation");
    m_progressCancel->hide();
    for (QPushButton* b : {read, write, reset, exit, m_progressCancel})
        buttons->addWidget(b);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgMultiTAT"));
    m_progress->setRange(0, 100);
    m_status = WidgetKit::StatusPanel(this, QStringLiteral("staMultiTATPanel1"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);

    // The filter's callback finds the position that owns the line edit being left by searching
    // m_tat, and returns Enter's verdict. An edit that belongs to no box gets true.
    auto* filter = new KeepFocusFilter(this, [this](QLineEdit* edit) {
        for (int16_t p = 0; p < MultiTATSequence::Positions; ++p)
            if (m_tat[p]->lineEdit() == edit)
                return Enter(p, edit->text());
        return true;
    });
    for (QComboBox* box : m_tat)
        filter->Watch(box);
    for (QPushButton* b : {reset, exit, m_progressCancel})
        filter->AddEscape(b);

    // Focus moves to Get after either command, so no box keeps the focus and ShowValues can
    // rewrite every box's text.
    connect(read, &QPushButton::clicked, this, [this, read] {
        m_seq.Read();
        read->setFocus();
    });
    connect(write, &QPushButton::clicked, this, [this, read] {
        m_seq.Write();
        read->setFocus();
    });
    connect(reset, &QPushButton::clicked, this, [this] { m_seq.ResetEdits(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_progressCancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    m_seq.Open();
}

frmMultiTAT::~frmMultiTAT() = default;

// The window lives on the stack: exec blocks until the dialog closes, and the window is destroyed
// on return.
void frmMultiTAT::Run(QWidget* parent, ProgramObjects& objects) {
    frmMultiTAT window(objects, parent);
    window.exec();
}

bool frmMultiTAT::Enter(int16_t position, const QString& text) {
    // Accepted text returns true with no message. Refused text shows the sequence's own refusal,
    // which names the position and its range, as a warning.
    if (m_seq.Entered(position, text))
        return true;
    services().prompter->message(QString::fromLatin1(TATText::Caption),
                                 m_seq.Refusal(position, text), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

void frmMultiTAT::ShowValues() {
    // Boxes and Cancel open only when no exchange runs, the values have been read from the unit,
    // and the sequence reports the feature supported.
    const bool open = !m_busy && m_objects.multiTAT.HasBeenRead() && m_seq.Supported();
    for (int16_t p = 0; p < MultiTATSequence::Positions; ++p) {
        QComboBox* box = m_tat[p];
        // A box the operator is typing in keeps the typed text. The blocker stops the rewrite from
        // emitting the box's signals.
        if (!box->lineEdit()->hasFocus()) {
            const QSignalBlocker block(box);
            box->setEditText(m_seq.Shown(p));
        }
        const TATColour colour = m_seq.Colour(p);
        // The colour is set both as a property and as a style sheet, each from the same TATColour.
        box->setProperty("fieldColour", QString::fromLatin1(WidgetKit::EditColourName(colour)));
        box->setStyleSheet(WidgetKit::EditColourStyle(colour));
        box->setEnabled(open);
    }
    m_reset->setEnabled(open);
    // Get is blocked only while busy; Set also waits for the sequence's SetAllowed.
    m_read->setEnabled(!m_busy);
    m_write->setEnabled(!m_busy && m_seq.SetAllowed());
}

void frmMultiTAT::ShowStatus(const QString& text) {
    m_status->setText(WidgetKit::StatusText(text));
}

void frmMultiTAT::ShowProgress(float fraction) {
    // The fraction from 0 to 1 maps onto the 0 to 100 range and is truncated, so 0.375 shows as
    // 37.
    m_progress->setValue(int(fraction * 100.0f));
}

void frmMultiTAT::SetBusy(bool busy) {
    m_busy = busy;
    if (busy)
        WidgetKit::ShowInstead(m_progressCancel, m_exit);
    else
        WidgetKit::ShowInstead(m_exit, m_progressCancel);
    // The bar resets to zero only when the exchange ends, so the last value stays visible until
    // then.
    if (!busy)
        m_progress->setValue(0);
    ShowValues();
}

void frmMultiTAT::closeEvent(QCloseEvent* event) {
    // Closing while busy only asks the sequence to cancel and refuses the close. Nothing records
    // the request, so the operator closes again once the exchange has ended.
    if (m_busy) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
