/*
 * Builds the calibration-check dialog: a grid with one row per selector position and one value
 * label per selector, three verdict labels, Start, Cancel and Exit buttons, and a status bar with
 * two text panels and a progress bar. The dialog owns a CheckSelCalSequence and hands itself to it
 * as its CheckSelCalView, so the sequence reports back through ShowStatus, ShowProgress,
 * ShowCheckState and ShowTables. The buttons only forward to the sequence's Start and Cancel or to
 * reject. While the sequence reports Busy, both reject and the close box are refused.
 */
#include "testbench/frmCheckSelCal.h"

#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// The label gets the verdict text and its background colour, and the "fieldColour" property
// records the same colour as a plain name, so it can be read without parsing the style sheet.
void ShowVerdict(QLabel* label, bool pass) {
    label->setText(QString::fromLatin1(pass ? CheckCalText::Pass : CheckCalText::Fail));
    label->setStyleSheet(pass ? QStringLiteral("background-color: rgb(255, 255, 0);")
                              : QStringLiteral("background-color: rgb(255, 0, 0);"));
    label->setProperty("fieldColour", pass ? "yellow" : "red");
}
} // namespace

// m_seq is made before the body builds any widget. The body calls Load only at its very end, once
// every label and button the view methods touch exists.
frmCheckSelCal::frmCheckSelCal(QWidget* parent)
    : QDialog(parent),
      m_seq(std::make_unique<CheckSelCalSequence>(static_cast<CheckSelCalView&>(*this))) {
    setObjectName(QStringLiteral("frmCheckSelCal"));
    setWindowTitle(QString::fromLatin1(CheckCalText::Caption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(WidgetKit::Label(this, QStringLiteral("lblPositionHeader"), "Position"), 0, 0);
    grid->addWidget(WidgetKit::Label(this, QStringLiteral("lblSelector1Header"), "Selector 1"), 0,
                    1);
    grid->addWidget(WidgetKit::Label(this, QStringLiteral("lblSelector2Header"), "Selector 2"), 0,
                    2);
    // Position i goes in grid row i + 1, below the header row. Labels are appended in position
    // order, so m_values[s][i] is the label for selector s at position i, which is the indexing
    // ShowTables relies on.
    for (int i = 0; i < SelectorCalibration::Positions; ++i) {
        auto* position = WidgetKit::Label(this, QStringLiteral("lblPosition%1").arg(i), "");
        position->setText(QString::number(i));
        grid->addWidget(position, i + 1, 0);
        for (int s = 0; s < 2; ++s) {
            auto* value =
                WidgetKit::Label(this, QStringLiteral("lblSelector%1_%2").arg(s + 1).arg(i), "");
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
            value->setAlignment(Qt::AlignCenter);
            value->setMinimumWidth(50);
            m_values[s] << value;
            grid->addWidget(value, i + 1, s + 1);
        }
    }
    // Index 0 and 1 are the verdicts of selector 1 and 2, under their own columns. Index 2 is the
    // overall verdict, spanning both columns one row lower.
    const char* resultNames[] = {"lblResult1", "lblResult2", "lblResult"};
    for (int r = 0; r < 3; ++r) {
        m_results[r] = WidgetKit::Label(this, QString::fromLatin1(resultNames[r]), "PASS");
        m_results[r]->setAlignment(Qt::AlignCenter);
        // ShowCheckState decides their visibility and shows them only in the Done state.
        m_results[r]->setAutoFillBackground(true);
        // Their room is kept while they are hidden, so the verdicts do not resize the window.
        QSizePolicy policy = m_results[r]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_results[r]->setSizePolicy(policy);
    }
    grid->addWidget(m_results[0], SelectorCalibration::Positions + 1, 1);
    grid->addWidget(m_results[1], SelectorCalibration::Positions + 1, 2);
    grid->addWidget(m_results[2], SelectorCalibration::Positions + 2, 1, 1, 2);
    layout->addLayout(grid);

    const char* tip = "Read the Transponder to determine the validity of the calibration";
    m_cmdStart = WidgetKit::Button(this, "cmdStart", "&Start Check", tip);
    m_cmdCancel = WidgetKit::Button(this, "cmdCancel", "C&ancel", "Cancel operation");
    m_cmdBack = WidgetKit::Button(this, "cmdBack", "&Exit", "Back to previous menu");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_cmdStart, m_cmdCancel, m_cmdBack})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("staCheckCal"));
    status->setSizeGripEnabled(false);
    m_panel1 = WidgetKit::Label(status, QStringLiteral("staCheckCalPanel1"), "");
    m_panel1->setTextFormat(Qt::PlainText);
    m_panel2 = WidgetKit::Label(status, QStringLiteral("staCheckCalPanel2"), "");
    m_panel2->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgCheckCal"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    // The panels take the width the window has: a long trace or status is cut short (and
    // kept whole in the tool tip) rather than widening the window as results arrive.
    for (QLabel* panel : {m_panel1, m_panel2}) {
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panel->setMinimumWidth(0);
    }
    status->addWidget(m_panel1, 1);
    status->addWidget(m_panel2, 1);
    status->addPermanentWidget(m_progress);
    layout->addWidget(status);

    // The window keeps the size it opens with: what arrives later (traces, verdicts) fits
    // into it rather than pushing it wider.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(minimumSizeHint());

    connect(m_cmdStart, &QPushButton::clicked, this, [this] {
        // Focus moves to Exit only when Start reports that it started.
        if (m_seq->Start())
            m_cmdBack->setFocus();
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_seq->Cancel(); });
    connect(m_cmdBack, &QPushButton::clicked, this, [this] { reject(); });
    m_seq->Load();
}

frmCheckSelCal::~frmCheckSelCal() = default;

// Exit, Escape and the close box: refused while an exchange runs.
void frmCheckSelCal::reject() {
    if (m_seq->Busy())
        return;
    QDialog::reject();
}

// QDialog::closeEvent itself calls reject(), so an idle close box goes through the same path as
// Exit.
void frmCheckSelCal::closeEvent(QCloseEvent* event) {
    if (m_seq->Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmCheckSelCal::ShowStatus(const QString& text) {
    m_panel1->setText(text);
    m_panel1->setToolTip(text);
}

void frmCheckSelCal::ShowProgress(float fraction) {
    // Values of 1 or more pin the bar at its maximum; smaller fractions are truncated, so 0.456
    // gives 45 of 100.
    m_progress->setValue(fraction >= 1.0f ? m_progress->maximum()
                                          : int(fraction * float(m_progress->maximum())));
}

void frmCheckSelCal::ShowCheckState(CheckState state, const QString& status) {
    // Each state change restarts the bar at its minimum.
    m_progress->setValue(m_progress->minimum());
    // Only Idle clears the shown values, so the last readings stay visible through Reading and
    // Done.
    if (state == CheckState::Idle) {
        for (const auto& column : m_values)
            for (QLabel* value : column)
                value->clear();
    }
    for (QLabel* result : m_results)
        result->setVisible(state == CheckState::Done);
    // While reading, Start is disabled and Cancel takes Exit's place; in every other state Exit is
    // back and Cancel is hidden.
    const bool reading = state == CheckState::Reading;
    m_cmdStart->setEnabled(!reading);
    m_cmdBack->setVisible(!reading);
    m_cmdBack->setEnabled(!reading);
    m_cmdCancel->setVisible(reading);
    m_cmdCancel->setEnabled(reading);
    m_panel2->setText(status);
    m_panel2->setToolTip(status);
    // repaint paints at once rather than waiting for the event loop, so the new state shows before
    // the exchange goes on.
    repaint();
}

void frmCheckSelCal::ShowTables(const SelectorCalibration::SelectorTable& selector1,
                                const SelectorCalibration::SelectorTable& selector2, bool pass) {
    const SelectorCalibration::SelectorTable* tables[] = {&selector1, &selector2};
    // Each table must hold at least Positions values, because every position's label is filled
    // from values[i].
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < SelectorCalibration::Positions; ++i)
            m_values[s][i]->setText(SelectorCalibration::ValueText(tables[s]->values[size_t(i)]));
    ShowVerdict(m_results[0], selector1.pass);
    ShowVerdict(m_results[1], selector2.pass);
    ShowVerdict(m_results[2], pass);
}
